/*
 * Follows the mouse events of a control manager and runs one tooltip at a time. Entering a control
 * that has a tooltip augmentation makes it current; it then shows at once or when the trigger
 * fires after its delay. The augmentation makes, refreshes and releases the tooltip control, while
 * this class parents, places and drops it. Current and shown are separate states: a tooltip stays
 * current while its delay runs or after its control was dropped, until HideTooltip ends both.
 */
#include "UI/TooltipManager.h"

#include "Base/Preferences.h"
#include "Base/ValueText.h"
#include "UI/Control.h"
#include "UI/ControlManager.h"

namespace VARO {

namespace {

const char* const kShowTooltips = "SHOWTOOLTIPS";
// How far below the mouse a tooltip starts, and how far above it one that
// does not fit below ends.
constexpr float kBelowMouse = 20.0f;
constexpr float kAboveMouse = 6.0f;

// Null when there is no control, no augmentation of that name, or one of another type.
TooltipAugmentation* TooltipOf(Control* control)
{
    RefPointer<ControlAugmentation> found;
    if (!control || !control->GetAugmentation(String("tooltip"), found))
        return nullptr;
    return dynamic_cast<TooltipAugmentation*>(found.Get());
}

} // namespace

TooltipManager::TooltipManager(ControlManager* owner) : ControlManagerAugmentation(String(kName))
{
    ControlManagerAugmentation::Attach(owner);
    if (RefPointer<Preferences> preferences = Preferences::Get())
        PreferencesObserver::Connect(preferences.Get());
}

TooltipManager::~TooltipManager() = default;

void TooltipManager::FinalRelease()
{
    HideTooltip();
    // HideTooltip returns early when nothing is current, so the trigger is stopped here
    // regardless.
    Trigger::Stop();
    PreferencesObserver::Disconnect();
    ControlManagerObserver::Disconnect();
    ControlManagerAugmentation::FinalRelease();
}

TooltipManager* TooltipManager::Find(const Control* control)
{
    ControlManager* owner = control ? control->GetManager() : nullptr;
    return owner ? dynamic_cast<TooltipManager*>(owner->GetAugmentation(String(kName))) : nullptr;
}

void TooltipManager::OnAttached(ControlManager* owner)
{
    ControlManagerObserver::Connect(owner);
}

void TooltipManager::OnDetached(ControlManager*)
{
    HideTooltip();
    ControlManagerObserver::Disconnect();
}

void TooltipManager::OnDisconnected(ControlManager*)
{
    HideTooltip();
}

void TooltipManager::SetCurrent(TooltipAugmentation* newCurrent)
{
    if (current && current != newCurrent)
        current->SetPresenter(nullptr);
    current = newCurrent;
    if (current)
    {
        current->SetPresenter(this);
        UpdateTooltip();
    }
}

void TooltipManager::OnManagerMouseEnter(Control* control, const Vector2&)
{
    // A control without a tooltip changes nothing here; hiding is the leave event's part.
    if (TooltipAugmentation* entered = TooltipOf(control))
        SetCurrent(entered);
}

void TooltipManager::OnManagerMouseLeave(Control*, const Vector2&)
{
    HideTooltip();
}

void TooltipManager::OnManagerMouseMoved(const Vector2&)
{
    // During the delay there is nothing to move; ShowTooltip reads the mouse position when the
    // time comes.
    if (tooltip)
        PositionTooltip();
}

void TooltipManager::OnConnect(Preferences*)
{
    ReadPreference();
}

void TooltipManager::OnPreferenceChanged(const String& key)
{
    if (!key.EqualsNoCase(String(kShowTooltips)))
        return;
    ReadPreference();
    if (!enabled)
        HideTooltip();
}

void TooltipManager::ReadPreference()
{
    Preferences* preferences = PreferencesObserver::GetSubject();
    String value;
    // A preference that is not set leaves the switch alone, whereas one that is set but empty
    // turns tooltips off.
    if (!preferences || !preferences->GetPreference(String(kShowTooltips), value))
        return;
    if (value.IsEmpty())
    {
        enabled = false;
        return;
    }
    // A value that is no boolean leaves the switch as it was.
    bool parsed = enabled;
    if (FromString(parsed, value))
        enabled = parsed;
}

void TooltipManager::UpdateTooltip()
{
    if (!current)
        return;
    // A control already up is refreshed in place, without a new delay. When the augmentation
    // declines, the control goes but the tooltip stays current, so a later update can show it
    // again.
    if (tooltip)
    {
        if (current->UpdateTooltipControl(tooltip.Get(), parts))
            PositionTooltip();
        else
            DropTooltipControl();
        return;
    }
    const u32 delay = current->GetDelay();
    if (delay == 0)
        ShowTooltip();
    else
        Trigger::Start(delay);
}

void TooltipManager::ShowTooltip()
{
    // Ends a delay still running, so that it cannot show the tooltip a second time.
    Trigger::Stop();
    ControlManager* owner = GetManager();
    Control* layer = owner ? owner->GetCursorLayer() : nullptr;
    RefPointer<Control> made;
    // The tests run left to right, so no control is made while tooltips are off or there is no
    // layer to hold it.
    if (enabled && current && layer && current->CreateTooltipControl(made, parts) && made)
    {
        tooltip = made;
        tooltip->SetParent(layer, nullptr);
        // Placed before it becomes visible, so that it does not appear at an old position first.
        PositionTooltip();
        tooltip->SetVisible(true);
        return;
    }
    // A control handed out by a call that reported failure is still taken off its parent.
    if (made && made != tooltip)
        made->SetParent(nullptr, nullptr);
    DropTooltipControl();
}

void TooltipManager::HideTooltip()
{
    if (!current)
        return;
    Trigger::Stop();
    // Must run while current is set, because the control is given back through the current
    // augmentation.
    DropTooltipControl();
    current->SetPresenter(nullptr);
    current = nullptr;
}

void TooltipManager::DropTooltipControl()
{
    // The augmentation gets the control and its parts back before the references to them are
    // cleared.
    if (tooltip && current)
        current->ReleaseTooltipControl(tooltip.Get(), parts);
    if (tooltip)
        tooltip->SetParent(nullptr, nullptr);
    parts.Clear();
    tooltip = nullptr;
}

void TooltipManager::PositionTooltip()
{
    ControlManager* owner = GetManager();
    if (!tooltip || !owner)
        return;
    Vector2 origin;
    Vector2 extent;
    if (Control* bounds = current ? current->GetBoundsControl() : nullptr)
    {
        origin = bounds->GetAbsolutePosition();
        extent = bounds->GetSize();
    }
    else if (Control* mainLayer = owner->GetBackground())
    {
        origin = mainLayer->GetPosition();
        extent = mainLayer->GetSize();
    }
    const Vector2 mouse = owner->GetMousePosition();
    const Vector2 size = tooltip->GetSize();
    const float right = origin.x + extent.x;
    const float bottom = origin.y + extent.y;

    Vector2 place(mouse.x, mouse.y + kBelowMouse);
    // With the mouse at x 950, a width of 200 and a right edge at 1000, the tooltip moves left to
    // 800. The left edge is tested last, so a tooltip wider than the area starts at that edge and
    // runs over on the right.
    if (place.x + size.x > right)
        place.x = right - size.x;
    if (place.x < origin.x)
        place.x = origin.x;
    // Too tall for the area anyway, so its top is kept in view.
    if (extent.y < size.y)
        place.y = origin.y;
    else
    {
        // With the mouse at y 580, a height of 50 and a bottom at 600, the place below would end
        // at 650, so the tooltip goes above, to 580 - 50 - 6 = 524. If that passes the top edge,
        // it is held there.
        if (place.y + size.y > bottom)
            place.y = mouse.y - size.y - kAboveMouse;
        if (place.y < origin.y)
            place.y = origin.y;
    }
    tooltip->SetPosition(place);
}

} // namespace VARO
