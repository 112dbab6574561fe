/*
 * Applies a stored hide flag to a stored list of bricks, after recording the flipped flag.
 */
#include "KIVLib/Tools/UndoHideTool.h"

#include "KIVLib/BuildingView/BrickConnectSceneControl.h"
#include "KIVLib/Core/UndoManager.h"

namespace VARO {

UndoHideTool::UndoHideTool(BrickConnectSceneControl* sceneControl,
                           const BasicArray<RefPointer<Brick>>& hidden, bool hideOnExecute)
    : bricks(hidden), view(sceneControl), hide(hideOnExecute)
{
}

void UndoHideTool::Execute()
{
    if (!view)
        return;
    // Without an undo manager the bricks still change, but no opposite step is recorded.
    if (UndoManager* history = view->GetUndoManager())
        history->Add(Make<UndoHideTool>(view, bricks, !hide).Get());
    if (hide)
        view->HideBricks(bricks);
    else
        view->UnhideBricks(bricks);
}

} // namespace VARO
