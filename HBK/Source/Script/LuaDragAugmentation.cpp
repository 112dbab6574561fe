/*
 * Lets the mouse move or resize a control. A press stores in dragCode what the hit area at that
 * point allows, mouse moves hand that code to DragControl, and releasing button 0 clears it, so a
 * nonzero dragCode marks a drag in progress. Load sets the mask, frame widths, title height and
 * permissions by which GetHitArea judges a point. The cursor is chosen from the running drag's
 * code or, without one, from the same function, so it agrees with what a press would do.
 */
#include "Script/LuaDragAugmentation.h"

#include "Base/ValueText.h"
#include "Script/LuaBinding.h"
#include "Script/LuaClasses.h"
#include "UI/BitmapSelectionMask.h"
#include "UI/Control.h"
#include "UI/ControlManager.h"
#include "UI/DragControl.h"

namespace VARO {

namespace {

constexpr u32 kPointerShape = 1;
constexpr u32 kGrabbedShape = 5;

int CreateDragAugmentation(lua_State* state)
{
    Control* control = LuaControlAugmentation::CheckCreateArguments(state);
    const RefPointer<LuaDragAugmentation> drag = Make<LuaDragAugmentation>();
    LuaControlAugmentation::BindSelf(state, drag.Get());
    drag->AttachToControl(control, String(LuaDragAugmentation::AugmentationName));
    return 0;
}

const luaL_Reg dragAugmentationMethods[] = {
    {"Create", CreateDragAugmentation},
    {nullptr, nullptr},
};

// The size of the area the mouse is held in: the parent's, else the
// window's root control's.
Vector2 ConstraintSize(const Control& control)
{
    if (const Control* parent = control.GetParent())
        return parent->GetSize();
    const ControlManager* manager = control.GetManager();
    const Control* root = manager != nullptr ? manager->GetRootLayer() : nullptr;
    return root != nullptr ? root->GetSize() : Vector2();
}

} // namespace

LuaDragAugmentation::LuaDragAugmentation() : ControlAugmentationControlObserver(String(AugmentationName))
{
    // Both permissions start out granted, so a layout needs to name only those it takes away.
    dragState.sizeAllowed = true;
    dragState.positionAllowed = true;
}

void LuaDragAugmentation::RegisterLuaClass(LuaPlus::LuaState* state)
{
    VARO::RegisterLuaClass(state, "DragAugmentation", "ControlAugmentation", dragAugmentationMethods);
}

void LuaDragAugmentation::OnUnbind()
{
    // Detaching may drop the last other reference to this object, so it is held until the function
    // returns.
    const RefPointer<LuaDragAugmentation> keepAlive(this);
    ControlAugmentationControlObserver::Detach();
}

bool LuaDragAugmentation::AttachToControl(Control* target, const String& augmentationName)
{
    if (!ControlAugmentationControlObserver::Attach(target, augmentationName))
        return false;
    target->SetInteractionFlags(target->GetInteractionFlags() | Control::InteractionMouse);
    // Without a mask or a hit tester the whole control is made hittable; a hit tester that is
    // already there stays in charge.
    if (!mask && target->GetHitTester() == nullptr)
        target->SetHittable(true);
    RefreshCursorUnderMouse();
    return true;
}

void LuaDragAugmentation::Load(const XMLDOMNode& node, LoadContext& context)
{
    const RefPointer<LuaDragAugmentation> keepAlive(this);
    LuaLayout::Load(node, context);
    RefPointer<BitmapSelectionMask> newMask;
    if (ReadSelectionMask(node, newMask))
    {
        mask = newMask.Get();
        // A new mask changes what can be grabbed, so a drag begun under the old hit area ends
        // here.
        dragCode = 0;
        RefreshCursorUnderMouse();
    }
    bool changed = false;
    String value;
    if (node.GetAttribute("frame", value))
    {
        // Cleared first, so that fields the attribute leaves out become zero and don't keep widths
        // from an earlier load.
        for (float& width : frame)
            width = 0.0f;
        u32 pos = 0;
        ReadSeparatedFields(4, value, pos,
                            [&](u32 index, u32& at) { return FromString(frame[index], value, at); });
        changed = true;
    }
    if (node.GetAttribute("title", value))
    {
        title = 0.0f;
        FromString(title, value);
        changed = true;
    }
    bool flag = false;
    // A value that can't be read leaves the permission as it was.
    if (node.GetAttribute("allowSizeChange", value) && FromString(flag, value))
    {
        dragState.sizeAllowed = flag;
        changed = true;
    }
    if (node.GetAttribute("allowPositionChange", value) && FromString(flag, value))
    {
        dragState.positionAllowed = flag;
        changed = true;
    }
    if (node.GetAttribute("constrainToParent", value) && FromString(flag, value))
    {
        constrainToParent = flag;
        changed = true;
    }
    if (changed)
        RefreshCursorUnderMouse();
}

u32 LuaDragAugmentation::GetHitArea(const Vector2& point) const
{
    const Control* target = GetControl();
    if (target == nullptr)
        return DragNothing;
    const Vector2 size = target->GetSize();
    // The left and top edges belong to the control, the right and bottom ones don't: at a width of
    // 100, x = 0 is inside and x = 100 is outside.
    if (point.x < 0.0f || point.y < 0.0f || point.x >= size.x || point.y >= size.y)
        return DragNothing;
    // With a mask, frame and title play no part: its points move the control and resizing isn't
    // offered.
    if (mask)
        return dragState.positionAllowed && mask->HitTest(point) ? DragMove : DragNothing;
    const bool noBorders =
        frame[0] == 0.0f && frame[1] == 0.0f && frame[2] == 0.0f && frame[3] == 0.0f && title == 0.0f;
    if (noBorders)
        return dragState.positionAllowed ? DragMove : DragNothing;
    u32 code = DragNothing;
    // The edges combine, so a corner sets two of them. At size 200 by 100 with all frame widths 8,
    // the point (3, 96) has x below 8 and y not below 92, which gives left and bottom.
    if (dragState.sizeAllowed)
    {
        if (point.x < frame[0])
            code |= DragLeft;
        if (point.x >= size.x - frame[2])
            code |= DragRight;
        if (point.y < frame[1])
            code |= DragTop;
        if (point.y >= size.y - frame[3])
            code |= DragBottom;
    }
    // Borders win over the title band, which is measured from the top edge. With a top width of 4
    // and a title of 20, y = 2 resizes and y = 10 moves, away from the side borders; with resizing
    // disallowed, y = 2 moves as well.
    if (code == DragNothing && dragState.positionAllowed && point.y < title)
        return DragMove;
    return code;
}

u32 LuaDragAugmentation::GetCursorShapeForCode(u32 code)
{
    switch (code)
    {
    case DragMove:
        return kGrabbedShape;
    case DragLeft:
        return 12;
    case DragTop:
        return 10;
    case DragRight:
        return 13;
    case DragBottom:
        return 11;
    case DragTopLeft:
    case DragBottomRight:
        return 15;
    case DragTopRight:
    case DragBottomLeft:
        return 14;
    default:
        return kPointerShape;
    }
}

void LuaDragAugmentation::RefreshCursor(const Vector2& point)
{
    // A running drag keeps its shape even when the pointer is over another part of the control.
    if (Control* target = GetControl())
        target->SetCursorShape(GetCursorShapeForCode(dragCode != 0 ? dragCode : GetHitArea(point)), true);
}

void LuaDragAugmentation::RefreshCursorUnderMouse()
{
    Control* target = GetControl();
    if (target == nullptr || !target->IsMouseInside() || target->GetManager() == nullptr)
        return;
    RefreshCursor(target->GetManager()->GetLocalMousePosition(target));
}

void LuaDragAugmentation::OnMousePressed(Control* sender, const Vector2& point, int button)
{
    if (sender != GetControl())
        return;
    if (button == 0)
    {
        // A press where nothing can be grabbed gives 0 and so starts no drag.
        dragCode = GetHitArea(point);
        if (dragCode != 0)
            dragState.grabPoint = point;
    }
    RefreshCursor(point);
}

void LuaDragAugmentation::OnMouseMoved(Control* sender, const Vector2& point)
{
    if (sender != GetControl())
        return;
    if (dragCode != 0)
    {
        // Taken anew at each move, since the parent or root may have changed size since the press.
        dragState.bounds = Rect(ConstraintSize(*sender));
        dragState.constrained = constrainToParent;
        DragControl(dragState, dragCode, point, sender);
    }
    RefreshCursor(point);
}

void LuaDragAugmentation::OnMouseReleased(Control* sender, const Vector2& point, int button)
{
    if (sender != GetControl())
        return;
    // Cleared before the refresh, so that the cursor is judged by the hit area again.
    if (button == 0)
        dragCode = 0;
    RefreshCursor(point);
}

} // namespace VARO
