/*
 * Serves both cut and copy: the selected parts become clipboard records either way, and the flag
 * picks the view call that produces them.
 */
#include "KIVLib/Commands/CutCommand.h"

#include "KIVLib/BuildingView/BrickConnectSceneControl.h"
#include "KIVLib/Core/BricksClipBoard.h"

namespace VARO {

CutCommand::CutCommand(BrickConnectSceneControl* sceneControl, BricksClipBoard* board, bool isCut)
    : SelectionCommand(sceneControl), cut(isCut), clipBoard(board)
{
}

void CutCommand::Do()
{
    BrickConnectSceneControl* view = GetSceneControl();
    // Returning here on an empty selection also keeps the clipboard's present content from being
    // replaced by empty records.
    if (!view || view->GetSelection().IsEmpty())
        return;
    // A copy: cutting edits the selection.
    const BasicArray<RefPointer<Part>> selected = view->GetSelection();
    BricksClipBoard::Content records;
    if (cut)
        view->CutBricks(selected, records);
    else
        view->CreatePrimitiveElementBricks(selected, records);
    if (clipBoard)
        clipBoard->SetContent(records);
}

} // namespace VARO
