/*
 * Passes the command's tool to the scene manager when run, and takes the toggled state from the
 * manager's change callback rather than from Do.
 */
#include "KIVLib/Modes/SetToolCommand.h"

#include "KIVLib/BuildingView/BrickConnectSceneManager.h"

namespace VARO {

SetToolCommand::SetToolCommand(BrickConnectSceneManager* manager, BrickConnectSceneControlTool* newTool,
                               bool enabled)
    : Command(enabled, true), tool(newTool)
{
    // Without a manager the command does not connect, and Do has no subject to act on.
    if (manager)
        BrickConnectSceneManagerObserver::Connect(manager);
}

SetToolCommand::~SetToolCommand() = default;

void SetToolCommand::FinalRelease()
{
    BrickConnectSceneManagerObserver::Disconnect();
    Command::FinalRelease();
}

void SetToolCommand::Do()
{
    if (BrickConnectSceneManager* manager = GetSubject())
        manager->SetCurrentTool(tool.Get());
}

void SetToolCommand::UpdateCommandEnable()
{
    SetEnable(true);
}

void SetToolCommand::OnCurrentToolChanged(BrickConnectSceneControlTool*, BrickConnectSceneControlTool* current)
{
    SetToggled(tool.Get() == current);
}

} // namespace VARO
