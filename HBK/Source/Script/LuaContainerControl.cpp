/*
 * Binds a script control that shows one content control inside a content area and reports changes
 * of both to Lua. Create makes a transparent RenderControl and binds a LuaContainerControl to it;
 * AttachToControl adds contentArea as a child, and SetContent places the content in that area.
 * Observer callbacks then feed ReportIfChanged, which fires an event when a value differs from the
 * last one reported. Wheel turns come by two routes: from these two observed controls, and from
 * the control manager for controls nested deeper in the content.
 */
#include "Script/LuaContainerControl.h"

#include "Base/ValueText.h"
#include "Script/LuaBinding.h"
#include "Script/LuaClasses.h"
#include "Script/LuaEvent.h"
#include "Script/LuaState.h"
#include "Script/LuaValueConversions.h"
#include "UI/ControlManager.h"
#include "UI/RenderControl.h"

#include <cmath>

namespace VARO {

namespace {

constexpr u32 kMouseInput = 1;

// Last argument of OnContentMouseWheel, telling handlers where the mouse was. Scripts receive the
// bare number, so changing a value changes what they see.
enum WheelType
{
    WheelOverContent = 0,
    WheelOverContentArea = 1,
    WheelOverContentChild = 2,
};

int CreateContainerControl(lua_State* state)
{
    GetUnboundSelf(state);
    ControlManager* manager = static_cast<ControlManager*>(lua_touserdata(state, lua_upvalueindex(1)));
    const RefPointer<RenderControl> container = Make<RenderControl>(manager);
    container->OnCreate();
    // The container draws nothing of its own.
    container->SetTransparent(true);
    const RefPointer<LuaContainerControl> binding = Make<LuaContainerControl>();
    LuaControl::CompleteCreate(state, binding.Get(), container.Get());
    return 0;
}

int GetContent(lua_State* state)
{
    LuaContainerControl* container = LuaContainerControl::CheckSelf(state, 1);
    const LuaPlus::LuaObject table =
        LuaControl::GetLuaObjectForControl(LuaPlus::LuaState::CastState(state), container->GetContent());
    if (table.IsNil())
        lua_pushnil(state);
    else
        table.Push();
    return 1;
}

int SetContent(lua_State* state)
{
    LuaContainerControl* container = LuaContainerControl::CheckSelf(state, 1);
    container->SetContent(LuaControl::CheckBoundControlArg(state, 2));
    return 0;
}

int GetContentExtent(lua_State* state)
{
    const Vector2 extent = LuaContainerControl::CheckSelf(state, 1)->GetContentExtent();
    lua_pushnumber(state, extent.x);
    lua_pushnumber(state, extent.y);
    return 2;
}

int SetNotifyMouseWheelInContentRect(lua_State* state)
{
    LuaContainerControl* container = LuaContainerControl::CheckSelf(state, 1);
    container->SetNotifyMouseWheelInContentRect(LuaOptBoolean(state, 2, true));
    return 0;
}

int GetNotifyMouseWheelInContentRect(lua_State* state)
{
    lua_pushboolean(state, LuaContainerControl::CheckSelf(state, 1)->GetNotifyMouseWheelInContentRect());
    return 1;
}

int SetNotifyMouseWheelForContentChildren(lua_State* state)
{
    LuaContainerControl* container = LuaContainerControl::CheckSelf(state, 1);
    container->SetNotifyMouseWheelForContentChildren(LuaOptBoolean(state, 2, true));
    return 0;
}

int GetNotifyMouseWheelForContentChildren(lua_State* state)
{
    lua_pushboolean(state, LuaContainerControl::CheckSelf(state, 1)->GetNotifyMouseWheelForContentChildren());
    return 1;
}

const luaL_Reg containerControlMethods[] = {
    {"GetContent", GetContent},
    {"SetContent", SetContent},
    {"GetContentExtent", GetContentExtent},
    {"SetNotifyMouseWheelInContentRect", SetNotifyMouseWheelInContentRect},
    {"GetNotifyMouseWheelInContentRect", GetNotifyMouseWheelInContentRect},
    {"SetNotifyMouseWheelForContentChildren", SetNotifyMouseWheelForContentChildren},
    {"GetNotifyMouseWheelForContentChildren", GetNotifyMouseWheelForContentChildren},
    {nullptr, nullptr},
};

// Kept apart from the other methods because RegisterFunctions gives the upvalues to the functions
// of the table it is passed, and Create alone reads the manager from upvalue 1.
const luaL_Reg containerControlCreateFunction[] = {
    {"Create", CreateContainerControl},
    {nullptr, nullptr},
};

// The size times the scale, each product rounded up in single precision.
Vector2 ScaledExtent(const Control& control)
{
    // For example, a size of 10.5 by 20 at scale 1.5 gives 15.75 by 30 and so 16 by 30.
    const Vector2& size = control.GetSize();
    const Vector2& scale = control.GetScale();
    return Vector2(std::ceil(size.x * scale.x), std::ceil(size.y * scale.y));
}

} // namespace

void LuaContainerControl::RegisterLuaClass(LuaPlus::LuaState* state, ControlManager* manager)
{
    LuaPlus::LuaObject classTable =
        VARO::RegisterLuaClass(state, "ContainerControl", "Control", containerControlMethods);
    // The manager goes through the Lua stack to become a LuaObject, and the pop leaves the stack
    // as it was. The closure holds a bare pointer, so the manager must live as long as scripts can
    // call Create.
    lua_pushlightuserdata(state->GetCState(), manager);
    const LuaPlus::LuaObject upvalue(state->GetCState(), -1);
    lua_pop(state->GetCState(), 1);
    classTable.RegisterFunctions(containerControlCreateFunction, &upvalue, 1);
}

LuaContainerControl* LuaContainerControl::CheckSelf(lua_State* state, int index)
{
    return LuaCheckBoundObject<LuaContainerControl>(state, index);
}

void LuaContainerControl::FinalRelease()
{
    DisconnectAll();
    LuaControl::FinalRelease();
}

void LuaContainerControl::DefineEventHandlers(const XMLDOMNode& node, LoadContext& context)
{
    LuaControl::DefineEventHandlers(node, context);
    // The third argument lists the handler's parameters, which must agree with the values pushed
    // in ReportIfChanged and CallWheelEvent.
    DefineEventHandler(node, "OnContentChanged", "", context);
    DefineEventHandler(node, "OnContentPositionChanged", "x, y", context);
    DefineEventHandler(node, "OnContentSizeChanged", "x, y", context);
    DefineEventHandler(node, "OnContentScaleChanged", "x, y", context);
    DefineEventHandler(node, "OnSizeDifferenceChanged", "x, y", context);
    DefineEventHandler(node, "OnContentMouseWheel", "axis, delta, type", context);
}

void LuaContainerControl::Load(const XMLDOMNode& node, LoadContext& context)
{
    const RefPointer<LuaContainerControl> keepAlive(this);
    LuaControl::Load(node, context);
    String value;
    float edges[4] = {};
    u32 pos = 0;
    // Edges read as 5, 6, 7, 8 are passed on as -5, 7, -6, 8. Without a readable attribute the
    // area keeps its present margins, which AttachToControl sets to zero.
    if (contentArea && node.GetAttribute(String("contentRect"), value) && FromString(edges, value, pos))
        contentArea->SetMarginAnchors(-edges[0], edges[2], -edges[1], edges[3], nullptr);
    bool flag = false;
    if (node.GetAttribute(String("notifyMouseWheelInContentRect"), value) && FromString(flag, value))
        SetNotifyMouseWheelInContentRect(flag);
    if (node.GetAttribute(String("notifyMouseWheelForContentChildren"), value) && FromString(flag, value))
        SetNotifyMouseWheelForContentChildren(flag);
    const XMLDOMNode* contentNode = node.FindChild(String("Content"));
    if (contentNode == nullptr || contentNode->GetChildren().IsEmpty())
        return;
    // The first child of the Content node is used; further children are not created here.
    if (Control* newContent = ControlOfValue(CreateChild(*contentNode->GetChildren()[0], context)))
        SetContent(newContent);
}

void LuaContainerControl::DisconnectAll()
{
    ControlManagerObserver::Disconnect();
    LuaControl::DisconnectAll();
}

// The area exists from here until DetachFromControl and starts with zero margins. Setters called
// before this point merely stored their flags, so both are put into effect now.
bool LuaContainerControl::AttachToControl(Control* target, const String& augmentationName)
{
    if (!LuaControl::AttachToControl(target, augmentationName))
        return false;
    contentArea = Make<Control>(target->GetManager());
    contentArea->Create(target, nullptr, CreateStyle, Rect(), 0, false);
    contentArea->SetMarginAnchors(0.0f, 0.0f, 0.0f, 0.0f, nullptr);
    ControlObserver::Connect(contentArea.Get());
    if (notifyWheelInContentRect)
        ApplyWheelInContentRect();
    if (notifyWheelForContentChildren)
        ControlManagerObserver::Connect(target->GetManager());
    return true;
}

void LuaContainerControl::DetachFromControl()
{
    ControlManagerObserver::Disconnect();
    if (content)
        ControlObserver::Disconnect(content.Get());
    content = nullptr;
    if (contentArea)
        ControlObserver::Disconnect(contentArea.Get());
    contentArea = nullptr;
    LuaControl::DetachFromControl();
}

void LuaContainerControl::SetContent(Control* newContent)
{
    // Null does not clear the content, and setting the same control again fires no events.
    if (newContent == nullptr || content.Get() == newContent)
        return;
    const RefPointer<LuaContainerControl> keepAlive(this);
    // Holds the old control until it is disconnected and out of the area. The member already names
    // the new one by then, so a late callback from the old control no longer matches the content.
    const RefPointer<Control> oldContent = content;
    content = newContent;
    if (oldContent)
    {
        ControlObserver::Disconnect(oldContent.Get());
        oldContent->SetParent(nullptr, nullptr);
    }
    content->SetParent(contentArea.Get(), nullptr);
    // Connected after it is placed, so the effects of the move are reported below, after
    // OnContentChanged.
    ControlObserver::Connect(content.Get());
    content->SetVisible(true);
    CallBoundLuaEvent(this, "OnContentChanged", [](LuaCall&) {});
    // The last reported values carry over from the previous content, so a new control with the
    // same position and size fires neither event.
    ReportContentGeometry();
    // Handlers called above may have detached the control and cleared the content, so it is tested
    // again.
    if (content)
        ReportIfChanged(content->GetScale(), lastContentScale, "OnContentScaleChanged");
    UpdateSizeDifference();
}

Vector2 LuaContainerControl::GetContentExtent() const
{
    return content ? ScaledExtent(*content) : Vector2(0.0f, 0.0f);
}

void LuaContainerControl::SetNotifyMouseWheelInContentRect(bool notify)
{
    notifyWheelInContentRect = notify;
    if (contentArea)
        ApplyWheelInContentRect();
}

void LuaContainerControl::ApplyWheelInContentRect()
{
    const u32 flags = contentArea->GetInteractionFlags();
    if (notifyWheelInContentRect)
    {
        contentArea->SetHittable(true);
        contentArea->SetInteractionFlags(flags | kMouseInput);
        return;
    }
    // Clears the one bit and keeps the others, so flags of 5 become 4.
    contentArea->SetInteractionFlags(flags & ~kMouseInput);
    contentArea->SetHittable(false);
}

void LuaContainerControl::SetNotifyMouseWheelForContentChildren(bool notify)
{
    notifyWheelForContentChildren = notify;
    Control* container = GetBoundControl();
    if (container == nullptr)
        return;
    // Without a bound control the flag is just remembered, and AttachToControl makes the
    // connection later.
    if (notify)
        ControlManagerObserver::Connect(container->GetManager());
    else
        ControlManagerObserver::Disconnect();
}

void LuaContainerControl::ReportIfChanged(const Vector2& newValue, Vector2& lastValue, const char* event)
{
    if (newValue == lastValue)
        return;
    const Vector2 oldValue = lastValue;
    // Stored before the handler runs, so that a handler which moves the content again is compared
    // with this value and the same change is not reported twice.
    lastValue = newValue;
    const bool xChanged = newValue.x != oldValue.x;
    const bool yChanged = newValue.y != oldValue.y;
    CallBoundLuaEvent(this, event, [&](LuaCall& call) {
        // An unchanged axis is passed as nil: going from (0, 0) to (0, 12) calls the handler with
        // nil and 12.
        if (xChanged)
            call.PushNumber(newValue.x);
        else
            call.PushNil();
        if (yChanged)
            call.PushNumber(newValue.y);
        else
            call.PushNil();
    });
}

// Position, then size; the handlers may change the content, so each value is read anew.
void LuaContainerControl::ReportContentGeometry()
{
    if (content)
        ReportIfChanged(content->GetPosition(), lastContentPosition, "OnContentPositionChanged");
    if (content)
        ReportIfChanged(content->GetSize(), lastContentSize, "OnContentSizeChanged");
}

void LuaContainerControl::UpdateSizeDifference()
{
    if (!content || !contentArea)
        return;
    // Positive where the area has room to spare, negative where the content overflows: an area of
    // 200 by 100 with a scaled content of 150 by 300 gives 50 and -200.
    ReportIfChanged(contentArea->GetSize() - ScaledExtent(*content), lastSizeDifference,
                    "OnSizeDifferenceChanged");
}

void LuaContainerControl::OnRectangleChanged(Control* sender, const Vector2& oldPosition,
                                             const Vector2& oldSize)
{
    // Held from the start, as handlers run through the base class may drop the last reference
    // before the members are read.
    const RefPointer<LuaContainerControl> keepAlive(this);
    LuaControl::OnRectangleChanged(sender, oldPosition, oldSize);
    if (sender == nullptr)
        return;
    // A change of the area affects the difference alone; a change of the content can also alter
    // its own reported position and size.
    if (sender == contentArea.Get())
        UpdateSizeDifference();
    else if (sender == content.Get())
    {
        ReportContentGeometry();
        UpdateSizeDifference();
    }
}

void LuaContainerControl::OnScaleChanged(Control* sender, const Vector2& oldScale)
{
    LuaControl::OnScaleChanged(sender, oldScale);
    if (sender == nullptr || sender != content.Get())
        return;
    const RefPointer<LuaContainerControl> keepAlive(this);
    ReportIfChanged(content->GetScale(), lastContentScale, "OnContentScaleChanged");
    // The scale is part of the extent, so the difference can change while the size stays the same.
    UpdateSizeDifference();
}

void LuaContainerControl::OnMouseWheel(Control* sender, int axis, float delta)
{
    LuaControl::OnMouseWheel(sender, axis, delta);
    if (sender == nullptr)
        return;
    // The content reports without being asked; the area around it needs its flag.
    if (sender == content.Get())
        CallWheelEvent(axis, delta, WheelOverContent);
    else if (notifyWheelInContentRect && sender == contentArea.Get())
        CallWheelEvent(axis, delta, WheelOverContentArea);
}

void LuaContainerControl::OnManagerMouseWheel(u32 axis, float delta)
{
    if (!notifyWheelForContentChildren || !content)
        return;
    const ControlManager* manager = ControlManagerObserver::GetSubject();
    const Control* under = manager != nullptr ? manager->GetMouseControl() : nullptr;
    // The content itself is left to OnMouseWheel, as the same turn would otherwise be reported
    // twice.
    if (under == nullptr || under == content.Get())
        return;
    // Climbs the parents: with a button in a panel in the content, a turn over the button passes
    // the panel, meets the content and is reported as type 2. A control elsewhere runs out of
    // parents and reports nothing.
    for (const Control* ancestor = under->GetParent(); ancestor != nullptr; ancestor = ancestor->GetParent())
    {
        if (ancestor == content.Get())
        {
            CallWheelEvent(static_cast<int>(axis), delta, WheelOverContentChild);
            return;
        }
    }
}

void LuaContainerControl::CallWheelEvent(int axis, float delta, int type)
{
    // The handler may drop the last reference to this object.
    const RefPointer<LuaContainerControl> keepAlive(this);
    CallBoundLuaEvent(this, "OnContentMouseWheel",
                      [&](LuaCall& call) { call.PushNumber(axis).PushNumber(delta).PushNumber(type); });
}

} // namespace VARO
