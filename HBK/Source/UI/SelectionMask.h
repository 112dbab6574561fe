#pragma once

#include "Base/Geometry/Rect.h"
#include "Base/Geometry/Vector2.h"
#include "Base/Object.h"

namespace VARO {

// A counted hit-test shape of a control; it replaces the control's hittable bit.
class SelectionMask : public virtual Object
{
public:
    virtual Rect GetRect() const = 0;
    // The point is in the owning control's coordinates.
    virtual bool HitTest(const Vector2& point) = 0;
};

} // namespace VARO
