#include "KIVLib/Modes/EditModeUndoSource.h"

#include "KIVLib/Application/BrickConnectSceneControl.h"

namespace VARO {

UndoManager* EditModeUndoSource::GetCurrentUndoManager()
{
    return sceneControl ? sceneControl->GetUndoManager() : nullptr;
}

} // namespace VARO
