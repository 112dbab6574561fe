#pragma once

#include "KIVLib/Modes/SetSelectionToolCommand.h"

namespace VARO {

// Points at the selection tool after the current (or last used) one, so that repeated
// use cycles through the list.
class SelectNextSelectionToolCommand : public SetSelectionToolCommand
{
public:
    using SetSelectionToolCommand::SetSelectionToolCommand;

protected:
    void UpdateTool(u32 position) override;
};

} // namespace VARO
