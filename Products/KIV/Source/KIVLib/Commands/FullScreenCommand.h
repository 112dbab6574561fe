#pragma once

#include "Base/Command.h"
#include "Base/RefPointer.h"

namespace VARO {

class Window;

// Switches the main window between its windowed style and full screen at the screen's
// size; toggled while the window is full screen.
class FullScreenCommand : public Command
{
public:
    explicit FullScreenCommand(Window* mainWindow);

    void Do() override;
    void UpdateCommandEnable() override;

private:
    RefPointer<Window> window;
};

} // namespace VARO
