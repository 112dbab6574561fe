/*
 * Switches to the import tool, runs the import dialog with that tool as the receiver, and switches
 * back if nothing came of it.
 */
#include "KIVLib/Commands/ImportCommand.h"

#include "KIVLib/BuildingView/BrickConnectSceneControlTool.h"
#include "KIVLib/BuildingView/BrickConnectSceneManager.h"
#include "KIVLib/Core/ApplicationServices.h"
#include "ModelIO/ModelLoaderHandler.h"

namespace VARO {

ImportCommand::ImportCommand(BrickConnectSceneManager* sceneManager, BrickConnectSceneControlTool* importTool)
    : Command(true, false), manager(sceneManager), tool(importTool)
{
}

void ImportCommand::FinalRelease()
{
    // Both references are dropped before the base class releases itself.
    manager = nullptr;
    tool = nullptr;
    Command::FinalRelease();
}

void ImportCommand::Do()
{
    ApplicationServices* application = ApplicationServices::Get();
    if (!application || !manager)
        return;
    manager->SetCurrentTool(tool.Get());
    auto* handler = dynamic_cast<ModelLoaderHandler*>(tool.Get());
    // The test order matters: when the tool is no handler, the dialog is not opened at all.
    if (!handler || !application->ImportModelWithDialog(handler))
        manager->SetCurrentTool(nullptr);
}

} // namespace VARO
