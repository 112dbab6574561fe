#pragma once

#include "Base/Command.h"

namespace VARO {

class Window;

// Saves the trace log collected since start-up to a file of the user's
// choice: the byte-order mark FF FE, then the text as UTF-16 little-endian
// units. The file holds exactly that afterwards; a failure leaves an older
// file of that name as it was and tells the user. Always enabled.
class SaveTraceStringCommand : public Command
{
public:
    // The save panel is attached to the window (not counted; may be null).
    explicit SaveTraceStringCommand(Window* window);

    void Do() override;

private:
    Window* window;
};

} // namespace VARO
