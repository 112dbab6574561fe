/*
 * Runs a horizontal slider made of two child controls, a track and a thumb, with a stepped value
 * that can be kept in the preferences. The parts must be created before SetImages has an effect.
 * After construction the value changes only in ChangeValue, which stores it, moves the thumb and
 * notifies observers. A press starts a drag, moves turn the pointer position into a value, and the
 * release sets the final one. The thumb's picture follows from the enabled state, the pointer and
 * the drag.
 */
#include "UI/SliderControl.h"

#include "Base/Preferences.h"
#include "Base/ValueText.h"
#include "UI/BitmapSelectionMask.h"
#include "UI/ControlManager.h"

#include <cmath>

namespace VARO {

namespace {

constexpr int PrimaryButtonSliderControl = 0;

// Rounds to a multiple of step measured from 0; halves go up.
float Snapped(float distance, float step)
{
    // A step of 0 means a continuous value and would divide by zero below.
    if (step == 0.0f)
        return distance;
    // Truncation goes toward zero, so the rest has the sign of the distance and each sign needs
    // its branch. With step 5, 12 gives 10, 12.5 gives 15 and -12.5 gives -15.
    float snapped = std::trunc(distance / step) * step;
    const float rest = distance - snapped;
    if (rest >= 0.0f && rest >= 0.5f * step)
        snapped += step;
    else if (rest < 0.0f && rest <= -0.5f * step)
        snapped -= step;
    return snapped;
}

RefPointer<BitmapSelectionMask> MakeMask(BitmapMask* bitmap, const Rect& rect, const Vector2& keyPoint)
{
    RefPointer<BitmapSelectionMask> mask = Make<BitmapSelectionMask>();
    // The null result is handed on to SetHitTester by SetImages, so a missing or refused bitmap
    // leaves the part without a mask of its own.
    if (!bitmap || !mask->SetBitmap(bitmap, &rect))
        return RefPointer<BitmapSelectionMask>();
    mask->SetKeyPoint(keyPoint, false);
    return mask;
}

} // namespace

SliderControl::SliderControl(ControlManager* owner, float minimumValue, float maximumValue, float stepValue,
                             float startValue)
    : RenderControl(owner), minimum(minimumValue), maximum(maximumValue), step(stepValue), value(startValue)
{
}

SliderControl::~SliderControl() = default;

void SliderControl::FinalRelease()
{
    NotifierT<SliderControl, SliderControlObserver>::DetachAllObservers();
    RenderControl::FinalRelease();
}

bool SliderControl::OnCreate()
{
    return CreateParts(String());
}

RefPointer<RenderControl> SliderControl::MakePart()
{
    RefPointer<RenderControl> part = Make<RenderControl>(GetManager());
    if (!part->OnCreate() ||
        !part->Create(this, nullptr, StyleVisible | StyleEnabled | StyleActive, Rect(), 0, true))
        return RefPointer<RenderControl>();
    part->SetTransparent(true);
    return part;
}

bool SliderControl::CreateParts(const String& name)
{
    if (!RenderControl::OnCreate())
        return false;
    track = MakePart();
    if (!track)
        return false;
    thumb = MakePart();
    if (!thumb)
        return false;
    SetInteractionFlags(GetInteractionFlags() | InteractionMouse);
    SetTransparent(true);
    // Comes after the parts, because a stored value may be loaded here and has to find the thumb
    // it moves.
    SetPreferenceName(name);
    return true;
}

void SliderControl::SetImages(Texture* texture, const Rect& trackArea, const Rect& thumbPicture,
                              const Rect& thumbOver, const Rect& thumbDown, const Rect& thumbDisabled,
                              float trackY, BitmapMask* mask, const Rect& trackMaskRect,
                              const Vector2& trackKeyPoint, const Rect& thumbMaskRect,
                              const Vector2& thumbKeyPoint)
{
    if (!track || !thumb)
        return;
    thumbTexture = texture;
    thumbRect = thumbPicture;
    thumbOverRect = thumbOver;
    thumbDownRect = thumbDown;
    thumbDisabledRect = thumbDisabled;
    // The track area is the track's picture as well as its size: a slider without a skin of
    // its own to show the track would otherwise draw a bare thumb.
    track->SetImage(texture, &trackArea);
    track->SetSize(trackArea.GetSize());
    track->SetPosition(Vector2(0.0f, trackY));
    ShowThumb(thumbRect);
    // A zero rectangle leaves the part's present hit tester alone instead of clearing it.
    if (!trackMaskRect.IsZero())
        track->SetHitTester(MakeMask(mask, trackMaskRect, trackKeyPoint).Get());
    if (!thumbMaskRect.IsZero())
        thumb->SetHitTester(MakeMask(mask, thumbMaskRect, thumbKeyPoint).Get());
    ExpandToChildren(true, true, true, true);
    // Comes last, because the thumb's place depends on the track's new size and position.
    PlaceThumb();
}

void SliderControl::SetRange(float newMinimum, float newMaximum, float newStep, float newValue)
{
    minimum = newMinimum;
    maximum = newMaximum;
    step = newStep;
    // Unlike SetValue, a request equal to the old value still moves it into the new range.
    const float constrained = Constrain(newValue);
    // Even an unchanged value needs the thumb moved, since its share of the range differs: 5 lies
    // halfway in 0 to 10 but at a quarter in 0 to 20.
    if (std::fabs(constrained - value) < ValueTolerance)
        PlaceThumb();
    else
        ChangeValue(constrained);
}

// Steps count from the minimum, not from 0: with minimum 3 and step 5, a request of 9 gives 3 + 5
// = 8. A request beyond an end gives that end itself, even when it is not a whole number of steps
// away.
float SliderControl::Constrain(float requested) const
{
    if (requested < minimum)
        return minimum;
    if (requested > maximum)
        return maximum;
    return minimum + Snapped(requested - minimum, step);
}

void SliderControl::SetValue(float requested)
{
    if (std::fabs(requested - value) < ValueTolerance)
        return;
    const float constrained = Constrain(requested);
    // A request beyond an end the value already sits at changes nothing.
    if (std::fabs(constrained - value) < ValueTolerance)
        return;
    ChangeValue(constrained);
}

// Takes a value that is already constrained. Observers are notified last, so they find the
// preference written and the thumb in place when they are called.
void SliderControl::ChangeValue(float newValue)
{
    const float oldValue = value;
    value = newValue;
    if (!preferenceName.IsEmpty())
    {
        if (const RefPointer<Preferences> preferences = Preferences::Get())
        {
            String text;
            ToString(value, text);
            preferences->SetPreference(preferenceName, text);
        }
    }
    PlaceThumb();
    NotifierT<SliderControl, SliderControlObserver>::Notify(&SliderControlObserver::OnValueChanged, this,
                                                            value, oldValue);
}

void SliderControl::Increase(int steps)
{
    // Negative steps decrease the value. With a step of 0 the request equals the present value and
    // SetValue returns at once.
    SetValue(value + static_cast<float>(steps) * step);
}

// The name is set before the load, so a stored value that changes the slider is written back in
// its constrained form: with minimum 0 and step 5, a stored 7 becomes 5. Observers hear of that
// change as well.
void SliderControl::SetPreferenceName(const String& name)
{
    preferenceName = name;
    if (name.IsEmpty())
        return;
    const RefPointer<Preferences> preferences = Preferences::Get();
    String text;
    if (!preferences || !preferences->GetPreference(name, text))
        return;
    float stored = value;
    if (FromString(stored, text))
        SetValue(stored);
}

void SliderControl::PlaceThumb()
{
    if (!track || !thumb)
        return;
    const float range = maximum - minimum;
    // An empty range keeps the thumb at the track's start.
    const float fraction = range != 0.0f ? (value - minimum) / range : 0.0f;
    // The thumb's left edge covers the track width less the thumb's own: track 100 wide at x 10,
    // thumb 20, value halfway gives 80 * 0.5 + 10 = 50.
    const float travel = track->GetSize().x - thumb->GetSize().x;
    thumb->SetPosition(Vector2(travel * fraction + track->GetPosition().x, 0.0f));
}

// The track must exist; callers test it. The scale spans the whole track width: for a track 100
// wide at x 10 and a range of 0 to 10, x 60 gives 5. Points beyond the track give values beyond
// the range, which SetValue then constrains.
float SliderControl::ValueAt(float x) const
{
    const float width = track->GetSize().x;
    const float fraction = width != 0.0f ? (x - track->GetPosition().x) / width : 0.0f;
    return Snapped(minimum + (maximum - minimum) * fraction, step);
}

void SliderControl::ShowThumb(const Rect& picture)
{
    if (thumb)
        thumb->SetImage(thumbTexture.Get(), &picture);
}

// The first matching case wins: disabled, then no over picture, then pointer outside the thumb,
// then dragging, then over. The point is in the slider's coordinates, like the thumb's rectangle.
void SliderControl::UpdateThumbPicture(const Vector2& point)
{
    if (!thumb)
        return;
    const bool enabled = IsEffectivelyEnabled();
    if (!enabled && !thumbDisabledRect.IsZero())
    {
        ShowThumb(thumbDisabledRect);
        return;
    }
    // Without an over picture the thumb keeps the one it has, so the down picture is not shown
    // either.
    if (thumbOverRect.IsZero())
        return;
    const bool inside = thumb->GetRect().Contains(point);
    if (!inside)
    {
        // While dragging, the thumb keeps its picture even when the pointer slips off it.
        if (!dragging)
            ShowThumb(thumbRect);
        return;
    }
    if (dragging && !thumbDownRect.IsZero())
        ShowThumb(thumbDownRect);
    else if (enabled)
        ShowThumb(thumbOverRect);
}

void SliderControl::OnRectangleChanged(const Vector2& oldPosition, const Vector2& oldSize)
{
    PlaceThumb();
    RenderControl::OnRectangleChanged(oldPosition, oldSize);
}

void SliderControl::OnEnabled()
{
    // This event carries no point, so the manager is asked; the pointer may already rest on the
    // thumb.
    UpdateThumbPicture(GetManager()->GetLocalMousePosition(this));
    RenderControl::OnEnabled();
}

void SliderControl::OnDisabled()
{
    if (!thumbDisabledRect.IsZero())
        ShowThumb(thumbDisabledRect);
    RenderControl::OnDisabled();
}

void SliderControl::OnMouseEnter(const Vector2& point)
{
    UpdateThumbPicture(point);
    RenderControl::OnMouseEnter(point);
}

void SliderControl::OnMouseLeave(const Vector2& point)
{
    UpdateThumbPicture(point);
    RenderControl::OnMouseLeave(point);
}

void SliderControl::OnMouseMoved(const Vector2& point)
{
    // Left of the track the value stays while dragging.
    if (dragging && track && point.x > track->GetPosition().x)
        SetValue(ValueAt(point.x));
    UpdateThumbPicture(point);
    RenderControl::OnMouseMoved(point);
}

void SliderControl::OnMousePressed(const Vector2& point, int button)
{
    if (button == PrimaryButtonSliderControl)
    {
        // Capturing lets the drag go on when the pointer leaves the slider; OnMouseReleased gives
        // the mouse back.
        CaptureMouse();
        // Set before the picture is updated, which shows the down picture only during a drag.
        dragging = true;
        UpdateThumbPicture(point);
    }
    RenderControl::OnMousePressed(point, button);
}

void SliderControl::OnMouseReleased(const Vector2& point, int button)
{
    // Cleared first, so the update below returns to the over or normal picture.
    dragging = false;
    // A click anywhere on the slider moves the value there.
    if (track)
        SetValue(ValueAt(point.x));
    ReleaseMouse();
    UpdateThumbPicture(point);
    RenderControl::OnMouseReleased(point, button);
}

} // namespace VARO
