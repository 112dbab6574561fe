#pragma once

#include "KIVLib/Modes/SetSelectionToolCommand.h"

namespace VARO {

// Points at the selection tool that was current last, so that it brings that tool back
// after another kind of tool was used.
class SelectActiveSelectionToolCommand : public SetSelectionToolCommand
{
public:
    using SetSelectionToolCommand::SetSelectionToolCommand;

protected:
    void UpdateTool(u32 position) override;
};

} // namespace VARO
