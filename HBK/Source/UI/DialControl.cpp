/*
 * Turns a pointer picture about the centre of the dial to face the mouse while it is dragged.
 * Mouse and enable events go through ChangeState, which takes picture and cursor from the state
 * table, and SetAngleFrom, which makes an angle of the mouse point. Drawing uses the transform and
 * pointer hit tests use its inverse, so both are rebuilt together whenever the angle or size
 * changes. SetPointerGeometry has to come first, as it fills the state table and creates the
 * control.
 */
#include "UI/DialControl.h"

#include "Render/OpenGLRender/Texture.h"
#include "UI/ControlManager.h"
#include "UI/ControlRenderContext.h"

#include <cmath>
#include <numbers>

namespace VARO {

DialControl::DialControl(ControlManager* owner) : Control(owner) {}

DialControl::~DialControl() = default;

void DialControl::FinalRelease()
{
    NotifierT<DialControl, DialControlObserver>::DetachAllObservers();
    Control::FinalRelease();
}

float DialControl::PointerReach(const Vector2& pictureSize, const Vector2& pivotPoint)
{
    // For a 10 by 40 picture with its pivot at (5, 30), the top corners are farthest, at about
    // 30.4.
    float reach = 0.0f;
    const Vector2 corners[4] = {Vector2(0.0f, 0.0f), Vector2(pictureSize.x, 0.0f), Vector2(0.0f, pictureSize.y), pictureSize};
    for (const Vector2& corner : corners)
        reach = std::max(reach, std::hypot(corner.x - pivotPoint.x, corner.y - pivotPoint.y));
    return reach;
}

float DialControl::AngleAt(const Vector2& dialSize, const Vector2& point)
{
    const float dx = point.x - dialSize.x * 0.5f;
    const float dy = point.y - dialSize.y * 0.5f;
    // Passing dx first and -dy second puts zero straight up and counts clockwise. A point directly
    // left gives -pi/2, which the next step turns into 3 pi/2.
    float result = std::atan2(dx, -dy);
    if (result < 0.0f)
        result += 2.0f * std::numbers::pi_v<float>;
    return result;
}

bool DialControl::SetPointerGeometry(const Vector2& pictureSize, const Vector2& pivotPoint)
{
    stateDescriptions.Resize(StateCount);
    const u32 cursors[StateCount] = {1, 2, 3, 1};
    for (u32 index = 0; index < StateCount; ++index)
        stateDescriptions[index].cursorShape = cursors[index];
    pointerSize = pictureSize;
    pivot = pivotPoint;
    // The pivot sits at the dial's centre, so the picture needs its full reach on each side: a
    // reach of 30.4 asks for a square of 60.8.
    const float diameter = 2.0f * PointerReach(pictureSize, pivotPoint);
    SetMinSize(Vector2(diameter, diameter));
    if (!Create(nullptr, nullptr, StyleVisible | StyleEnabled | StyleActive, Rect(), InteractionMouse, false))
        return false;
    RefreshPicture();
    RebuildTransform();
    return true;
}

bool DialControl::SetStateDescription(u32 index, const StateDescription& description)
{
    if (index >= stateDescriptions.GetSize())
        return false;
    stateDescriptions[index] = description;
    // The picture on show is a copy taken from the table, so replacing the current state's entry
    // must fetch it again.
    if (stateToDescription[state] == index)
        RefreshPicture();
    return true;
}

void DialControl::SetAngle(float newAngle)
{
    // Angles are compared as given: 0 and 2 pi look alike but count as a change.
    if (newAngle == angle)
        return;
    const float oldAngle = angle;
    angle = newAngle;
    // The matrices are renewed before observers hear of the angle, so an observer that reads the
    // transform gets the new one.
    RebuildTransform();
    Invalidate(false);
    NotifierT<DialControl, DialControlObserver>::Notify(&DialControlObserver::OnAngleChanged, this, newAngle, oldAngle);
}

void DialControl::ChangeState(u32 newState)
{
    if (newState == state)
        return;
    state = newState;
    RefreshPicture();
    Invalidate(false);
}

void DialControl::RefreshPicture()
{
    const u32 index = stateToDescription[state];
    // The table is empty until SetPointerGeometry; a state change before that is only recorded,
    // and the later refresh picks it up.
    if (index >= stateDescriptions.GetSize())
        return;
    const StateDescription& description = stateDescriptions[index];
    image = description.image;
    imageRect = Rect(description.imagePosition, pointerSize);
    SetCursorShape(description.cursorShape, false);
}

void DialControl::RebuildTransform()
{
    const Vector2& extent = GetSize();
    // Rounded down so that the picture turns about a whole unit: a width of 61 gives 30.
    const float cx = std::floor(extent.x * 0.5f);
    const float cy = std::floor(extent.y * 0.5f);
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    // Points are rows: (x, y) goes to (x c - y s, x s + y c) + t, clockwise with y downwards.
    transform = Matrix3D();
    transform.m[0] = c;
    transform.m[1] = s;
    transform.m[4] = -s;
    transform.m[5] = c;
    // The translation brings the turned pivot back to the centre. With centre (30, 30), pivot (5,
    // 30) and a quarter turn, the pivot rotates to (-30, 5), the translation is (60, 25), and the
    // sum is (30, 30).
    transform.m[12] = cx - (pivot.x * c - pivot.y * s);
    transform.m[13] = cy - (pivot.x * s + pivot.y * c);
    inverseTransform.Invert(transform);
}

bool DialControl::IsOnPointer(const Vector2& point) const
{
    // Undoing the rotation lets a plain rectangle test do; the right and bottom edges are outside.
    const Vector3 local = Vector3(point.x, point.y, 0.0f) * inverseTransform;
    return local.x >= 0.0f && local.y >= 0.0f && local.x < pointerSize.x && local.y < pointerSize.y;
}

bool DialControl::HoldsCapture() const
{
    ControlManager* owner = GetManager();
    return owner && owner->IsMouseCaptured() && owner->GetMouseControl() == this;
}

bool DialControl::IsMouseOver() const
{
    ControlManager* owner = GetManager();
    return owner && owner->GetMouseControl() == this;
}

void DialControl::SetAngleFrom(const Vector2& point)
{
    SetAngle(AngleAt(GetSize(), point));
}

bool DialControl::HitTest(const Vector2& point)
{
    SelectionMask* tester = GetHitTester();
    if (!tester)
        return Control::HitTest(point) || IsOnPointer(point);
    // The mask sits centred on the dial.
    const Vector2 maskSize = tester->GetRect().GetSize();
    // The point is moved into the mask's coordinates: on a dial of 100 with a mask of 60 the
    // offset is 20, so (25, 50) is tested as (5, 30).
    const Vector2 offset((GetSize().x - maskSize.x) * 0.5f, (GetSize().y - maskSize.y) * 0.5f);
    return Control::HitTest(Vector2(point.x - offset.x, point.y - offset.y));
}

void DialControl::OnRectangleChanged(const Vector2& oldPosition, const Vector2& oldSize)
{
    // The centre moves with the size, and the translation depends on it.
    RebuildTransform();
    Control::OnRectangleChanged(oldPosition, oldSize);
}

void DialControl::OnHidden()
{
    // A disabled dial keeps its disabled state while hidden.
    if (IsEnabled() && state != StateNormal)
        ChangeState(StateNormal);
    Control::OnHidden();
}

void DialControl::OnEnabled()
{
    ChangeState(IsMouseOver() ? StateOver : StateNormal);
    Control::OnEnabled();
}

void DialControl::OnDisabled()
{
    ChangeState(StateDisabled);
    Control::OnDisabled();
}

void DialControl::OnMouseMoved(const Vector2& point)
{
    if (IsEffectivelyEnabled())
    {
        if (HoldsCapture())
        {
            // The pressed picture lasts until the first move; the rest of the drag shows the over
            // state.
            ChangeState(StateOver);
            SetAngleFrom(point);
        }
        else
            ChangeState(IsOnPointer(point) ? StateOver : StateNormal);
    }
    Control::OnMouseMoved(point);
}

void DialControl::OnMousePressed(const Vector2& point, int button)
{
    if (button == 0)
    {
        ChangeState(StatePressed);
        // The pointer jumps to the pressed point at once, without waiting for a move.
        SetAngleFrom(point);
        CaptureMouse();
    }
    Control::OnMousePressed(point, button);
}

void DialControl::OnMouseReleased(const Vector2& point, int button)
{
    if (button == 0)
    {
        if (HoldsCapture())
            ReleaseMouse();
        // Asked after the release, so that the state follows whichever control the manager now has
        // under the mouse.
        ChangeState(IsMouseOver() ? StateOver : StateNormal);
    }
    Control::OnMouseReleased(point, button);
}

void DialControl::Draw(ControlRenderContext& context)
{
    if (image && context.render)
    {
        const Vector2 storage = image->GetStorageSize();
        if (storage.x > 0.0f && storage.y > 0.0f)
        {
            context.SetRenderMode(false);
            // Must follow SetRenderMode, which would overwrite the rotation.
            context.MultiplyTransform(transform);
            // Texels to texture coordinates: texels 64 to 96 in a storage width of 256 become 0.25
            // to 0.375.
            const Rect textureRect(imageRect.min.x / storage.x, imageRect.min.y / storage.y,
                                   imageRect.max.x / storage.x, imageRect.max.y / storage.y);
            context.DrawTexturedRectangle(Rect(Vector2(0.0f, 0.0f), pointerSize), image.Get(), textureRect,
                                          Color::White(), true);
        }
    }
    Control::Draw(context);
}

} // namespace VARO
