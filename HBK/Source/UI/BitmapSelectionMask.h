#pragma once

#include "Base/Geometry/Rect.h"
#include "Base/Geometry/Vector2.h"
#include "Base/RefPointer.h"
#include "Base/Types.h"
#include "UI/BitmapMask.h"
#include "UI/SelectionMask.h"

namespace VARO {

// Hits where a mask bitmap's value matches (or differs from) a key value. A
// sub-rectangle of the bitmap lies over the control; when its min x exceeds
// its max x it is mirrored left to right, as the control's picture is.
class BitmapSelectionMask : public SelectionMask
{
public:
    BitmapSelectionMask() = default;

    Rect GetRect() const override { return rect; }
    // Negative width for a mirrored rectangle.
    Vector2 GetSize() const { return rect.GetSize(); }
    // Off the mask counts as differing from the key.
    bool HitTest(const Vector2& point) override;

    // Null subRect: the whole bitmap. False, nothing changed, for a
    // sub-rectangle that does not lie inside the bitmap.
    bool SetBitmap(BitmapMask* bitmap, const Rect* subRect);
    // Takes the value under a control point as the key; false, nothing
    // changed, without a bitmap or off the mask.
    bool SetKeyPoint(const Vector2& point, bool matchKey);

    BitmapMask* GetBitmap() const { return bitmap.Get(); }
    u32 GetKeyValue() const { return keyValue; }
    bool GetMatchKey() const { return matchKey; }

private:
    // The bitmap point under a control point; false when it is off the rectangle.
    bool MapPoint(const Vector2& point, Vector2& bitmapPoint) const;

    Rect rect;
    u32 keyValue = 0;
    bool matchKey = false;
    RefPointer<BitmapMask> bitmap;
};

} // namespace VARO
