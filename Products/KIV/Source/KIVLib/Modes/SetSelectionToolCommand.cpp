/*
 * Lets one command stand for a list of tools by watching which tool the scene manager makes
 * current. A listed tool's position goes to the subclass through UpdateTool, and the toggled state
 * is set afterwards.
 */
#include "KIVLib/Modes/SetSelectionToolCommand.h"

namespace VARO {

namespace {

BrickConnectSceneControlTool* FirstOf(const BasicArray<RefPointer<BrickConnectSceneControlTool>>& tools)
{
    return tools.IsEmpty() ? nullptr : tools[0].Get();
}

} // namespace

SetSelectionToolCommand::SetSelectionToolCommand(BrickConnectSceneManager* manager,
                                                 const BasicArray<RefPointer<BrickConnectSceneControlTool>>& list)
    : SetToolCommand(manager, FirstOf(list), true), tools(list)
{
}

SetSelectionToolCommand::~SetSelectionToolCommand() = default;

void SetSelectionToolCommand::OnCurrentToolChanged(BrickConnectSceneControlTool*,
                                                   BrickConnectSceneControlTool* current)
{
    if (current)
    {
        const u32 position = tools.Find(RefPointer<BrickConnectSceneControlTool>(current));
        if (position != BasicArray<RefPointer<BrickConnectSceneControlTool>>::npos)
            UpdateTool(position);
    }
    // Compared after UpdateTool, because the subclass may have replaced the tool that GetTool
    // returns.
    SetToggled(GetTool() == current);
}

} // namespace VARO
