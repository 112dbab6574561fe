/*
 * Fits a control to its text plus fixed margins, with the text layout of the base class as the
 * only place the text is kept.
 */
#include "UI/FramedTextControl.h"

#include "Render/OpenGLRender/TextLayoutRender.h"

namespace VARO {

FramedTextControl::FramedTextControl(ControlManager* owner) : RenderControl(owner)
{
    SetTransparent(true);
    SetTextAlignment(0, 0);
    SetTextAlignmentOffsets(HorizontalMargin, VerticalMargin);
}

FramedTextControl::~FramedTextControl() = default;

String FramedTextControl::GetText()
{
    RefPointer<TextLayoutRender> layout;
    GetTextLayout(layout, false);
    return layout ? layout->GetText() : String();
}

void FramedTextControl::SetText(const String& text)
{
    RefPointer<TextLayoutRender> layout;
    GetTextLayout(layout, false);
    if (layout && layout->GetText() == text)
        return;
    RenderControl::SetText(text);
    ResizeToFitText(0);
    // Fetched again, since the layout read above may be null or belong to the old text.
    GetTextLayout(layout, false);
    if (!layout)
        return;
    const Vector2 textSize = layout->GetSize();
    // Each margin counts twice: a 40 x 12 text gives a 46 x 16 control.
    SetSize(Vector2(textSize.x + 2.0f * HorizontalMargin, textSize.y + 2.0f * VerticalMargin));
}

} // namespace VARO
