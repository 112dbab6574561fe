/*
 * Builds a two-position button by remapping the button states between two halves of one
 * description list. OnCreate guarantees that the upper half exists, SetToggled switches the
 * mapping and notifies, and a primary click goes through SetToggled as well.
 */
#include "UI/ToggleControl.h"

namespace VARO {

namespace {

constexpr int PrimaryButtonToggleControl = 0;
constexpr u32 ToggledCursorShapes[ButtonControl::StateCount] = {1, 2, 3, 1};

} // namespace

ToggleControl::ToggleControl(ControlManager* owner) : ButtonControl(owner) {}

ToggleControl::~ToggleControl() = default;

void ToggleControl::FinalRelease()
{
    NotifierT<ToggleControl, ToggleControlObserver>::DetachAllObservers();
    ButtonControl::FinalRelease();
}

bool ToggleControl::OnCreate()
{
    BasicArray<StateDescription> descriptions;
    GetStateDescriptions(descriptions);
    // Missing entries are filled with defaults and a longer list is kept. The loop below writes to
    // the upper half without a check, so those entries must exist by then.
    if (descriptions.GetSize() < ToggleDescriptionCount)
    {
        descriptions.Resize(ToggleDescriptionCount, StateDescription());
        SetStateDescriptions(descriptions);
    }
    if (!ButtonControl::OnCreate())
        return false;
    for (u32 stateIndex = 0; stateIndex < StateCount; ++stateIndex)
        GetStateDescription(static_cast<int>(StateCount + stateIndex))->cursorShape =
            ToggledCursorShapes[stateIndex];
    return true;
}

void ToggleControl::SetToggled(bool on)
{
    if (on == toggled)
        return;
    // Position and mapping both change before the notification, so observers see the new state.
    // With four states, state 2 uses description 2 while off and 6 while on.
    toggled = on;
    for (u32 stateIndex = 0; stateIndex < StateCount; ++stateIndex)
        SetStateDescriptionIndex(static_cast<int>(stateIndex),
                                 static_cast<int>(on ? stateIndex + StateCount : stateIndex));
    if (on)
        NotifyToggledOn();
    else
        NotifyToggledOff();
}

void ToggleControl::OnMouseClicked(const Vector2& point, int button)
{
    // The lock stops only the way from on to off. The base class gets the click in either case.
    if (button == PrimaryButtonToggleControl && !(toggled && !allowUntoggle))
        SetToggled(!toggled);
    ButtonControl::OnMouseClicked(point, button);
}

void ToggleControl::NotifyToggledOn()
{
    NotifierT<ToggleControl, ToggleControlObserver>::Notify(&ToggleControlObserver::OnToggledOn, this);
}

void ToggleControl::NotifyToggledOff()
{
    NotifierT<ToggleControl, ToggleControlObserver>::Notify(&ToggleControlObserver::OnToggledOff, this);
}

} // namespace VARO
