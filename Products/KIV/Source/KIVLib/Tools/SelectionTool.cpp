/*
 * Keeps two things current: the hovered element with its box and tooltip, and the view's
 * selection. Mouse moves and scene changes go through UpdateHover, which picks again and redraws
 * when the element differs or hoverDirty is set. A press begins with OnPickStarted, then a click
 * or a rectangle edits the selection; clearedOnPress tells OnPickEnded that the press hit empty
 * space and neither of them followed. Initialize has to run before the tool connects, or the
 * tooltip is not attached.
 */
#include "KIVLib/Tools/SelectionTool.h"

#include "Base/Color.h"
#include "Connectivity/PrimitiveElement.h"
#include "KIVLib/BuildingView/BrickConnectSceneControl.h"
#include "KIVLib/BuildingView/BrickConnectSceneManager.h"
#include "KIVLib/BuildingView/KIVSceneGeometry.h"
#include "KIVLib/BuildingView/SilhouetteMaterial.h"
#include "Render/OpenGLRender/ColoredLineMeshes.h"
#include "Render/OpenGLRender/RenderQueue.h"
#include "Render/OpenGLRender/Mesh.h"
#include "UI/ControlManager.h"

namespace VARO {

SelectionTool::SelectionTool(ClickStickTool* carrier, bool toggle, bool clearOnPickUp)
    : ClickStickPickupTool(carrier, clearOnPickUp, true), toggleWithoutFilters(toggle)
{
    SetCursor(SelectMultipleCursor);
}

SelectionTool::~SelectionTool() = default;

bool SelectionTool::Initialize(Render* render, BrickConnectSceneManager* sceneManager)
{
    SetRedrawRequest(true);
    brickTooltip = Make<SelectionToolTooltipAugmentation>(sceneManager);
    Material* silhouette = sceneManager ? sceneManager->GetSilhouetteMaterial() : nullptr;
    if (render)
        hoverMesh = CreateWireCubeMesh(render, Color::Magenta(), silhouette, false);
    // A first call without a render leaves hoverMesh null and so returns false, though the tooltip
    // has been made by then.
    return hoverMesh != nullptr;
}

void SelectionTool::AddFilter(SelectionToolFilter* filter)
{
    if (filter)
        filters.Append(RefPointer<SelectionToolFilter>(filter));
}

// Hover.

bool SelectionTool::IsMouseOverView() const
{
    BrickConnectSceneControl* view = GetSceneControl();
    // The view itself must be the mouse control; another control lying on it does not count. True
    // also means that view and manager are not null, which UpdateHoverAtMouse relies on.
    return IsAttached() && view && view->GetManager() && view->GetManager()->GetMouseControl() == view;
}

void SelectionTool::TellTooltip(PrimitiveElement* element)
{
    if (!brickTooltip)
        return;
    brickTooltip->SetHoverElement(element);
    brickTooltip->OnTooltipChanged();
}

void SelectionTool::UpdateHover(const Vector2& point)
{
    BrickConnectSceneControl* view = GetSceneControl();
    if (!view)
        return;
    PrimitiveElement* element = view->PickElement(point, nullptr, false, nullptr, false,
                                                  BasicArray<RefPointer<Part>>(), BasicArray<RefPointer<Part>>());
    // The same element needs no work, unless hoverDirty says that it may have moved or been
    // replaced and its box is out of date.
    if (!hoverDirty && element == hoverElement)
        return;
    hoverDirty = false;
    hoverElement = element;
    TellTooltip(element);
    InvalidateView();
    if (element)
        KIVSceneGeometry::GetPartBoundingBoxMatrix(element->GetPart(), hoverBox, true);
}

void SelectionTool::UpdateHoverAtMouse()
{
    BrickConnectSceneControl* view = GetSceneControl();
    if (!IsMouseOverView())
        return;
    UpdateHover(view->GetManager()->GetLocalMousePosition(view));
}

void SelectionTool::ClearHover()
{
    if (hoverElement)
        InvalidateView();
    hoverElement = nullptr;
    TellTooltip(nullptr);
}

void SelectionTool::OnMouseMoved(Control* control, const Vector2& point)
{
    if (control && control == static_cast<Control*>(GetSceneControl()))
        UpdateHover(point);
    ClickStickPickupTool::OnMouseMoved(control, point);
}

void SelectionTool::OnMouseLeave(Control* control, const Vector2&)
{
    if (control && control == static_cast<Control*>(GetSceneControl()))
        ClearHover();
}

void SelectionTool::OnRender(const Matrix3D& world, Render*, RenderQueue* overlayQueue, RenderQueue*)
{
    // hoverBox fits the cube mesh to the part, and world is applied after it.
    if (hoverElement && hoverMesh && overlayQueue)
        overlayQueue->Add(hoverMesh.Get(), hoverBox * world, 0.0f, 0, 1.0f);
}

void SelectionTool::OnElementsMoved()
{
    if (!IsMouseOverView())
        return;
    hoverDirty = true;
    UpdateHoverAtMouse();
}

void SelectionTool::OnElementsChanged()
{
    ClickStickPickupTool::OnElementsChanged();
    // The hovered element may be gone: it is looked up again before anything reads it.
    if (!IsMouseOverView())
    {
        if (hoverElement)
            ClearHover();
        return;
    }
    // A new element may sit at the address of a deleted one, so an equal pointer does not prove
    // that the box still fits.
    hoverDirty = true;
    UpdateHoverAtMouse();
}

// Attachment.

void SelectionTool::OnConnect(BrickConnectSceneControl* view)
{
    if (brickTooltip && view)
    {
        brickTooltip->SetBoundsControl(view);
        brickTooltip->Attach(view);
    }
    ClickStickPickupTool::OnConnect(view);
    // Marks the element under a resting mouse at once, without waiting for the mouse to move.
    UpdateHoverAtMouse();
}

void SelectionTool::OnDisconnect(BrickConnectSceneControl* view)
{
    if (hoverElement)
        InvalidateView();
    hoverElement = nullptr;
    TellTooltip(nullptr);
    if (brickTooltip)
        brickTooltip->Remove();
    selectionAtRectangleStart.Clear();
    ClickStickPickupTool::OnDisconnect(view);
}

// Picking.

void SelectionTool::OnPickStarted()
{
    if (GetPressedElement())
    {
        clearedOnPress = false;
        return;
    }
    selectionAtRectangleStart.Clear();
    GetSceneControl()->SetSelection(selectionAtRectangleStart);
    clearedOnPress = true;
}

void SelectionTool::OnElementClicked()
{
    clearedOnPress = false;
    BrickConnectSceneControl* view = GetSceneControl();
    PrimitiveElement* clicked = GetPressedElement();
    if (!view || !clicked)
        return;
    // Without filters a click toggles just the clicked part, or changes nothing when
    // toggleWithoutFilters is false.
    if (filters.IsEmpty())
    {
        if (toggleWithoutFilters && clicked->GetPart())
            view->ToggleSelection(clicked->GetPart());
        return;
    }
    // Starts from the current selection; each filter works on the list the one before left, so
    // their order matters, and the view gets just the final list.
    BasicArray<RefPointer<Part>> parts = view->GetSelection();
    for (const RefPointer<SelectionToolFilter>& filter : filters)
        filter->Apply(clicked, parts);
    view->SetSelection(parts);
}

void SelectionTool::OnRectangleStarted()
{
    clearedOnPress = false;
    selectionAtRectangleStart = GetSceneControl()->GetSelection();
    // Stays off while the rectangle changes; OnRectangleEnded turns the outline on again and
    // updates it once.
    GetSceneControl()->SetShowSelectionOutline(false);
}

void SelectionTool::OnRectangleChanged()
{
    // Built afresh from the rectangle's present contents, so a part that the rectangle leaves
    // again is deselected too.
    BasicArray<RefPointer<Part>> selection;
    for (const RefPointer<Part>& part : GetRectangleParts())
        if (!selectionAtRectangleStart.Contains(part))
            selection.Append(part);
    GetSceneControl()->SetSelection(selection);
}

void SelectionTool::OnRectangleEnded()
{
    GetSceneControl()->SetShowSelectionOutline(true);
    GetSceneControl()->UpdateSelectionOutline();
}

void SelectionTool::OnPickEnded()
{
    if (clearedOnPress)
        GetSceneControl()->ClearSelection();
}

void SelectionTool::ApplyToParts(const BasicArray<RefPointer<Part>>& parts)
{
    BrickConnectSceneControl* view = GetSceneControl();
    if (!view)
        return;
    // Adds to what is selected: a, b with b, c gives a, b, c, as AppendUnique does not enter b
    // twice.
    BasicArray<RefPointer<Part>> selection = view->GetSelection();
    for (const RefPointer<Part>& part : parts)
        selection.AppendUnique(part);
    view->SetSelection(selection);
}

} // namespace VARO
