#pragma once

#include "Base/Command.h"

namespace VARO {

// Saves the model under a name asked for with the save panel; always enabled.
class SaveAsCommand : public Command
{
public:
    SaveAsCommand() : Command(true, false) {}

    void Do() override;
    void UpdateCommandEnable() override { SetEnable(true); }
};

} // namespace VARO
