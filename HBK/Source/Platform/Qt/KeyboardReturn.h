#pragma once

#include <QPointer>

class QWidget;

namespace VARO {

// Held while a native dialog runs: once it has ended, the window that had the keyboard before
// gets it back, unless another window took it. On the desktop the window manager does this; on
// a display without one nobody does, and the window's menu keys stay dead until a click.
class KeyboardReturn
{
public:
    KeyboardReturn();
    ~KeyboardReturn();
    KeyboardReturn(const KeyboardReturn&) = delete;
    KeyboardReturn& operator=(const KeyboardReturn&) = delete;

private:
    QPointer<QWidget> window;
};

} // namespace VARO
