#pragma once

#include "UI/SelectionMask.h"

namespace VARO {

// A hit-test mask that takes every point of its control, whatever the
// control's alpha or image.
class NonTransparentSelectionMask : public SelectionMask
{
public:
    Rect GetRect() const override { return Rect(); }
    bool HitTest(const Vector2& /*point*/) override { return true; }
};

} // namespace VARO
