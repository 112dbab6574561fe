#pragma once

#include "Base/BasicArray.h"
#include "KIVLib/Modes/SetToolCommand.h"

namespace VARO {

// A set-tool command whose tool is chosen from a fixed list of selection tools, following
// whichever of them becomes current.
class SetSelectionToolCommand : public SetToolCommand
{
public:
    // `tools` must not be empty; the first is the command's tool until another list entry
    // becomes current.
    SetSelectionToolCommand(BrickConnectSceneManager* manager,
                            const BasicArray<RefPointer<BrickConnectSceneControlTool>>& tools);
    ~SetSelectionToolCommand() override;

    void OnCurrentToolChanged(BrickConnectSceneControlTool* previous, BrickConnectSceneControlTool* current) override;

    const BasicArray<RefPointer<BrickConnectSceneControlTool>>& GetTools() const { return tools; }

protected:
    // The list entry at `position` has just become current.
    virtual void UpdateTool(u32 position) = 0;

private:
    BasicArray<RefPointer<BrickConnectSceneControlTool>> tools;
};

} // namespace VARO
