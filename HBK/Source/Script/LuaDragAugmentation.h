#pragma once

#include "Base/RefPointer.h"
#include "Script/LuaControlAugmentation.h"
#include "UI/ControlAugmentationControlObserver.h"
#include "UI/DragState.h"
#include "UI/SelectionMask.h"

namespace VARO {

// Moves and resizes its control with the mouse: a press with the primary
// button on the title band, on a free control or on a selection mask moves
// it, one on the frame's borders resizes it. The cursor shows what a press
// would do. Script class "DragAugmentation", on the control as "drag".
class LuaDragAugmentation : public LuaControlAugmentation, public ControlAugmentationControlObserver
{
public:
    static constexpr const char* AugmentationName = "drag";

    LuaDragAugmentation();

    static void RegisterLuaClass(LuaPlus::LuaState* state);

    void OnUnbind() override;
    void Load(const XMLDOMNode& node, LoadContext& context) override;
    bool AttachToControl(Control* target, const String& augmentationName);

    void OnMousePressed(Control* sender, const Vector2& point, int button) override;
    void OnMouseMoved(Control* sender, const Vector2& point) override;
    void OnMouseReleased(Control* sender, const Vector2& point, int button) override;

    // The drag code a press at the point would start (0 outside the control).
    u32 GetHitArea(const Vector2& point) const;
    // The cursor shape shown over a part of the control.
    static u32 GetCursorShapeForCode(u32 code);
    u32 GetDragCode() const { return dragCode; }

private:
    void RefreshCursor(const Vector2& point);
    void RefreshCursorUnderMouse();

    RefPointer<SelectionMask> mask;
    DragState dragState;
    u32 dragCode = 0;
    bool constrainToParent = true;
    // Left, top, right, bottom.
    float frame[4] = {};
    float title = 0.0f;
};

} // namespace VARO
