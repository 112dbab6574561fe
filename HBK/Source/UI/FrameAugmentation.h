#pragma once

#include "UI/ControlAugmentationControlObserver.h"

namespace VARO {

// Makes its control's parent a frame of fixed margins around the control:
// the control sits at (left, top) in the parent, and the parent is sized to
// the control plus the margins whenever the control moves, resizes, rescales
// or changes parent.
class FrameAugmentation : public ControlAugmentationControlObserver
{
public:
    FrameAugmentation();
    ~FrameAugmentation() override;

    // False, nothing changed, when the control carries another augmentation of the name.
    bool Attach(Control* target, const String& newName);
    void SetFrame(float left, float top, float right, float bottom);
    float GetFrameLeft() const { return left; }
    float GetFrameTop() const { return top; }
    float GetFrameRight() const { return right; }
    float GetFrameBottom() const { return bottom; }

    void OnParentChanged(Control* sender) override;
    void OnRectangleChanged(Control* sender, const Vector2& oldPosition, const Vector2& oldSize) override;
    void OnScaleChanged(Control* sender, const Vector2& oldScale) override;

private:
    void UpdateFrame();

    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;
};

} // namespace VARO
