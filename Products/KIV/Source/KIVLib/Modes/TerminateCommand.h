#pragma once

#include "Base/Command.h"

namespace VARO {

class StartMode;

// Ends the run loop the start mode works in, telling start-up whether to go
// on (launch) or to end the program (abort).
class TerminateCommand : public Command
{
public:
    TerminateCommand(StartMode* target, bool abort);

    void Do() override;
    void UpdateCommandEnable() override { SetEnable(true); }

private:
    StartMode* target;
    bool abort;
};

} // namespace VARO
