/*
 * Keeps a control's parent sized as a border around it. Attaching, changing the margins and the
 * three observer callbacks all lead to UpdateFrame, which places the control first and then sizes
 * the parent from the control's scaled size.
 */
#include "UI/FrameAugmentation.h"

namespace VARO {

FrameAugmentation::FrameAugmentation() : ControlAugmentationControlObserver(String()) {}

FrameAugmentation::~FrameAugmentation() = default;

bool FrameAugmentation::Attach(Control* target, const String& newName)
{
    if (!ControlAugmentationControlObserver::Attach(target, newName))
        return false;
    UpdateFrame();
    return true;
}

void FrameAugmentation::SetFrame(float newLeft, float newTop, float newRight, float newBottom)
{
    left = newLeft;
    top = newTop;
    right = newRight;
    bottom = newBottom;
    UpdateFrame();
}

void FrameAugmentation::UpdateFrame()
{
    Control* framed = GetControl();
    if (!framed)
        return;
    // Placing the control again at the same point reports nothing, so this does not recurse.
    framed->SetPosition(Vector2(left, top));
    // A control without a parent is still placed; the parent gets its size once OnParentChanged
    // runs.
    if (Control* frame = framed->GetParent())
    {
        const Vector2& size = framed->GetSize();
        const Vector2& scale = framed->GetScale();
        // Only the control's size is scaled, not the margins: 100 x 20 at scale 2 with margins of
        // 5 gives 210 x 50.
        frame->SetSize(Vector2(size.x * scale.x + left + right, size.y * scale.y + top + bottom));
    }
}

void FrameAugmentation::OnParentChanged(Control* sender)
{
    if (sender == GetControl())
        UpdateFrame();
}

void FrameAugmentation::OnRectangleChanged(Control* sender, const Vector2&, const Vector2&)
{
    if (sender == GetControl())
        UpdateFrame();
}

void FrameAugmentation::OnScaleChanged(Control* sender, const Vector2&)
{
    if (sender == GetControl())
        UpdateFrame();
}

} // namespace VARO
