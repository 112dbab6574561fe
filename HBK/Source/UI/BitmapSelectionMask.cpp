/*
 * Tests a control point by mapping it into a rectangle of a mask bitmap and comparing the value
 * there with a key. SetBitmap has to come before SetKeyPoint, which reads the key through the same
 * mapping that HitTest uses.
 */
#include "UI/BitmapSelectionMask.h"

namespace VARO {

bool BitmapSelectionMask::MapPoint(const Vector2& point, Vector2& bitmapPoint) const
{
    const bool mirrored = rect.IsMirrored();
    // A mirrored rectangle is read leftwards from min x: with min x 30 and max x 10, control x 5
    // maps to bitmap x 25.
    bitmapPoint = Vector2(mirrored ? rect.min.x - point.x : rect.min.x + point.x, rect.min.y + point.y);
    const Rect plain = mirrored ? rect.GetMirrored() : rect;
    return plain.Contains(bitmapPoint);
}

bool BitmapSelectionMask::HitTest(const Vector2& point)
{
    Vector2 bitmapPoint;
    if (!bitmap || !MapPoint(point, bitmapPoint))
        return !matchKey;
    const u32 value = bitmap->Contains(bitmapPoint);
    return (value == keyValue) == matchKey;
}

bool BitmapSelectionMask::SetBitmap(BitmapMask* newBitmap, const Rect* subRect)
{
    if (!newBitmap)
        return false;
    const Rect whole(0.0f, 0.0f, newBitmap->GetWidth(), newBitmap->GetHeight());
    if (subRect)
    {
        const Rect plain = subRect->IsMirrored() ? subRect->GetMirrored() : *subRect;
        if (!whole.Contains(plain))
            return false;
        // Stored as given, still mirrored; the plain form serves only the bounds check.
        rect = *subRect;
    }
    else
    {
        rect = whole;
    }
    bitmap = newBitmap;
    return true;
}

bool BitmapSelectionMask::SetKeyPoint(const Vector2& point, bool match)
{
    Vector2 bitmapPoint;
    if (!bitmap || !MapPoint(point, bitmapPoint))
        return false;
    keyValue = bitmap->Contains(bitmapPoint);
    matchKey = match;
    return true;
}

} // namespace VARO
