#pragma once

#include "UI/RenderControl.h"

namespace VARO {

// A render control that draws its text inside its frame image and grows and
// shrinks with its text: 3 pixels of margin left and right, 2 above and below.
// Tooltips and count labels are framed text controls.
class FramedTextControl : public RenderControl
{
public:
    static constexpr float HorizontalMargin = 3.0f;
    static constexpr float VerticalMargin = 2.0f;

    explicit FramedTextControl(ControlManager* owner);
    ~FramedTextControl() override;

    // A new text resizes the control around it; the same text changes nothing.
    void SetText(const String& text) override;
    String GetText();
};

} // namespace VARO
