#pragma once

#include "Base/Geometry/Vector2.h"
#include "Base/Key.h"
#include "Base/Object.h"
#include "Base/Types.h"

namespace VARO {

// Mouse and keyboard input. Positions are in points of the window's content
// area, origin top-left, y downwards. `alternate` is 1 for the secondary
// button (the right button, or the primary one with Control held). A double
// click's second press arrives as OnMouseDoubleClick instead of OnMouseDown.
class HumanInput : public virtual Object
{
public:
    virtual void OnMouseMove(const Vector2& /*position*/) {}
    virtual void OnMouseDown(const Vector2& /*position*/, u32 /*alternate*/) {}
    virtual void OnMouseUp(const Vector2& /*position*/, u32 /*alternate*/) {}
    virtual void OnMouseDoubleClick(const Vector2& /*position*/, u32 /*alternate*/) {}
    // Axis 0 is vertical, 1 horizontal; the delta is the native amount.
    virtual void OnMouseWheel(u32 /*axis*/, float /*delta*/) {}
    virtual void OnKeyDown(Key /*key*/, u32 /*modifiers*/, bool /*repeat*/) {}
    virtual void OnKeyUp(Key /*key*/, u32 /*modifiers*/) {}
    // One UTF-16 code unit.
    virtual void OnCharacter(u16 /*character*/, u32 /*modifiers*/, bool /*repeat*/) {}
    ~HumanInput() override = default;
};

} // namespace VARO
