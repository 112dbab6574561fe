#pragma once

namespace VARO {

// What a modal run needs of its window; the program's windows implement it.
class ModalWindow
{
public:
    virtual ~ModalWindow() = default;
    // Redraws the whole window.
    virtual void Invalidate() = 0;
    // Pumps the window's message queue and ticks its own modal receiver.
    virtual void ModalUpdate() = 0;
    // Keeps the native window in front and blocks input to the others while
    // true.
    virtual void SetNativeModal(bool modal) = 0;
};

} // namespace VARO
