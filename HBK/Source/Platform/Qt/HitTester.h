#pragma once

#include "Base/Geometry/Vector2.h"
#include "Base/Object.h"

namespace VARO {

// Decides, for the drawing view, which clicks it takes and whether it may
// give up the keyboard focus; the control manager supplies it.
class HitTester : public virtual Object
{
public:
    // True: the drawing view takes a click at `point`; false: it lets the
    // click through to the native controls behind it.
    virtual bool HitTest(const Vector2& point) = 0;
    virtual bool ResignFocus() = 0;
};

} // namespace VARO
