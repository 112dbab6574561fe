#pragma once

#include "Base/RefPointer.h"
#include "Platform/Qt/KeyShortcuts.h"

namespace VARO {

class Menu;

// The keyboard shortcuts of a menu model, for the window that shows it.
class MenuKeyShortcuts : public KeyShortcuts
{
public:
    explicit MenuKeyShortcuts(const Menu* menu);

    bool FindShortcut(Key key, u32 modifiers, bool run) override;

private:
    // Counting a menu does not change it.
    RefPointer<Menu> menu;
};

} // namespace VARO
