/*
 * Undoes by handing the scene manager a null tool, which selects the default one.
 */
#include "KIVLib/Tools/UndoSetContent.h"

#include "KIVLib/BuildingView/BrickConnectSceneManager.h"

namespace VARO {

UndoSetContent::UndoSetContent(BrickConnectSceneManager* manager) : sceneManager(manager) {}

void UndoSetContent::Execute()
{
    if (sceneManager)
        sceneManager->SetCurrentTool(nullptr);
}

} // namespace VARO
