/*
 * Keeps a list of child controls and recomputes all their positions whenever something that
 * affects them changes. Setters and list edits call Layout directly, while the observer callbacks
 * pass through the virtual OnControl hooks to LayOutAfterChildChange. Layout first measures the
 * shown children if the control sizes itself, then places them one after another. Its own moves
 * can raise the same callbacks, so `inLayout` marks them to be ignored.
 */
#include "UI/ArrayLayoutControl.h"

#include "Base/ValueText.h"
#include "UI/LayoutRounding.h"

#include <algorithm>

namespace VARO {

ArrayLayoutControl::ArrayLayoutControl(ControlManager* owner) : Control(owner) {}

ArrayLayoutControl::~ArrayLayoutControl() = default;

void ArrayLayoutControl::FinalRelease()
{
    // The loop ends because each Disconnect is expected to take its control off the subject list.
    // It runs before the base class release, while this observer is still intact.
    while (!GetSubjects().IsEmpty())
        ControlObserver::Disconnect(GetSubjects().GetLast());
    Control::FinalRelease();
}

void ArrayLayoutControl::SetColumnMode(bool value)
{
    if (value == columnMode)
        return;
    columnMode = value;
    Layout();
}

void ArrayLayoutControl::SetAutoSizeMode(u32 mode)
{
    if (mode == autoSizeMode)
        return;
    autoSizeMode = mode;
    Layout();
}

void ArrayLayoutControl::SetReverseMode(bool value)
{
    if (value == reverseMode)
        return;
    reverseMode = value;
    Layout();
}

void ArrayLayoutControl::SetSpacing(float value)
{
    // The rounded value is compared, so a change that rounds to the current spacing causes no
    // layout.
    const float rounded = RoundLayoutDistance(value);
    if (rounded == spacing)
        return;
    spacing = rounded;
    Layout();
}

void ArrayLayoutControl::SetLeadingMargin(float value)
{
    const float rounded = RoundLayoutDistance(value);
    if (rounded == leadingMargin)
        return;
    leadingMargin = rounded;
    Layout();
}

void ArrayLayoutControl::SetTrailingMargin(float value)
{
    const float rounded = RoundLayoutDistance(value);
    if (rounded == trailingMargin)
        return;
    trailingMargin = rounded;
    // Only a control that sizes itself counts the trailing margin.
    if (autoSizeMode != AutoSizeOff)
        Layout();
}

void ArrayLayoutControl::AddControl(Control* control)
{
    InsertControl(control, controls.GetSize());
}

void ArrayLayoutControl::InsertControl(Control* control, u32 index)
{
    if (!control)
        return;
    // The parent is set before the control is listed, so LayOutAfterChildChange ignores what this
    // raises for a new child; one Layout follows at the end.
    control->SetParent(this, nullptr);
    controls.Insert(std::min(index, controls.GetSize()), RefPointer<Control>(control));
    ControlObserver::Connect(control);
    Layout();
}

void ArrayLayoutControl::StopWatching(Control* control)
{
    ControlObserver::Disconnect(control);
    // A child that has meanwhile moved to another parent keeps that parent.
    if (control->GetParent() == this)
        control->SetParent(nullptr, nullptr);
}

void ArrayLayoutControl::RemoveControl(Control* control)
{
    const u32 index = controls.Find(RefPointer<Control>(control));
    if (index == Controls::npos)
        return;
    // Erase may drop the last reference, so the child is detached while the list still holds it.
    StopWatching(control);
    controls.Erase(index);
    Layout();
}

void ArrayLayoutControl::RemoveControls()
{
    for (const RefPointer<Control>& control : controls)
        StopWatching(control.Get());
    controls.Clear();
    Layout();
}

bool ArrayLayoutControl::ParseAutoSizeMode(u32& mode, const String& text, u32& pos)
{
    // The position of a token is its AutoSizeMode value, so the order has to follow the enum.
    static const char* const tokens[] = {"off", "single", "both"};
    for (u32 index = 0; index < 3; ++index)
    {
        if (MatchToken(String(tokens[index]), text, pos, ','))
        {
            mode = index;
            return true;
        }
    }
    mode = AutoSizeSingle;
    return false;
}

// Scale counts: a child 40 wide at scale 0.5 takes up 20.
float ArrayLayoutControl::Extent(const Control& control, int axis)
{
    const float extent =
        axis == 0 ? control.GetSize().x * control.GetScale().x : control.GetSize().y * control.GetScale().y;
    return RoundLayoutDistance(extent);
}

void ArrayLayoutControl::Layout()
{
    inLayout = true;
    // Column mode runs along x, so the children stand side by side; otherwise they are stacked
    // along y.
    const int mainAxis = columnMode ? 0 : 1;
    const int crossAxis = 1 - mainAxis;
    float extent[2] = {GetSize().x, GetSize().y};
    if (autoSizeMode != AutoSizeOff)
    {
        // With margins of 5 and 5, spacing 2 and shown children of 10 and 20, the extent is 10 +
        // 30 + (2 - 1) * 2 = 42.
        extent[mainAxis] = leadingMargin + trailingMargin;
        if (autoSizeMode == AutoSizeBoth)
            extent[crossAxis] = 0.0f;
        u32 shown = 0;
        for (const RefPointer<Control>& control : controls)
        {
            if (!control->IsEffectivelyVisible())
                continue;
            ++shown;
            extent[mainAxis] += Extent(*control, mainAxis);
            if (autoSizeMode == AutoSizeBoth)
                extent[crossAxis] = std::max(extent[crossAxis], Extent(*control, crossAxis));
        }
        // With no shown child this takes one spacing off the margins.
        extent[mainAxis] += (static_cast<float>(shown) - 1.0f) * spacing;
        SetSize(Vector2(extent[0], extent[1]));
    }

    float place[2] = {0.0f, 0.0f};
    // Reverse mode measures the leading margin from the far edge. The added spacing cancels the
    // one in the first step: with the extent 42 from above, the start is 42 - 5 + 2 = 39, the
    // first child goes to 39 - 12 = 27 and ends at 37, and the second goes to 27 - 22 = 5.
    place[mainAxis] = reverseMode ? extent[mainAxis] - leadingMargin + spacing : leadingMargin;
    for (const RefPointer<Control>& control : controls)
    {
        // A hidden child keeps its old position and takes neither room nor spacing.
        if (!control->IsEffectivelyVisible())
            continue;
        const float step = Extent(*control, mainAxis) + spacing;
        if (reverseMode)
            place[mainAxis] -= step;
        control->SetPosition(Vector2(place[0], place[1]));
        if (!reverseMode)
            place[mainAxis] += step;
    }
    inLayout = false;
}

// Ignores changes made by a running Layout, which would otherwise start it again from within, and
// senders that are not listed children.
void ArrayLayoutControl::LayOutAfterChildChange(Control* sender)
{
    if (inLayout || !controls.Contains(RefPointer<Control>(sender)))
        return;
    Layout();
}

void ArrayLayoutControl::OnControlRectangleChanged(Control* sender)
{
    LayOutAfterChildChange(sender);
}

void ArrayLayoutControl::OnControlScaleChanged(Control* sender)
{
    LayOutAfterChildChange(sender);
}

void ArrayLayoutControl::OnControlShown(Control* sender)
{
    LayOutAfterChildChange(sender);
}

void ArrayLayoutControl::OnControlHidden(Control* sender)
{
    LayOutAfterChildChange(sender);
}

// The observer callbacks drop the old geometry, since Layout works from current values alone, and
// go through the virtual hooks so that a subclass can override the reaction.
void ArrayLayoutControl::OnRectangleChanged(Control* control, const Vector2&, const Vector2&)
{
    OnControlRectangleChanged(control);
}

void ArrayLayoutControl::OnScaleChanged(Control* control, const Vector2&)
{
    OnControlScaleChanged(control);
}

void ArrayLayoutControl::OnShown(Control* control)
{
    OnControlShown(control);
}

void ArrayLayoutControl::OnHidden(Control* control)
{
    OnControlHidden(control);
}

} // namespace VARO
