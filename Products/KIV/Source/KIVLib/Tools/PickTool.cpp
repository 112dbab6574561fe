/*
 * Sorts a primary-button gesture in the attached view into an element click, an element drag or a
 * rectangle selection, and reports it through hooks for derived tools. The press decides the path:
 * if it hits an element, moves can drag it and a release over it is a click; if it hits none, a
 * long enough move captures the mouse and gathers the parts inside the rectangle. OnPickStarted
 * and OnPickEnded enclose the gesture, while the rectangle itself ends when the capture is lost.
 */
#include "KIVLib/Tools/PickTool.h"

#include "Base/BasicMap.h"
#include "Base/Color.h"
#include "Base/Geometry/Frustum.h"
#include "Connectivity/PrimitiveElement.h"
#include "KIVLib/BuildingView/BrickConnectSceneControl.h"
#include "UI/ControlRenderContext.h"

#include <algorithm>

namespace VARO {

namespace {

Rect Normalized(const Vector2& a, const Vector2& b)
{
    // Orders the corners so that width and height are not negative when dragging up or left: (50,
    // 40) and (20, 60) give a rectangle from (20, 40) to (50, 60).
    return Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y));
}

} // namespace

PickTool::PickTool(bool flag) : BrickConnectSceneControlTool(flag), dragRect(0, 0, 0, 0) {}

PickTool::~PickTool() = default;

bool PickTool::IsBeyondDragThreshold(float width, float height)
{
    // Both sides must exceed 1 and one of them 3: a drag of 4 by 2 passes, while 3 by 3 and 10 by
    // 1 do not.
    return (width > 3.0f && height > 1.0f) || (width > 1.0f && height > 3.0f);
}

bool PickTool::IsFromAttachedView(Control* control) const
{
    return control && control == static_cast<Control*>(GetSceneControl());
}

PrimitiveElement* PickTool::PickAt(const Vector2& point, Vector3* position)
{
    // The view takes a non-empty list as the only parts that may be picked.
    return GetSceneControl()->PickElement(point, position, false, nullptr, false,
                                          BasicArray<RefPointer<Part>>(), extraParts);
}

void PickTool::OnMousePressed(Control* control, const Vector2& point, int button)
{
    if (!IsFromAttachedView(control) || button != Control::PrimaryButton)
        return;
    pressPoint = point;
    dragRect = Rect(point.x, point.y, point.x, point.y);
    pressedElement = PickAt(point, &pickPosition);
    // An excluded part counts as a miss, so a drag that begins on it opens a rectangle.
    if (pressedElement && excludedParts.Contains(RefPointer<Part>(pressedElement->GetPart())))
        pressedElement = nullptr;
    pressed = true;
    OnPickStarted();
}

void PickTool::OnMouseMoved(Control* control, const Vector2& point)
{
    if (!IsFromAttachedView(control) || !(control->GetPressedButtons() & Control::PrimaryButtonBit))
        return;
    dragRect = Normalized(pressPoint, point);
    const bool moved = IsBeyondDragThreshold(dragRect.GetWidth(), dragRect.GetHeight());

    if (pressedElement)
    {
        // Once set, this lasts until the release, so moving back within the threshold does not
        // stop the drag.
        if (!elementDragging && moved)
            elementDragging = true;
        if (elementDragging)
            OnElementDragged();
        return;
    }

    // The capture is tried only past the threshold; if it fails, the next move tries again.
    if (!rectangleActive && moved && control->CaptureMouse())
    {
        rectangleActive = true;
        OnRectangleStarted();
        SetRedrawRequest(true);
    }
    if (!rectangleActive)
        return;
    // The lists are rebuilt at every move. If the rectangle shrinks below the threshold they stay
    // empty, and the hook below still hears of it.
    rectangleElements.clear();
    rectangleParts.Clear();
    if (moved)
    {
        CollectRectangleParts();
        InvalidateView();
    }
    OnRectangleChanged();
}

void PickTool::CollectRectangleParts()
{
    BrickConnectSceneControl* view = GetSceneControl();
    Frustum frustum;
    view->GetPickFrustum(dragRect, frustum);
    view->PickFrustum(frustum, rectangleElements);

    // A part of several elements (a flexible part) is taken only when all of it is inside.
    BasicArray<Part*> flexibleOrder;
    BasicMap<Part*, u32> insideCounts;
    for (const Scene::PrimitiveElementWithDistance& entry : rectangleElements)
    {
        Part* part = entry.element->GetPart();
        if (!part)
            continue;
        if (part->GetElements().GetSize() == 1)
        {
            rectangleParts.AppendUnique(RefPointer<Part>(part));
            continue;
        }
        // Lists each such part once, in the order first met, so the result does not depend on the
        // map's order. A part of three elements with two inside counts 2 against 3 and is left
        // out.
        if (!insideCounts.Contains(part))
            flexibleOrder.Append(part);
        ++insideCounts[part];
    }
    for (Part* part : flexibleOrder)
        if (insideCounts[part] == part->GetElements().GetSize())
            rectangleParts.AppendUnique(RefPointer<Part>(part));
}

void PickTool::OnMouseReleased(Control* control, const Vector2& point, int button)
{
    if (!IsFromAttachedView(control) || button != Control::PrimaryButton)
        return;
    if (pressedElement)
    {
        if (PickAt(point, nullptr) == pressedElement)
            OnElementClicked();
        // Cleared only after OnElementClicked, which reads the pressed element.
        pressedElement = nullptr;
        elementDragging = false;
    }
    else if (rectangleActive)
    {
        // rectangleActive stays set here, because OnMouseCaptureLost clears it and calls
        // OnRectangleEnded.
        control->ReleaseMouse();
    }
    OnPickEnded();
    pressed = false;
}

void PickTool::OnMouseCaptureLost(Control* control)
{
    if (!IsFromAttachedView(control) || !rectangleActive)
        return;
    rectangleActive = false;
    OnRectangleEnded();
    SetRedrawRequest(false);
}

void PickTool::OnRender2D(Render* /*render*/, ControlRenderContext* context)
{
    if (!rectangleActive || !context)
        return;
    const Color black = Color::Black();
    const Vector2 topLeft = dragRect.min;
    const Vector2 topRight(dragRect.max.x, dragRect.min.y);
    const Vector2 bottomRight = dragRect.max;
    const Vector2 bottomLeft(dragRect.min.x, dragRect.max.y);
    context->DrawLine(topLeft, topRight, black, false);
    context->DrawLine(topRight, bottomRight, black, false);
    context->DrawLine(bottomRight, bottomLeft, black, false);
    context->DrawLine(bottomLeft, topLeft, black, false);
}

void PickTool::OnElementsChanged()
{
    // The pressed element may be gone.
    pressedElement = nullptr;
}

void PickTool::OnDisconnect(BrickConnectSceneControl* view)
{
    pressedElement = nullptr;
    rectangleElements.clear();
    rectangleParts.Clear();
    // A detach in the middle of a press still has to match OnPickStarted with OnPickEnded.
    if (pressed)
    {
        OnPickEnded();
        pressed = false;
    }
    if (rectangleActive && GetSceneControl())
        GetSceneControl()->ReleaseMouse();
    BrickConnectSceneControlTool::OnDisconnect(view);
}

} // namespace VARO
