#pragma once

#include "Base/RefPointer.h"
#include "UI/BufferedAbleRenderControl.h"
#include "UI/ControlManagerObserver.h"
#include "UI/ControlObserver.h"
#include "UI/SliderAugmentation.h"
#include "UI/SliderAugmentationObserver.h"

namespace VARO {

// Shows one content control, larger than itself, through a view area and
// scrolls it with up to two scroll bars. Each bar is a track holding a tab that
// a slider augmentation drives, optionally flanked by two step buttons. The
// container creates no pictures: its owner hands it the parts.
class ContainerControl : public BufferedAbleRenderControl,
                         public ControlObserver,
                         public SliderAugmentationObserver,
                         public ControlManagerObserver
{
public:
    static constexpr float WheelStepVertical = 40.0f;
    static constexpr float WheelStepHorizontal = 10.0f;
    static constexpr double ButtonStep = 32.0;
    static constexpr float MinimumTabLength = 15.0f;
    // The range of content that fits, kept usable for the step buttons.
    static constexpr double FittingMaximum = 10.0;

    explicit ContainerControl(ControlManager* owner);
    ~ContainerControl() override;

    void FinalRelease() override;

    // Once, after construction and before anything else.
    virtual bool Initialize();

    // Null is ignored. The previous content stays a hidden child of the view area.
    void SetContent(Control* newContent);
    void SetScrollBarTab(Control* tab, float thickness, bool isVertical);
    void SetScrollButtons(Control* startButton, Control* endButton, bool isVertical);
    void SetCorner(Control* newCorner);
    void SetMargins(float left, float top, float right, float bottom);
    // Axis 0 or 1 (any other value means 1); only selects how content that fits is placed.
    void SetScrollBarEnabled(unsigned axis, bool enabled);

    virtual void UpdateScrollRanges();
    void LayoutScrollBars();
    void PositionContent();

    Control* GetContent() const { return content.Get(); }
    Control* GetView() const { return view.Get(); }
    Control* GetCorner() const { return corner.Get(); }
    Control* GetBar(bool isVertical) const { return Bar(isVertical).bar.Get(); }
    Control* GetTab(bool isVertical) const { return Bar(isVertical).tab.Get(); }
    Control* GetStartButton(bool isVertical) const { return Bar(isVertical).startButton.Get(); }
    Control* GetEndButton(bool isVertical) const { return Bar(isVertical).endButton.Get(); }
    SliderAugmentation* GetSlider(bool isVertical) const { return Bar(isVertical).slider.Get(); }

    void OnRectangleChanged(const Vector2& oldPosition, const Vector2& oldSize) override;
    void OnRectangleChanged(Control* sender, const Vector2& oldPosition, const Vector2& oldSize) override;
    void OnScaleChanged(Control* sender, const Vector2& oldScale) override;
    void OnMouseWheel(Control* sender, int axis, float delta) override;
    void OnMouseClicked(Control* sender, const Vector2& point, int button) override;
    void OnSliderValueChanged(SliderAugmentation* sender, double value, bool axis) override;
    void OnManagerMouseOverChanged(Control* previous, Control* current) override;
    using BufferedAbleRenderControl::OnMouseClicked;
    using BufferedAbleRenderControl::OnMouseWheel;
    using BufferedAbleRenderControl::OnRectangleChanged;
    using BufferedAbleRenderControl::OnScaleChanged;

    virtual void OnContentRectangleChanged(Control* sender);
    virtual void OnContentScaleChanged(Control* sender);
    // Axis 0 is vertical, 1 horizontal.
    virtual void OnControlMouseWheel(Control* sender, unsigned axis, float delta);
    virtual void OnScrollButtonClicked(Control* sender);

private:
    struct ScrollBar
    {
        RefPointer<Control> bar;
        RefPointer<Control> tab;
        RefPointer<Control> startButton;
        RefPointer<Control> endButton;
        RefPointer<SliderAugmentation> slider;
    };

    ScrollBar& Bar(bool isVertical) { return isVertical ? vertical : horizontal; }
    const ScrollBar& Bar(bool isVertical) const { return isVertical ? vertical : horizontal; }
    void UpdateVerticalRange(const Vector2& extent, const Vector2& viewSize);
    void UpdateHorizontalRange(const Vector2& extent, const Vector2& viewSize);
    void Step(SliderAugmentation* slider, double delta);
    bool IsInsideContainer(Control* control) const;

    RefPointer<Control> content;
    RefPointer<Control> view;
    RefPointer<Control> corner;
    ScrollBar horizontal;
    ScrollBar vertical;
    float margins[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    bool scrollBarEnabled[2] = {true, true};
};

} // namespace VARO
