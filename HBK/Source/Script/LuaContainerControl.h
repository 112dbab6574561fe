#pragma once

#include "Base/Geometry/Vector2.h"
#include "Script/LuaControl.h"
#include "UI/ControlManagerObserver.h"

namespace VARO {

// The script class "ContainerControl" (base "Control"): a transparent panel
// whose content area holds one exchangeable content control. It never moves
// the content itself; it tells the script every change of the content's
// position, size and scale and of the room left around it (passing nil for
// a coordinate that did not change), and wheel turns over the content (type
// 0), over the free content area (type 1) or over controls inside the
// content (type 2), so that a script can scroll.
class LuaContainerControl : public LuaControl, public ControlManagerObserver
{
public:
    static void RegisterLuaClass(LuaPlus::LuaState* state, ControlManager* manager);
    static LuaContainerControl* CheckSelf(lua_State* state, int index);

    void FinalRelease() override;
    void Load(const XMLDOMNode& node, LoadContext& context) override;
    void DefineEventHandlers(const XMLDOMNode& node, LoadContext& context) override;
    void DisconnectAll() override;
    bool AttachToControl(Control* target, const String& augmentationName) override;
    void DetachFromControl() override;
    void OnRectangleChanged(Control* sender, const Vector2& oldPosition, const Vector2& oldSize) override;
    void OnScaleChanged(Control* sender, const Vector2& oldScale) override;
    void OnMouseWheel(Control* sender, int axis, float delta) override;
    void OnManagerMouseWheel(u32 axis, float delta) override;

    // Makes the control the content, inside the content area; the same
    // control again does nothing.
    void SetContent(Control* newContent);
    Control* GetContent() const { return content.Get(); }
    Control* GetContentArea() const { return contentArea.Get(); }
    // The content's size times its scale, each rounded up; (0, 0) without content.
    Vector2 GetContentExtent() const;

    void SetNotifyMouseWheelInContentRect(bool notify);
    bool GetNotifyMouseWheelInContentRect() const { return notifyWheelInContentRect; }
    void SetNotifyMouseWheelForContentChildren(bool notify);
    bool GetNotifyMouseWheelForContentChildren() const { return notifyWheelForContentChildren; }

private:
    void ReportIfChanged(const Vector2& newValue, Vector2& lastValue, const char* event);
    void ReportContentGeometry();
    void UpdateSizeDifference();
    void CallWheelEvent(int axis, float delta, int type);
    void ApplyWheelInContentRect();

    RefPointer<Control> contentArea;
    RefPointer<Control> content;
    Vector2 lastSizeDifference{0.0f, 0.0f};
    Vector2 lastContentPosition{0.0f, 0.0f};
    Vector2 lastContentSize{0.0f, 0.0f};
    Vector2 lastContentScale{1.0f, 1.0f};
    bool notifyWheelInContentRect = false;
    bool notifyWheelForContentChildren = false;
};

} // namespace VARO
