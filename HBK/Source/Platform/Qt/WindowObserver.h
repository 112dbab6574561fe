#pragma once

#include "Base/Notifier.h"
#include "Platform/Qt/WindowInput.h"

namespace VARO {

class Window;

// Hears everything a window hears. Connect it to the window with Connect;
// its last Release detaches it.
class WindowObserver : public WindowInput, public Observer<Window, WindowObserver>
{
public:
    // May the window run a menu item's command for a key that just went down.
    virtual bool AllowMenuShortcut() { return true; }

    void FinalRelease() override { Observer<Window, WindowObserver>::FinalRelease(); }
};

} // namespace VARO
