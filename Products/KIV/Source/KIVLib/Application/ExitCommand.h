#pragma once

#include "Base/Command.h"

namespace VARO {

// The script command "quit": asks the application to terminate, which asks
// ShouldTerminate first, so a refusal leaves the program running.
class ExitCommand : public Command
{
public:
    ExitCommand() : Command(true, false) {}

    void Do() override;
    void UpdateCommandEnable() override { SetEnable(true); }
};

} // namespace VARO
