/*
 * Hides the bricks that own the given parts and records an undo step for it. Connecting, clicking,
 * a finished pick and ApplyToParts all go through HideParts, which works on whole bricks even when
 * a single part is given. The first successful connection also creates the button for showing
 * bricks again, which the tool then keeps.
 */
#include "KIVLib/Tools/HideTool.h"

#include "Connectivity/Part.h"
#include "Connectivity/PrimitiveElement.h"
#include "Connectivity/Scene.h"
#include "KIVLib/BuildingView/BrickConnectSceneControl.h"
#include "KIVLib/Core/UndoManager.h"
#include "KIVLib/Tools/UndoHideTool.h"

namespace VARO {

HideTool::HideTool(ClickStickTool* carrier) : SelectionTool(carrier, true, true)
{
    SetCursor(Cursor);
}

HideTool::~HideTool() = default;

void HideTool::HideParts(const BasicArray<RefPointer<Part>>& parts)
{
    BrickConnectSceneControl* view = GetSceneControl();
    if (!view || parts.IsEmpty())
        return;
    BasicArray<Part*> plain;
    for (const RefPointer<Part>& part : parts)
        plain.Append(part.Get());
    BasicArray<RefPointer<Brick>> bricks;
    Scene::CollectBricksOfParts(plain, bricks);
    // Parts that lead to no brick add no undo step, so the history gets no empty entry.
    if (bricks.IsEmpty())
        return;
    // Recorded first: undoing it shows the bricks again.
    if (UndoManager* history = view->GetUndoManager())
        history->Add(Make<UndoHideTool>(view, bricks, false).Get());
    view->HideBricks(bricks);
}

void HideTool::CreateUnhideButton(BrickConnectSceneControl* view)
{
    const RefPointer<HideToolControl> button = Make<HideToolControl>(view);
    // The button is kept only once it has been created on the view; after a failure the member
    // stays null and the next OnConnect tries again.
    if (button->CreateOnView())
        unhideButton = button;
}

void HideTool::OnConnect(BrickConnectSceneControl* view)
{
    // HideParts reads the view from GetSceneControl, so the base class has to be connected before
    // it runs.
    SelectionTool::OnConnect(view);
    if (!view)
        return;
    if (!unhideButton)
        CreateUnhideButton(view);
    // A copy: hiding takes the parts out of the selection.
    const BasicArray<RefPointer<Part>> selected = view->GetSelection();
    HideParts(selected);
}

void HideTool::ApplyToParts(const BasicArray<RefPointer<Part>>& parts)
{
    HideParts(parts);
}

void HideTool::OnElementDragged()
{
    // Hiding picks nothing up.
}

void HideTool::OnElementClicked()
{
    PrimitiveElement* clicked = GetPressedElement();
    if (!clicked || !clicked->GetPart())
        return;
    BasicArray<RefPointer<Part>> one;
    one.Append(RefPointer<Part>(clicked->GetPart()));
    HideParts(one);
}

void HideTool::OnPickEnded()
{
    BrickConnectSceneControl* view = GetSceneControl();
    // A pick that ends after the tool was detached hides nothing.
    if (!view || !IsAttached())
        return;
    const BasicArray<RefPointer<Part>> selected = view->GetSelection();
    HideParts(selected);
}

} // namespace VARO
