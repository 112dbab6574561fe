#pragma once

#include "Base/Geometry/Rect.h"
#include "Base/RefPointer.h"
#include "Base/String.h"
#include "Base/UpdateObserver.h"
#include "Base/Updater.h"
#include "Script/LuaLayout.h"
#include "Script/LuaObject.h"
#include "UI/Control.h"
#include "UI/ControlAugmentation.h"
#include "UI/ControlObserver.h"

#include <lua.hpp>

namespace LuaPlus {
class LuaState;
}

namespace VARO {

class BufferedAbleRenderControl;
class ControlManager;
class RenderControl;
class Updater;

// Binds one control to one table of the script class "Control" (or a class
// derived from it). It is the control's augmentation "lua", so a control has
// at most one. It reads the control's layout (properties, anchors, cursor,
// blending, image, text, event handlers, augmentations, children) and hands
// the control's events, and the ticks of an updater it observes, to the
// table's methods of the same names. Derived bindings replace the virtual
// steps. Main thread only.
class LuaControl : public LuaLayout, public ControlAugmentation, public ControlObserver, public UpdateObserver
{
public:
    static constexpr const char* AugmentationName = "lua";
    // Visible, enabled and active: the style every script control is made with.
    static constexpr u32 CreateStyle = 7;

    LuaControl();
    ~LuaControl() override;

    // The class "Control" (base "Layout"); Create takes the manager as upvalue.
    static void RegisterLuaClass(LuaPlus::LuaState* state, ControlManager* manager);

    // Argument checks; each raises the argument error naming the expected type.
    static Control* CheckBoundControlArg(lua_State* state, int index);
    static Control* CheckControlArg(lua_State* state, int index, Control* defaultControl);
    static RenderControl* CheckRenderControlArg(lua_State* state, int index);
    static LuaControl* CheckLuaControlArg(lua_State* state, int index);
    static Updater* CheckUpdaterArg(lua_State* state, int index);

    // The binding of a control, or null.
    static RefPointer<LuaControl> FindForControl(Control* control);
    // The table of a control's binding; nil without one. A binding whose
    // table is gone is unbound.
    static LuaPlus::LuaObject GetLuaObjectForControl(LuaPlus::LuaState* state, Control* control);
    // A new "Control" table bound to a new binding of an existing control.
    static LuaPlus::LuaObject CreateLuaObjectForControl(LuaPlus::LuaState* state, Control* control);
    static bool BindToControl(LuaControl* binding, Control* control, LuaPlus::LuaObject& table);
    // The control of the binding bound to a value; null for any other value.
    static Control* ControlOfValue(const LuaPlus::LuaObject& value);

    // What the Create of every control class does once its control exists:
    // the binding attached to it and bound to argument 1, the control
    // created under argument 2's control. Argument 1 must have been checked.
    static void CompleteCreate(lua_State* state, LuaControl* binding, Control* control);

    // Creates or reloads the objects of the node's "Content" element; the
    // controls of those that are control objects, in document order.
    static BasicArray<Control*> CreateContentControls(const XMLDOMNode& node, LoadContext& context);

    void OnBind(const LuaPlus::LuaObject& table) override;
    void OnUnbind() override;
    void FinalRelease() override;
    void Load(const XMLDOMNode& node, LoadContext& context) override;

    // Attaches, binds and creates the control; false, with a trace line,
    // when attaching or creating fails.
    virtual bool Create(LuaPlus::LuaObject& self, const LuaPlus::LuaObject& parent,
                        const LuaPlus::LuaObject& sibling, Control* newControl, u32 style,
                        const Rect& rectangle, u32 interactionFlags, bool hittable);
    // Stops observing the updater and every control.
    virtual void DisconnectAll();
    virtual void ReadControlProperties(const XMLDOMNode& node, LoadContext& context);
    virtual void ReadBlendProperties(const XMLDOMNode& node, LoadContext& context);
    virtual void ReadTextProperties(const XMLDOMNode& node, LoadContext& context);
    virtual void DefineEventHandlers(const XMLDOMNode& node, LoadContext& context);
    virtual void ReadAugmentations(const XMLDOMNode& node, LoadContext& context);
    virtual bool AttachToControl(Control* target, const String& augmentationName);
    virtual void DetachFromControl();

    // Observes the updater (the manager's when null), leaving a previous one.
    void ConnectUpdater(Updater* updater);

    Control* GetBoundControl() const { return boundControl; }
    RenderControl* GetRenderControl() const { return renderControl; }
    BufferedAbleRenderControl* GetBlendable() const { return blendable; }

    // Control events, handed to the table's methods of the same names.
    void OnRectangleChanged(Control* sender, const Vector2& oldPosition, const Vector2& oldSize) override;
    void OnShown(Control* sender) override;
    void OnHidden(Control* sender) override;
    void OnEnabled(Control* sender) override;
    void OnDisabled(Control* sender) override;
    void OnMousePressed(Control* sender, const Vector2& point, int button) override;
    void OnMouseReleased(Control* sender, const Vector2& point, int button) override;
    void OnMouseClicked(Control* sender, const Vector2& point, int button) override;
    void OnChar(Control* sender, u16 character, u32 modifiers, bool repeat) override;
    void OnDisconnected(Control* sender) override;
    void Update() override;

private:
    void ReadAnchors(const XMLDOMNode& node, LoadContext& context);
    void ReadAnchorEdge(const XMLDOMNode& element, int axis, bool nearEdge, Control::AnchorEdge& edge,
                        bool& described, LoadContext& context);
    void ReadCursor(const String& text);
    void ForgetControl();
    void CallMouseHandler(const char* event, const Vector2& point, int button);

    Control* boundControl = nullptr;
    BufferedAbleRenderControl* blendable = nullptr;
    RenderControl* renderControl = nullptr;
    // The reference the binding holds while bound.
    RefPointer<Control> controlReference;
};

} // namespace VARO
