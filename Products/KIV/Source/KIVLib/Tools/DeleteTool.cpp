/*
 * Passes selections, clicked parts and given parts to the view, which does the removing.
 * Connecting deletes what is already selected, and a finished pick deletes what it selected.
 */
#include "KIVLib/Tools/DeleteTool.h"

#include "Connectivity/Part.h"
#include "Connectivity/PrimitiveElement.h"
#include "KIVLib/BuildingView/BrickConnectSceneControl.h"

namespace VARO {

DeleteTool::DeleteTool(ClickStickTool* carrier) : SelectionTool(carrier, true, true)
{
    SetCursor(Cursor);
}

DeleteTool::~DeleteTool() = default;

void DeleteTool::OnConnect(BrickConnectSceneControl* view)
{
    SelectionTool::OnConnect(view);
    if (view)
        view->DeleteSelection();
}

void DeleteTool::OnDisconnect(BrickConnectSceneControl* view)
{
    if (view)
        view->ClearSelection();
    SelectionTool::OnDisconnect(view);
}

void DeleteTool::OnElementDragged()
{
    // Bricks are deleted by clicks only: a drag picks nothing up.
}

void DeleteTool::OnElementClicked()
{
    BrickConnectSceneControl* view = GetSceneControl();
    PrimitiveElement* clicked = GetPressedElement();
    if (!view || !clicked)
        return;
    // A selection takes precedence: the click then deletes the selected parts and does not go on
    // to the clicked one.
    if (!view->GetSelection().IsEmpty())
    {
        view->DeleteSelection();
        return;
    }
    Part* part = clicked->GetPart();
    // The whole brick goes, not just the clicked part; a part without a brick is left alone.
    if (part && part->GetBrick())
        view->RemoveBrick(part->GetBrick());
}

void DeleteTool::OnPickEnded()
{
    // A tool that has been detached by the time the pick ends must not delete anything.
    if (BrickConnectSceneControl* view = GetSceneControl(); view && IsAttached())
        view->DeleteSelection();
}

void DeleteTool::ApplyToParts(const BasicArray<RefPointer<Part>>& parts)
{
    if (BrickConnectSceneControl* view = GetSceneControl())
        view->DeleteParts(parts);
}

} // namespace VARO
