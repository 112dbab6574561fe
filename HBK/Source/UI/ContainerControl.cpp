/*
 * Scrolls one content control behind a view area. LayoutScrollBars places view, bars, buttons and
 * corner, then UpdateScrollRanges gives each slider the content's overflow as its maximum and
 * sizes the tab to match. Wheel and button input change a slider's value through Step; the slider
 * reports back through OnSliderValueChanged, and PositionContent moves the content to the negated
 * value. Initialize must run before SetContent, because the content becomes a child of the view
 * that Initialize creates.
 */
#include "UI/ContainerControl.h"

#include "UI/ControlManager.h"

#include <algorithm>
#include <cmath>

namespace VARO {

namespace {

// Visible, enabled and active.
constexpr u32 ShownStyle = 7;
constexpr u32 MouseInputFlag = 1;

// A part that was not handed over counts as zero wide, so the layout formulas need no separate
// case for missing bars or buttons.
float Width(const RefPointer<Control>& control)
{
    return control ? control->GetSize().x : 0.0f;
}

float Height(const RefPointer<Control>& control)
{
    return control ? control->GetSize().y : 0.0f;
}

void ShowEnableActivate(Control* control)
{
    control->SetVisible(true);
    control->SetEnable(true);
    control->SetActive(true);
}

void Place(const RefPointer<Control>& control, float x, float y, float width, float height)
{
    // Lengths are clamped to zero because the layout subtracts buttons and margins, which can
    // exceed a small container.
    if (control)
        control->SetRect(Rect(Vector2(x, y), std::max(width, 0.0f), std::max(height, 0.0f)));
}

void Move(const RefPointer<Control>& control, float x, float y)
{
    if (control)
        control->SetPosition(Vector2(x, y));
}

// The tab takes the same share of the available track as the container takes of the content. With
// 168 available, a container of 200 and content of 800 it is 168 * 200 / 800 = 42. Content of 5000
// gives 6, which is raised to the minimum of 15; a content length near zero skips the division and
// also gives 15.
float TabLength(float available, float containerLength, float contentLength)
{
    const float length =
        std::abs(contentLength) >= 1e-5f ? std::floor(available * containerLength / contentLength) : 0.0f;
    return std::max(length, ContainerControl::MinimumTabLength);
}

} // namespace

ContainerControl::ContainerControl(ControlManager* owner) : BufferedAbleRenderControl(owner) {}

ContainerControl::~ContainerControl() = default;

void ContainerControl::FinalRelease()
{
    // Observation ends before the base release, so that events raised while the tree is taken
    // apart no longer come back here through the observer interfaces.
    ControlManagerObserver::Disconnect();
    for (ScrollBar* record : {&horizontal, &vertical})
        if (record->slider)
            SliderAugmentationObserver::Disconnect(record->slider.Get());
    // The subject list is read afresh on each pass, as every Disconnect is expected to shorten it.
    while (!ControlObserver::GetSubjects().IsEmpty())
        ControlObserver::Disconnect(ControlObserver::GetSubjects().GetLast());
    BufferedAbleRenderControl::FinalRelease();
}

bool ContainerControl::Initialize()
{
    ShowEnableActivate(this);
    view = Make<Control>(GetManager());
    // The view starts at the full container size; LayoutScrollBars later takes margins and bars
    // off it.
    view->Create(this, nullptr, ShownStyle, Rect(Vector2(0.0f, 0.0f), GetSize()), MouseInputFlag, true);
    ControlObserver::Connect(view.Get());
    ControlManagerObserver::Connect(GetManager());
    return true;
}

// The new content starts unscrolled: its position and both sliders go to zero before the ranges
// are computed, since the range updates read the scroll value back from the content's position. It
// is observed because a later change of its size or scale must update the ranges.
void ContainerControl::SetContent(Control* newContent)
{
    if (!newContent)
        return;
    if (content)
        content->SetVisible(false);
    content = newContent;
    content->SetParent(view.Get(), nullptr);
    ShowEnableActivate(content.Get());
    content->SetPosition(Vector2(0.0f, 0.0f));
    ControlObserver::Connect(content.Get());
    for (ScrollBar* record : {&horizontal, &vertical})
        if (record->slider)
            record->slider->SetValue(0.0, record->slider->IsVertical());
    UpdateScrollRanges();
}

// The bar and the slider are made on the first call for a direction and kept afterwards, so a
// later call swaps the tab but leaves the first thickness in place. Tab and slider are set in the
// same call, and the range updates rely on it: they use the tab without a check wherever a slider
// exists.
void ContainerControl::SetScrollBarTab(Control* tab, float thickness, bool isVertical)
{
    if (!tab)
        return;
    ScrollBar& record = Bar(isVertical);
    if (!record.bar)
    {
        record.bar = Make<Control>(GetManager());
        // The length along the scrolling direction stays zero until LayoutScrollBars stretches the
        // bar between the buttons.
        const Vector2 barSize = isVertical ? Vector2(thickness, 0.0f) : Vector2(0.0f, thickness);
        record.bar->Create(this, nullptr, ShownStyle, Rect(Vector2(0.0f, 0.0f), barSize), MouseInputFlag,
                           true);
    }
    record.tab = tab;
    tab->SetParent(record.bar.Get(), nullptr);
    ShowEnableActivate(tab);
    tab->SetPosition(isVertical ? Vector2(2.0f, 0.0f) : Vector2(0.0f, 2.0f));
    if (!record.slider)
    {
        record.slider = Make<SliderAugmentation>();
        record.slider->SetVertical(isVertical);
        SliderAugmentationObserver::Connect(record.slider.Get());
    }
    record.slider->Attach(tab, String("tab"));
    LayoutScrollBars();
}

void ContainerControl::SetScrollButtons(Control* startButton, Control* endButton, bool isVertical)
{
    // Buttons come as a pair; with one of them null nothing is changed.
    if (!startButton || !endButton)
        return;
    ScrollBar& record = Bar(isVertical);
    record.startButton = startButton;
    record.endButton = endButton;
    for (Control* button : {startButton, endButton})
    {
        button->SetParent(this, nullptr);
        // Observing the button is what brings its clicks to OnScrollButtonClicked.
        ControlObserver::Connect(button);
        ShowEnableActivate(button);
    }
    LayoutScrollBars();
}

// The corner's size is not its own: the layout takes it from the width of the vertical end button
// and the height of the horizontal one, so without those buttons it shrinks to nothing.
void ContainerControl::SetCorner(Control* newCorner)
{
    if (!newCorner)
        return;
    corner = newCorner;
    corner->SetParent(this, nullptr);
    ShowEnableActivate(corner.Get());
    LayoutScrollBars();
}

void ContainerControl::SetMargins(float left, float top, float right, float bottom)
{
    margins[0] = left;
    margins[1] = top;
    margins[2] = right;
    margins[3] = bottom;
    LayoutScrollBars();
}

void ContainerControl::SetScrollBarEnabled(unsigned axis, bool enabled)
{
    // Index 0 is the horizontal direction and 1 the vertical one, as PositionContent reads them.
    // The wheel handler counts its axes the other way round.
    scrollBarEnabled[axis == 0 ? 0 : 1] = enabled;
    LayoutScrollBars();
}

// Example with a 300 x 200 container, no margins, bars 16 thick and four 16 x 16 buttons: the view
// is 284 x 184. The vertical bar starts at (284, 16) and is 200 - 16 - 16 - 16 = 152 long, with
// its end button at (284, 168). The horizontal bar starts at (16, 184) and is 252 long, with its
// end button at (268, 184). The corner fills the square at (284, 184).
void ContainerControl::LayoutScrollBars()
{
    const float width = GetSize().x;
    const float height = GetSize().y;
    const ScrollBar& h = horizontal;
    const ScrollBar& v = vertical;
    Place(view, margins[0], margins[1], width - margins[0] - margins[2] - Width(v.bar),
          height - margins[1] - margins[3] - Height(h.bar));
    Place(v.bar, width - Width(v.bar), Height(v.startButton), Width(v.bar),
          height - Height(v.startButton) - Height(v.endButton) - Height(h.endButton));
    Move(v.startButton, width - Width(v.startButton), 0.0f);
    Move(v.endButton, width - Width(v.endButton), height - Height(v.endButton) - Height(h.endButton));
    Place(h.bar, Width(h.startButton), height - Height(h.bar),
          width - Width(h.startButton) - Width(h.endButton) - Width(v.endButton), Height(h.bar));
    Move(h.startButton, 0.0f, height - Height(h.startButton));
    Move(h.endButton, width - Width(h.endButton) - Width(v.endButton), height - Height(h.endButton));
    Place(corner, width - Width(v.endButton), height - Height(h.endButton), Width(v.endButton),
          Height(h.endButton));
    // Called here because the observer handlers react to the content alone, so a resized view
    // would not update the ranges by itself.
    UpdateScrollRanges();
}

void ContainerControl::UpdateScrollRanges()
{
    if (!content || !view)
        return;
    // The content's scale counts, since the view shows the scaled picture: 400 units at scale 2
    // need 800.
    const Vector2 extent(content->GetSize().x * content->GetScale().x,
                         content->GetSize().y * content->GetScale().y);
    const Vector2 viewSize = view->GetSize();
    if (vertical.slider)
        UpdateVerticalRange(extent, viewSize);
    if (horizontal.slider)
        UpdateHorizontalRange(extent, viewSize);
}

// The maximum is the part of the content that does not fit: 500 high in a view of 184 gives 316.
// The value is taken from the content's position, so a resize keeps the scroll offset. Content
// that fits gets value zero and a hidden tab, while the bar itself stays visible.
void ContainerControl::UpdateVerticalRange(const Vector2& extent, const Vector2& viewSize)
{
    SliderAugmentation& slider = *vertical.slider;
    const bool axis = slider.IsVertical();
    const float overflow = extent.y - viewSize.y;
    if (overflow <= 0.0f)
    {
        slider.SetMaximum(FittingMaximum, axis);
        slider.SetValue(0.0, axis);
        vertical.tab->SetVisible(false);
    }
    else
    {
        slider.SetMaximum(overflow, axis);
        slider.SetValue(-content->GetPosition().y, axis);
        vertical.tab->SetVisible(true);
    }
    const float height = GetSize().y;
    const float available =
        height - Height(vertical.endButton) - Height(vertical.startButton) - Height(horizontal.bar);
    vertical.tab->SetSize(Vector2(vertical.tab->GetSize().x, TabLength(available, height, extent.y)));
}

// Same steps as for the vertical direction, but here the tab's width follows the content and its
// height is kept.
void ContainerControl::UpdateHorizontalRange(const Vector2& extent, const Vector2& viewSize)
{
    SliderAugmentation& slider = *horizontal.slider;
    const bool axis = slider.IsVertical();
    const float overflow = extent.x - viewSize.x;
    if (overflow <= 0.0f)
    {
        slider.SetMaximum(FittingMaximum, axis);
        slider.SetValue(0.0, axis);
        horizontal.tab->SetVisible(false);
    }
    else
    {
        slider.SetMaximum(overflow, axis);
        slider.SetValue(-content->GetPosition().x, axis);
        horizontal.tab->SetVisible(true);
    }
    const float width = GetSize().x;
    const float available =
        width - Width(horizontal.startButton) - Width(horizontal.endButton) - Width(vertical.bar);
    horizontal.tab->SetSize(Vector2(TabLength(available, width, extent.x), horizontal.tab->GetSize().y));
}

// A direction without a slider keeps its coordinate. With a slider the content goes to the negated
// value, rounded down to a whole unit: 37.4 becomes -38. If the direction is switched off and the
// content fits, it is set against the far edge instead: 150 high in a container of 200 lands at y
// = 50.
void ContainerControl::PositionContent()
{
    if (!content)
        return;
    Vector2 target = content->GetPosition();
    if (vertical.slider)
    {
        const float room = GetSize().y - content->GetSize().y;
        target.y = !scrollBarEnabled[1] && room >= 0.0f
                       ? room
                       : std::floor(static_cast<float>(-vertical.slider->GetValue(true)));
    }
    if (horizontal.slider)
    {
        const float room = GetSize().x - content->GetSize().x;
        target.x = !scrollBarEnabled[0] && room >= 0.0f
                       ? room
                       : std::floor(static_cast<float>(-horizontal.slider->GetValue(false)));
    }
    // Moving the content raises its rectangle event, which updates the ranges and writes the
    // position back to the sliders. The circle ends once the position repeats, because SetPosition
    // does nothing for an unchanged one.
    content->SetPosition(target);
}

void ContainerControl::OnRectangleChanged(const Vector2& oldPosition, const Vector2& oldSize)
{
    // Lays out again, which also updates the ranges.
    LayoutScrollBars();
    // The far-edge placement depends on the container's size, so it must be redone after a resize.
    if (!scrollBarEnabled[0] || !scrollBarEnabled[1])
        PositionContent();
    BufferedAbleRenderControl::OnRectangleChanged(oldPosition, oldSize);
}

void ContainerControl::OnRectangleChanged(Control* sender, const Vector2&, const Vector2&)
{
    OnContentRectangleChanged(sender);
}

void ContainerControl::OnScaleChanged(Control* sender, const Vector2&)
{
    OnContentScaleChanged(sender);
}

void ContainerControl::OnContentRectangleChanged(Control* sender)
{
    // Other observed controls, such as the view and the buttons, report here too and are filtered
    // out.
    if (sender && sender == content.Get())
        UpdateScrollRanges();
}

void ContainerControl::OnContentScaleChanged(Control* sender)
{
    if (sender && sender == content.Get())
        UpdateScrollRanges();
}

void ContainerControl::OnMouseWheel(Control* sender, int axis, float delta)
{
    OnControlMouseWheel(sender, static_cast<unsigned>(axis), delta);
}

void ContainerControl::OnControlMouseWheel(Control* sender, unsigned axis, float delta)
{
    // Several controls are observed at once; the check lets a wheel event scroll only when it
    // comes from the control the mouse is on.
    if (!sender || sender != GetManager()->GetMouseControl())
        return;
    // A positive delta lowers the value and so scrolls back: 1 gives -40 vertically, -2 gives +80.
    // Axes other than 0 and 1 do nothing.
    if (axis == 0)
        Step(vertical.slider.Get(), delta * -WheelStepVertical);
    else if (axis == 1)
        Step(horizontal.slider.Get(), delta * -WheelStepHorizontal);
}

void ContainerControl::OnMouseClicked(Control* sender, const Vector2&, int)
{
    OnScrollButtonClicked(sender);
}

// The mouse button is not looked at, so any reported click steps by 32.
void ContainerControl::OnScrollButtonClicked(Control* sender)
{
    if (!sender)
        return;
    if (sender == vertical.startButton.Get())
        Step(vertical.slider.Get(), -ButtonStep);
    else if (sender == vertical.endButton.Get())
        Step(vertical.slider.Get(), ButtonStep);
    else if (sender == horizontal.startButton.Get())
        Step(horizontal.slider.Get(), -ButtonStep);
    else if (sender == horizontal.endButton.Get())
        Step(horizontal.slider.Get(), ButtonStep);
}

// Changes the slider alone; the content follows through OnSliderValueChanged. The slider is null
// when buttons were given without a tab.
void ContainerControl::Step(SliderAugmentation* slider, double delta)
{
    if (!slider)
        return;
    const bool axis = slider->IsVertical();
    slider->SetValue(slider->GetValue(axis) + delta, axis);
}

void ContainerControl::OnSliderValueChanged(SliderAugmentation* sender, double, bool)
{
    // The reported value is not needed, as PositionContent reads both sliders again.
    if (sender && (sender == vertical.slider.Get() || sender == horizontal.slider.Get()))
        PositionContent();
}

// Observation follows the mouse, so that wheel events over controls nested in the content also
// reach the container. The content is left out of both steps because its size and scale must be
// watched wherever the mouse is. A scroll button is disconnected when the mouse leaves it and
// connected again when the mouse returns.
void ContainerControl::OnManagerMouseOverChanged(Control* previous, Control* current)
{
    if (previous && previous != content.Get())
        ControlObserver::Disconnect(previous);
    if (current && current != content.Get() && IsInsideContainer(current))
        ControlObserver::Connect(current);
}

bool ContainerControl::IsInsideContainer(Control* control) const
{
    // The walk starts at the control itself, so the container counts as inside; null gives false.
    for (const Control* walk = control; walk; walk = walk->GetParent())
        if (walk == this)
            return true;
    return false;
}

} // namespace VARO
