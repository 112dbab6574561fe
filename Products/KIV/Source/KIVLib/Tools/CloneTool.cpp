/*
 * Turns parts into brick records and hands them to the click-and-stick tool. Connecting with a
 * selection, clicking, the end of a pick and ApplyToParts all lead to CloneParts, which makes the
 * records, switches the current tool and then gives the carrier its content.
 */
#include "KIVLib/Tools/CloneTool.h"

#include "Connectivity/PrimitiveElement.h"
#include "KIVLib/BuildingView/BrickConnectSceneControl.h"
#include "KIVLib/BuildingView/BrickConnectSceneManager.h"

namespace VARO {

CloneTool::CloneTool(ClickStickTool* carrier) : SelectionTool(carrier, true, true)
{
    SetCursor(Cursor);
}

CloneTool::~CloneTool() = default;

void CloneTool::CloneParts(const BasicArray<RefPointer<Part>>& parts)
{
    BrickConnectSceneControl* view = GetSceneControl();
    ClickStickTool* carrier = GetClickStickTool();
    BrickConnectSceneManager* manager = view ? view->GetSceneManager() : nullptr;
    // Nothing to copy, or nobody to carry it, leaves the current tool as it is.
    if (!view || !carrier || !manager || parts.IsEmpty())
        return;
    // The copies come first: handing over clears the selection, which `parts` often is.
    ClickStickTool::BrickRecords bricks;
    view->CreatePrimitiveElementBricks(parts, bricks);
    if (bricks.IsEmpty())
        return;
    // Handing over detaches this tool, which may drop the last other reference to it.
    const RefPointer<CloneTool> self(this);
    manager->SetCurrentTool(carrier);
    // The content is given only if the switch took effect, because SetContent expects the carrier
    // to be current. Passing this tool as the return tool lets the carrier come back here after
    // placing.
    if (manager->GetCurrentTool() == carrier)
        carrier->SetContent(bricks, false, this, true, false);
}

void CloneTool::OnConnect(BrickConnectSceneControl* view)
{
    // The base class connects first, since CloneParts gets its view from GetSceneControl.
    SelectionTool::OnConnect(view);
    if (view && !view->GetSelection().IsEmpty())
        CloneParts(view->GetSelection());
}

void CloneTool::OnDisconnect(BrickConnectSceneControl* view)
{
    if (view)
        view->ClearSelection();
    SelectionTool::OnDisconnect(view);
}

void CloneTool::OnElementDragged()
{
    // Copies are made by clicks only: a drag picks nothing up.
}

void CloneTool::OnElementClicked()
{
    BrickConnectSceneControl* view = GetSceneControl();
    PrimitiveElement* clicked = GetPressedElement();
    if (!view || !clicked)
        return;
    // An existing selection wins over the clicked part: with three parts selected, a click copies
    // those three.
    if (!view->GetSelection().IsEmpty())
    {
        CloneParts(view->GetSelection());
        return;
    }
    BasicArray<RefPointer<Part>> one;
    if (clicked->GetPart())
        one.Append(RefPointer<Part>(clicked->GetPart()));
    CloneParts(one);
}

void CloneTool::OnPickEnded()
{
    BrickConnectSceneControl* view = GetSceneControl();
    if (view && IsAttached() && !view->GetSelection().IsEmpty())
        CloneParts(view->GetSelection());
}

void CloneTool::ApplyToParts(const BasicArray<RefPointer<Part>>& parts)
{
    CloneParts(parts);
}

} // namespace VARO
