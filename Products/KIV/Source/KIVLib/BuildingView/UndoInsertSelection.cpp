/*
 * Keeps its own list of references to the inserted bricks and, when executed, hands that list to
 * the building view for removal.
 */
#include "KIVLib/BuildingView/UndoInsertSelection.h"

#include "KIVLib/BuildingView/BrickConnectSceneControl.h"

namespace VARO {

UndoInsertSelection::UndoInsertSelection(BrickConnectSceneControl* view, const BasicArray<RefPointer<Brick>>& inserted)
    : sceneControl(view), bricks(inserted)
{
}

void UndoInsertSelection::Execute()
{
    if (sceneControl)
        sceneControl->RemoveBricks(bricks);
}

} // namespace VARO
