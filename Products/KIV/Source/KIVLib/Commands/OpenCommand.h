#pragma once

#include "Base/Command.h"

namespace VARO {

// Opens a model file through the application's open panel; always enabled.
class OpenCommand : public Command
{
public:
    OpenCommand() : Command(true, false) {}

    void Do() override;
    void UpdateCommandEnable() override { SetEnable(true); }
};

} // namespace VARO
