/*
 * Looks the undo manager up in the view on each call; null without a view.
 */
#include "KIVLib/Modes/EditModeUndoSource.h"

#include "KIVLib/BuildingView/BrickConnectSceneControl.h"

namespace VARO {

UndoManager* EditModeUndoSource::GetCurrentUndoManager()
{
    return sceneControl ? sceneControl->GetUndoManager() : nullptr;
}

} // namespace VARO
