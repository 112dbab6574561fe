/*
 * Keeps a value on each of two axes in step with the position of a tab inside its parent. SetValue
 * and SetMaximum change the value and let PlaceTab move the tab; a press on the track or a drag of
 * the tab goes through MoveTabTo, which works out the values from the position and then places the
 * tab. Both ways end by notifying observers of a value that differs. An inactive axis is left out
 * of both conversions.
 */
#include "UI/SliderAugmentation.h"

#include "UI/Control.h"

#include <algorithm>
#include <cmath>

namespace VARO {

namespace {

constexpr u32 MouseInputFlagSliderAugmentation = 1;
constexpr u32 FirstButton = 1;

float& Component(Vector2& vector, bool axis)
{
    return axis ? vector.y : vector.x;
}

float Component(const Vector2& vector, bool axis)
{
    return axis ? vector.y : vector.x;
}

} // namespace

SliderAugmentation::SliderAugmentation() : SpyOnThisAndParentAugmentation(String("tab")) {}

bool SliderAugmentation::Attach(Control* tab, const String& tabName)
{
    if (!tab)
        return false;
    // Attaching the same control again skips the base attach and only renews the flags and the
    // placement.
    if (tab != GetControl() && !SpyOnThisAndParentAugmentation::Attach(tab, tabName))
        return false;
    tab->SetInteractionFlags(tab->GetInteractionFlags() | MouseInputFlagSliderAugmentation);
    tab->SetEnable(true);
    PlaceTab();
    return true;
}

void SliderAugmentation::FinalRelease()
{
    DetachAllObservers();
    SpyOnThisAndParentAugmentation::FinalRelease();
}

void SliderAugmentation::SetValue(double value, bool axis)
{
    // The old value is compared after PlaceTab has clamped the new one: with an active maximum of
    // 100 and a value of 100, setting 150 notifies nobody.
    const double old = axes[axis].value;
    axes[axis].value = value;
    PlaceTab();
    NotifyIfChanged(old, axis);
}

void SliderAugmentation::SetMaximum(double maximum, bool axis)
{
    Axis& record = axes[axis];
    const double old = record.value;
    // A maximum at or below the minimum makes the range empty and the axis inactive; the value
    // falls to the minimum, and observers hear of it if it was elsewhere.
    record.maximum = std::max(maximum, record.minimum);
    record.active = maximum > record.minimum;
    record.value = std::clamp(record.value, record.minimum, record.maximum);
    PlaceTab();
    NotifyIfChanged(old, axis);
}

void SliderAugmentation::SetTabBounds(const Vector2& minimum, const Vector2& maximum)
{
    tabMinimum = minimum;
    tabMaximum = maximum;
    PlaceTab();
}

void SliderAugmentation::OnParentChanged(Control* sender)
{
    SpyOnThisAndParentAugmentation::OnParentChanged(sender);
    PlaceTab();
}

void SliderAugmentation::OnRectangleChanged(Control* sender, const Vector2&, const Vector2&)
{
    OnTrackRectangleChanged(sender);
}

void SliderAugmentation::OnMousePressed(Control* sender, const Vector2& point, int)
{
    OnControlMousePressed(sender, point);
}

void SliderAugmentation::OnMouseMoved(Control* sender, const Vector2& point)
{
    OnTabMouseMoved(sender, point);
}

void SliderAugmentation::OnTrackRectangleChanged(Control* sender)
{
    // Only the track's rectangle counts. PlaceTab sets the tab's own rectangle, so answering the
    // tab's changes would call it again from within itself.
    if (sender && sender == GetTrack())
        PlaceTab();
}

void SliderAugmentation::OnControlMousePressed(Control* sender, const Vector2& point)
{
    Control* tab = GetControl();
    if (!sender)
        return;
    if (sender == tab)
    {
        // Remembers where inside the tab it was grabbed, so a drag keeps that spot under the
        // pointer.
        if (tab->GetPressedButtons() & FirstButton)
            grabPoint = point;
    }
    else if (sender == GetTrack())
    {
        MoveTabTo(point);
    }
}

void SliderAugmentation::OnTabMouseMoved(Control* sender, const Vector2& point)
{
    Control* tab = GetControl();
    if (!sender || sender != tab || !(tab->GetPressedButtons() & FirstButton))
        return;
    // The point is relative to the tab, so adding the tab's position gives track coordinates: a
    // tab at 30, grabbed at 4 with the pointer now at 10, moves to 36.
    MoveTabTo(tab->GetPosition() + point - grabPoint);
}

Control* SliderAugmentation::GetTrack() const
{
    Control* tab = GetControl();
    return tab ? tab->GetParent() : nullptr;
}

void SliderAugmentation::PlaceTab()
{
    for (Axis& record : axes)
        if (record.active)
            record.value = std::clamp(record.value, record.minimum, record.maximum);
    Control* tab = GetControl();
    Control* track = GetTrack();
    if (!tab || !track)
        return;
    Vector2 position = tab->GetPosition();
    for (bool axis : {false, true})
    {
        const Axis& record = axes[axis];
        float& coordinate = Component(position, axis);
        if (record.active)
        {
            // The tab can slide only over the track length it does not cover: track 100, tab 20,
            // maximum 200 and value 50 give 80 / 200 * 50 = 20. Fractions are cut off.
            const double travel = Component(track->GetSize(), axis) - Component(tab->GetSize(), axis);
            coordinate =
                static_cast<float>(std::trunc(travel / (record.maximum - record.minimum) * record.value));
        }
        // The bounds hold for inactive axes too, which otherwise keep their coordinate.
        coordinate = std::clamp(coordinate, Component(tabMinimum, axis), Component(tabMaximum, axis));
    }
    tab->SetRect(Rect(position, tab->GetSize()));
}

void SliderAugmentation::MoveTabTo(const Vector2& topLeft)
{
    Control* tab = GetControl();
    Control* track = GetTrack();
    if (!tab || !track)
        return;
    // Saved for both axes up front, because observers are told only after both values are final
    // and the tab is placed.
    const double oldValues[2] = {axes[0].value, axes[1].value};
    for (bool axis : {false, true})
    {
        Axis& record = axes[axis];
        if (!record.active)
            continue;
        // The inverse of PlaceTab: top-left 20 with travel 80 and maximum 200 gives 50. A point
        // off the track gives a value out of range, which PlaceTab clamps.
        const double travel = Component(track->GetSize(), axis) - Component(tab->GetSize(), axis);
        // A track no longer than its tab has nowhere to slide: the value stays at the start.
        record.value =
            travel > 0.0 ? Component(topLeft, axis) * (record.maximum - record.minimum) / travel : 0.0;
    }
    PlaceTab();
    for (bool axis : {false, true})
        if (axes[axis].active)
            NotifyIfChanged(oldValues[axis], axis);
}

void SliderAugmentation::NotifyIfChanged(double oldValue, bool axis)
{
    const double value = axes[axis].value;
    if (value == oldValue)
        return;
    Notify(&SliderAugmentationObserver::OnSliderValueChanged, this, value, axis);
}

} // namespace VARO
