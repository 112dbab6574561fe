/*
 * Ties Lua tables to UI controls: script methods reach a control through its binding, and the
 * control's events come back as calls of functions in the table. A binding sits on its control as
 * a named augmentation, observes it, and keeps pointers to it that are set together on attaching
 * and cleared together on detaching. Creation from script attaches first, then binds the table,
 * then creates the control. Loading from layout XML applies the element's properties, then its
 * event handlers and augmentations, then the base class part and the children. Layout lookups that
 * find no control yield null, while wrong arguments from script raise a Lua error.
 */
#include "Script/LuaControl.h"

#include "Base/Color.h"
#include "Base/Geometry/VectorText.h"
#include "Base/TraceHook.h"
#include "Base/Updater.h"
#include "Base/ValueText.h"
#include "Platform/Qt/Font.h"
#include "Resources/LocalizedString.h"
#include "Script/CursorNameTable.h"
#include "Script/LuaBinding.h"
#include "Script/LuaCall.h"
#include "Script/LuaClasses.h"
#include "Script/LuaMethods.h"
#include "Script/LuaState.h"
#include "Script/LuaValueConversions.h"
#include "UI/BitmapSelectionMask.h"
#include "UI/BufferedAbleRenderControl.h"
#include "UI/ControlManager.h"
#include "UI/RenderControl.h"

#include <cmath>
#include <typeinfo>

namespace VARO {

namespace {

// Indexed by axis, 0 horizontal and 1 vertical, the numbering ReadAnchors uses to pick its edges.
// Both strings must stay kAnchorPrefixLength characters long, because element names are measured
// against that one length.
constexpr const char* kAnchorPrefixes[2] = {"hAnchor", "vAnchor"};
constexpr u32 kAnchorPrefixLength = 7;

// Gives the manager that RegisterLuaClass stored as the first upvalue. Valid only inside a
// function registered with that upvalue, as controlCreateFunction is.
ControlManager* ManagerUpvalue(lua_State* state)
{
    return static_cast<ControlManager*>(lua_touserdata(state, lua_upvalueindex(1)));
}

// Raises an argument error with the expected type and, if the value is bound to an object, the
// dynamic type of that object. It does not return, so callers can use the pointer they tested
// right after the test.
[[noreturn]] void RaiseExpected(lua_State* state, int index, const std::type_info& expected)
{
    BindableLuaObject* bound = GetBoundObject(state, index);
    LuaArgTypeError(state, index, bound != nullptr ? typeid(*bound).name() : nullptr, expected.name());
}

// A number argument, or the default for nil or an absent one.
float OptFloat(lua_State* state, int index, float defaultValue)
{
    return static_cast<float>(luaL_optnumber(state, index, defaultValue));
}

// "left"/"top" 0, "center" 0.5, "right"/"bottom" 1, "#" keeps, or a number.
bool ParseAnchorPoint(float& value, const String& text, u32& pos)
{
    struct NamedPoint
    {
        const char* name;
        float value;
    };
    // The negative value marks "#": the token is consumed and counts as read, but the caller's
    // value stays as it was.
    static const NamedPoint names[] = {{"left", 0.0f},  {"top", 0.0f},    {"center", 0.5f},
                                       {"right", 1.0f}, {"bottom", 1.0f}, {"#", -1.0f}};
    for (const NamedPoint& named : names)
    {
        // The comma ends a token, so "left,right" matches "left" and leaves `pos` at the comma,
        // which ReadAnchorEdge then steps over.
        if (MatchToken(String(named.name), text, pos, u','))
        {
            if (named.value >= 0.0f)
                value = named.value;
            return true;
        }
    }
    // Any other fraction is written as a number, such as 0.25. At the end of the text nothing is
    // read and the result is false.
    return pos < text.GetLength() && text.ParseFloat(value, pos);
}

// One of the names at `pos`, as its index; false otherwise.
bool ParseAlignment(const String& text, const char* const (&names)[3], int& alignment)
{
    for (int index = 0; index < 3; ++index)
    {
        // Each name is tried from the start of the text.
        u32 pos = 0;
        if (MatchToken(String(names[index]), text, pos, u','))
        {
            alignment = index;
            return true;
        }
    }
    return false;
}

// A FitToChildren margin: a number, 0 for true or nothing, none for false.
bool ReadMargin(lua_State* state, int index, float& margin)
{
    // Booleans must be dealt with before luaL_checknumber, which raises an error for them.
    if (lua_isnoneornil(state, index) || (lua_isboolean(state, index) && lua_toboolean(state, index)))
    {
        margin = 0.0f;
        return true;
    }
    // True was handled above, so a boolean here is false and switches this side off.
    if (lua_isboolean(state, index))
        return false;
    margin = static_cast<float>(luaL_checknumber(state, index));
    return true;
}

// Builds a RenderControl and its binding and joins both to the table in argument 1, so nothing is
// returned to Lua. The local references hold the two objects until CompleteCreate has connected
// them.
int CreateControl(lua_State* state)
{
    LuaPlus::LuaObject self = GetUnboundSelf(state);
    ControlManager* manager = ManagerUpvalue(state);
    const RefPointer<RenderControl> control = Make<RenderControl>(manager);
    control->OnCreate();
    control->SetTransparent(true);
    const RefPointer<LuaControl> binding = Make<LuaControl>();
    LuaControl::CompleteCreate(state, binding.Get(), control.Get());
    return 0;
}

// Nil or a missing parent or sibling is passed on as null; any other value must be a bound control
// or the call raises an error.
int SetParent(lua_State* state)
{
    Control* control = LuaControl::CheckBoundControlArg(state, 1);
    Control* parent = LuaControl::CheckControlArg(state, 2, nullptr);
    Control* after = LuaControl::CheckControlArg(state, 3, nullptr);
    control->SetParent(parent, after);
    return 0;
}

int SetVisible(lua_State* state)
{
    Control* control = LuaControl::CheckBoundControlArg(state, 1);
    control->SetVisible(LuaOptBoolean(state, 2, true));
    return 0;
}

// The control's own flag counts only if its parent, when there is one, is effectively visible too.
// A script that has called SetVisible(true) therefore still reads false under a hidden parent.
int GetVisible(lua_State* state)
{
    Control* control = LuaControl::CheckBoundControlArg(state, 1);
    const Control* parent = control->GetParent();
    lua_pushboolean(state, control->IsVisible() && (parent == nullptr || parent->IsEffectivelyVisible()));
    return 1;
}

int SetEnableControl(lua_State* state)
{
    Control* control = LuaControl::CheckBoundControlArg(state, 1);
    control->SetEnable(LuaOptBoolean(state, 2, true));
    return 0;
}

// Rectangle values left out are taken from the present image rectangle, which is read before the
// image is replaced. With a current rectangle at (0, 5) sized 32 by 16, an x of 10 alone gives one
// at (10, 5) of the same size.
int SetImage(lua_State* state)
{
    RenderControl* control = LuaControl::CheckRenderControlArg(state, 1);
    const Rect current = control->GetImageRect();
    const float x = OptFloat(state, 3, current.min.x);
    const float y = OptFloat(state, 4, current.min.y);
    const float width = OptFloat(state, 5, current.GetWidth());
    const float height = OptFloat(state, 6, current.GetHeight());
    // The count includes the table and the name, so 3 means that x was passed, even as nil. With
    // the name alone, SetImage receives null instead of a rectangle.
    const bool withRectangle = lua_gettop(state) >= 3;
    const String name = LuaOptString(state, 2, String());
    // Without a name the image is replaced by null and the rectangle arguments have no effect.
    if (name.IsEmpty())
    {
        control->SetImage(nullptr, nullptr);
        return 0;
    }
    const RefPointer<Texture> texture = LuaLayout::LoadImage(name, control->GetManager());
    const Rect rectangle(Vector2(x, y), width, height);
    control->SetImage(texture.Get(), withRectangle ? &rectangle : nullptr);
    return 0;
}

// Coordinates left out keep their present values, and position and size reach the control in a
// single call.
int SetRect(lua_State* state)
{
    Control* control = LuaControl::CheckBoundControlArg(state, 1);
    const Vector2 position = control->GetPosition();
    const Vector2 size = control->GetSize();
    const Vector2 newPosition(OptFloat(state, 2, position.x), OptFloat(state, 3, position.y));
    const Vector2 newSize(OptFloat(state, 4, size.x), OptFloat(state, 5, size.y));
    control->SetRect(Rect(newPosition, newSize));
    return 0;
}

// A nil keeps that coordinate: SetPosition(nil, 20) on a control at (5, 8) moves it to (5, 20).
// SetSize and SetScale work the same way.
int SetPosition(lua_State* state)
{
    Control* control = LuaControl::CheckBoundControlArg(state, 1);
    const Vector2 position = control->GetPosition();
    control->SetPosition(Vector2(OptFloat(state, 2, position.x), OptFloat(state, 3, position.y)));
    return 0;
}

// Returns 2, the number of results pushed, so that a getter can hand this value straight back to
// Lua.
int PushPair(lua_State* state, const Vector2& pair)
{
    lua_pushnumber(state, pair.x);
    lua_pushnumber(state, pair.y);
    return 2;
}

int GetPosition(lua_State* state)
{
    return PushPair(state, LuaControl::CheckBoundControlArg(state, 1)->GetPosition());
}

int SetSize(lua_State* state)
{
    Control* control = LuaControl::CheckBoundControlArg(state, 1);
    const Vector2 size = control->GetSize();
    control->SetSize(Vector2(OptFloat(state, 2, size.x), OptFloat(state, 3, size.y)));
    return 0;
}

int GetSize(lua_State* state)
{
    return PushPair(state, LuaControl::CheckBoundControlArg(state, 1)->GetSize());
}

int SetScale(lua_State* state)
{
    Control* control = LuaControl::CheckBoundControlArg(state, 1);
    const Vector2 scale = control->GetScale();
    control->SetScale(Vector2(OptFloat(state, 2, scale.x), OptFloat(state, 3, scale.y)));
    return 0;
}

int GetScale(lua_State* state)
{
    return PushPair(state, LuaControl::CheckBoundControlArg(state, 1)->GetScale());
}

int SetFocus(lua_State* state)
{
    Control* control = LuaControl::CheckBoundControlArg(state, 1);
    control->SetFocus(LuaOptBoolean(state, 2, true));
    return 0;
}

int SetText(lua_State* state)
{
    RenderControl* control = LuaControl::CheckRenderControlArg(state, 1);
    control->SetText(LuaOptString(state, 2, String()));
    return 0;
}

// The key is required, whereas SetText takes a missing text as empty. The control receives the
// text looked up now, not the key.
int SetLocText(lua_State* state)
{
    RenderControl* control = LuaControl::CheckRenderControlArg(state, 1);
    const String key = LuaCheckString(state, 2);
    control->SetText(LocalizedString(key).GetText());
    return 0;
}

// The width is cut towards zero, so 99.9 becomes 99; without an argument 0 is passed.
int ResizeToFitText(lua_State* state)
{
    RenderControl* control = LuaControl::CheckRenderControlArg(state, 1);
    control->ResizeToFitText(static_cast<int>(std::trunc(luaL_optnumber(state, 2, 0))));
    return 0;
}

int ResizeHeightToFitText(lua_State* state)
{
    LuaControl::CheckRenderControlArg(state, 1)->ResizeHeightToFitText();
    return 0;
}

// The modal state is kept by the manager, so for a control without one the call does nothing.
int Modal(lua_State* state)
{
    Control* control = LuaControl::CheckBoundControlArg(state, 1);
    const bool modal = LuaOptBoolean(state, 2, true);
    if (ControlManager* manager = control->GetManager())
        manager->SetModal(modal, control);
    return 0;
}

// Without an updater argument, ConnectUpdater falls back to the manager of the control.
int ConnectUpdateObserver(lua_State* state)
{
    LuaControl* binding = LuaControl::CheckLuaControlArg(state, 1);
    Updater* updater = lua_isnoneornil(state, 2) ? nullptr : LuaControl::CheckUpdaterArg(state, 2);
    binding->ConnectUpdater(updater);
    return 0;
}

// The call names UpdateObserver because ControlObserver has a Disconnect as well; the control
// itself stays observed.
int DisconnectUpdateObserver(lua_State* state)
{
    LuaControl::CheckLuaControlArg(state, 1)->UpdateObserver::Disconnect();
    return 0;
}

// Arguments 2 to 5 are the four sides. A side given as false is passed on as null, one left out as
// a margin of 0: the arguments (false, 4) become null, 4, 0, 0.
int FitToChildren(lua_State* state)
{
    Control* control = LuaControl::CheckBoundControlArg(state, 1);
    float margins[4] = {};
    bool given[4] = {};
    for (int side = 0; side < 4; ++side)
        given[side] = ReadMargin(state, side + 2, margins[side]);
    control->FitToChildrenWithMargins(given[0] ? &margins[0] : nullptr, given[1] ? &margins[1] : nullptr,
                                      given[2] ? &margins[2] : nullptr, given[3] ? &margins[3] : nullptr);
    return 0;
}

// The strings are the names scripts use. The pair of nulls ends the list, so new entries must go
// before it.
const luaL_Reg controlMethods[] = {
    {"SetParent", SetParent},
    {"SetVisible", SetVisible},
    {"GetVisible", GetVisible},
    {"SetEnable", SetEnableControl},
    {"SetImage", SetImage},
    {"SetRect", SetRect},
    {"SetPosition", SetPosition},
    {"GetPosition", GetPosition},
    {"SetSize", SetSize},
    {"GetSize", GetSize},
    {"SetScale", SetScale},
    {"GetScale", GetScale},
    {"SetFocus", SetFocus},
    {"SetText", SetText},
    {"SetLocText", SetLocText},
    {"ResizeToFitText", ResizeToFitText},
    {"ResizeHeightToFitText", ResizeHeightToFitText},
    {"Modal", Modal},
    {"ConnectUpdateObserver", ConnectUpdateObserver},
    {"DisconnectUpdateObserver", DisconnectUpdateObserver},
    {"FitToChildren", FitToChildren},
    {nullptr, nullptr},
};

// Separate from controlMethods because Create needs the manager as an upvalue.
const luaL_Reg controlCreateFunction[] = {
    {"Create", CreateControl},
    {nullptr, nullptr},
};

} // namespace

// FindForControl looks bindings up under this same augmentation name.
LuaControl::LuaControl() : ControlAugmentation(String(AugmentationName)) {}

// Removes just the augmentation; the observer connections are dropped in FinalRelease.
LuaControl::~LuaControl()
{
    ControlAugmentation::Detach();
}

// The manager is stored as a bare pointer, so it must outlive every use of Create in this Lua
// state.
void LuaControl::RegisterLuaClass(LuaPlus::LuaState* state, ControlManager* manager)
{
    LuaPlus::LuaObject classTable = VARO::RegisterLuaClass(state, "Control", "Layout", controlMethods);
    lua_pushlightuserdata(state->GetCState(), manager);
    // The object takes its own hold of the value on top of the stack, so the pop can restore the
    // stack height before the registration.
    const LuaPlus::LuaObject upvalue(state->GetCState(), -1);
    lua_pop(state->GetCState(), 1);
    classTable.RegisterFunctions(controlCreateFunction, &upvalue, 1);
}

// Never returns null. A binding that has lost its control raises the same error as a value that is
// no binding at all.
Control* LuaControl::CheckBoundControlArg(lua_State* state, int index)
{
    LuaControl* binding = dynamic_cast<LuaControl*>(GetBoundObject(state, index));
    if (binding == nullptr || binding->boundControl == nullptr)
        RaiseExpected(state, index, typeid(Control));
    return binding->boundControl;
}

// The default stands in for nil or a missing argument only; a value of the wrong kind still raises
// an error.
Control* LuaControl::CheckControlArg(lua_State* state, int index, Control* defaultControl)
{
    if (lua_isnoneornil(state, index))
        return defaultControl;
    return CheckBoundControlArg(state, index);
}

// Relies on the pointer AttachToControl worked out, which is null when the control is not a
// RenderControl.
RenderControl* LuaControl::CheckRenderControlArg(lua_State* state, int index)
{
    LuaControl* binding = dynamic_cast<LuaControl*>(GetBoundObject(state, index));
    if (binding == nullptr || binding->renderControl == nullptr)
        RaiseExpected(state, index, typeid(RenderControl));
    return binding->renderControl;
}

LuaControl* LuaControl::CheckLuaControlArg(lua_State* state, int index)
{
    return LuaCheckBoundObject<LuaControl>(state, index);
}

Updater* LuaControl::CheckUpdaterArg(lua_State* state, int index)
{
    Updater* updater = dynamic_cast<Updater*>(GetBoundObject(state, index));
    if (updater == nullptr)
        RaiseExpected(state, index, typeid(Updater));
    return updater;
}

// The result is empty for a null control, for one without the augmentation and for an augmentation
// that is not a LuaControl. It is a reference, so the binding stays alive while the caller uses
// it.
RefPointer<LuaControl> LuaControl::FindForControl(Control* control)
{
    RefPointer<ControlAugmentation> augmentation;
    if (control == nullptr || !control->GetAugmentation(String(AugmentationName), augmentation))
        return RefPointer<LuaControl>();
    return RefPointer<LuaControl>(dynamic_cast<LuaControl*>(augmentation.Get()));
}

LuaPlus::LuaObject LuaControl::GetLuaObjectForControl(LuaPlus::LuaState* /*state*/, Control* control)
{
    const RefPointer<LuaControl> binding = FindForControl(control);
    if (!binding)
        return LuaPlus::LuaObject();
    LuaPlus::LuaObject table = GetLuaObject(binding.Get());
    // A binding can outlast its table. If it still has a Lua state but no table, it is unbound
    // here, which takes it off the control and makes room for a new binding.
    if (table.IsNil() && binding->GetLuaState() != nullptr)
        binding->OnUnbind();
    return table;
}

// Wraps a control that already exists, so unlike Create it does not call the control's own Create.
// The result is an empty object if the instance cannot be made or the control cannot be attached.
LuaPlus::LuaObject LuaControl::CreateLuaObjectForControl(LuaPlus::LuaState* state, Control* control)
{
    LuaPlus::LuaObject table = NewLuaInstance(state, "Control");
    if (!table.IsTable())
        return LuaPlus::LuaObject();
    const RefPointer<LuaControl> binding = Make<LuaControl>();
    if (!BindToControl(binding.Get(), control, table))
        return LuaPlus::LuaObject();
    return table;
}

bool LuaControl::BindToControl(LuaControl* binding, Control* control, LuaPlus::LuaObject& table)
{
    // Attaching can fail, so it comes before binding; after a failure the table is still unbound.
    if (!binding->AttachToControl(control, String(AugmentationName)))
        return false;
    BindLuaObject(table, binding);
    return true;
}

// Answers null, without raising an error, for a value that is not bound to a LuaControl and for a
// binding without a control.
Control* LuaControl::ControlOfValue(const LuaPlus::LuaObject& value)
{
    LuaControl* binding = dynamic_cast<LuaControl*>(GetBoundObject(value));
    return binding != nullptr ? binding->boundControl : nullptr;
}

// Reads the table and the parent from stack slots 1 and 2, so it must be called while the
// arguments of the script's Create call are still there.
void LuaControl::CompleteCreate(lua_State* state, LuaControl* binding, Control* control)
{
    LuaPlus::LuaObject self(state, 1);
    const LuaPlus::LuaObject parent(state, 2);
    binding->Create(self, parent, LuaPlus::LuaObject(), control, CreateStyle, Rect(), 0, false);
}

// Returns the controls in document order. Children without a control are created all the same but
// do not appear in the list, and without a "Content" element the list is empty.
BasicArray<Control*> LuaControl::CreateContentControls(const XMLDOMNode& node, LoadContext& context)
{
    BasicArray<Control*> controls;
    const XMLDOMNode* content = node.FindChild("Content");
    if (content == nullptr)
        return controls;
    const BasicArray<RefPointer<XMLDOMNode>> children = content->GetChildren();
    for (const RefPointer<XMLDOMNode>& child : children)
    {
        if (Control* control = ControlOfValue(CreateChild(*child, context)))
            controls.Append(control);
    }
    return controls;
}

// Copies boundControl, so a control must be attached before the table is bound, the order kept by
// Create and BindToControl. The other way round, null would be stored.
void LuaControl::OnBind(const LuaPlus::LuaObject& table)
{
    LuaLayout::OnBind(table);
    controlReference = boundControl;
}

void LuaControl::OnUnbind()
{
    // The control may hold the last other reference to this binding.
    const RefPointer<LuaControl> keepAlive(this);
    // Detaching still works on the control, so controlReference is cleared only afterwards.
    DetachFromControl();
    controlReference = nullptr;
}

// The observer links go first, so that no subject still lists this object while the base class
// finishes the release.
void LuaControl::FinalRelease()
{
    DisconnectAll();
    Object::FinalRelease();
}

// A refused attachment leaves the table unbound. If only the control's own creation fails, the
// result is also false, but the table stays bound to the control.
bool LuaControl::Create(LuaPlus::LuaObject& self, const LuaPlus::LuaObject& parent,
                        const LuaPlus::LuaObject& sibling, Control* newControl, u32 style,
                        const Rect& rectangle, u32 interactionFlags, bool hittable)
{
    if (!AttachToControl(newControl, String(AugmentationName)))
    {
        Trace(String("Control binding not created: the control already has a binding."));
        return false;
    }
    // The control is already observed at this point, so with the table bound now, events raised
    // during its creation can reach the script.
    BindLuaObject(self, this);
    if (newControl->Create(ControlOfValue(parent), ControlOfValue(sibling), style, rectangle,
                           interactionFlags, hittable))
        return true;
    Trace(String("Control binding created, but its control could not be created."));
    return false;
}

// Drops the updater and every observed control, not just the bound one. The loop ends because each
// Disconnect takes its control off the list of subjects.
void LuaControl::DisconnectAll()
{
    UpdateObserver::Disconnect();
    while (!GetSubjects().IsEmpty())
        ControlObserver::Disconnect(GetSubjects().GetLast());
}

// The augmentation is claimed first, and a refusal returns before any pointer or observer link is
// changed here. Attaching to the same control again skips that step and just refreshes the
// pointers and the connection.
bool LuaControl::AttachToControl(Control* target, const String& augmentationName)
{
    if (target == nullptr)
        return false;
    Control* previous = ControlAugmentation::GetControl();
    if (previous != target && !ControlAugmentation::Attach(target, augmentationName))
        return false;
    if (previous != nullptr && previous != target)
        ControlObserver::Disconnect(previous);
    boundControl = target;
    renderControl = dynamic_cast<RenderControl*>(target);
    // A RenderControl also serves as the blendable interface; the second cast covers controls that
    // can blend but are not render controls. Either pointer may be null, and Load then skips the
    // attributes that need it.
    blendable = renderControl != nullptr ? renderControl : dynamic_cast<BufferedAbleRenderControl*>(target);
    ControlObserver::Connect(target);
    return true;
}

// May be called again after the control is gone; then only the augmentation step is repeated.
void LuaControl::DetachFromControl()
{
    if (boundControl != nullptr)
    {
        // The augmentation is still in place here, so if OnDisconnected is called from this step
        // it finds its control unchanged and does not detach a second time.
        ControlObserver::Disconnect(boundControl);
        UpdateObserver::Disconnect();
        ForgetControl();
    }
    // The control may hold the last reference to this binding, so this comes last and no member is
    // touched after it. OnUnbind holds a reference of its own for the same reason.
    ControlAugmentation::Detach();
}

// The three pointers describe one control and must be cleared together, because Load and the
// argument checks each test their own.
void LuaControl::ForgetControl()
{
    boundControl = nullptr;
    blendable = nullptr;
    renderControl = nullptr;
}

// Null stands for the manager of the control. With no control, or a control without a manager,
// nothing is connected.
void LuaControl::ConnectUpdater(Updater* updater)
{
    if (updater == nullptr && boundControl != nullptr)
        updater = boundControl->GetManager();
    if (updater != nullptr)
        UpdateObserver::Connect(updater);
}

void LuaControl::Load(const XMLDOMNode& node, LoadContext& context)
{
    // Layout code may destroy the table, and with it the binding.
    const RefPointer<LuaControl> keepAlive(this);
    // Without a control there is nothing to apply attributes to, so only the base class part is
    // loaded.
    if (boundControl == nullptr)
    {
        LuaLayout::Load(node, context);
        return;
    }
    // Properties come before the handlers, so a handler defined by this element does not run for
    // changes made by the element's own attributes. Children come last and find their parent fully
    // set up.
    ReadControlProperties(node, context);
    if (blendable != nullptr)
        ReadBlendProperties(node, context);
    if (renderControl != nullptr)
        ReadTextProperties(node, context);
    DefineEventHandlers(node, context);
    ReadAugmentations(node, context);
    LuaLayout::Load(node, context);
    CreateChildren(String("Children"), node, context);
}

void LuaControl::ReadControlProperties(const XMLDOMNode& node, LoadContext& context)
{
    String value;
    if (node.GetAttribute("parent", value))
    {
        // An empty name gives a null parent, and so does a name that leads to no bound control.
        // Without the attribute the parent is left alone.
        Control* parent =
            value.IsEmpty() ? nullptr : ControlOfValue(LuaLookup(context.GetCurrentObject(), value));
        boundControl->SetParent(parent, nullptr);
    }
    struct PairProperty
    {
        const char* name;
        Vector2 (*get)(const Control&);
        bool (Control::*set)(const Vector2&);
    };
    // Applied in this order, whatever the order in the XML, so both limits are in place when the
    // size is set.
    static const PairProperty pairs[] = {
        {"position", [](const Control& c) { return c.GetPosition(); }, &Control::SetPosition},
        {"minSize", [](const Control& c) { return c.GetMinSize(); }, &Control::SetMinSize},
        {"maxSize", [](const Control& c) { return c.GetMaxSize(); }, &Control::SetMaxSize},
        {"size", [](const Control& c) { return c.GetSize(); }, &Control::SetSize},
    };
    for (const PairProperty& property : pairs)
    {
        if (!node.GetAttribute(property.name, value))
            continue;
        // Parsing starts from the present pair, and the setter runs only if it succeeds.
        Vector2 pair = property.get(*boundControl);
        u32 pos = 0;
        if (FromString(pair, value, pos))
            (boundControl->*property.set)(pair);
    }
    // An explicit size is kept when images change later.
    if (renderControl != nullptr && node.GetAttribute("size", value))
        renderControl->SetInteractionFlags(renderControl->GetInteractionFlags() &
                                           ~RenderControl::InteractionResizeToImage);

    ReadAnchors(node, context);

    // Reused for several attributes; each setter runs only after its own attribute has been
    // parsed, so no value is carried over from the one before.
    bool flag = false;
    if (node.GetAttribute("hit", value) && FromString(flag, value))
        boundControl->SetHittable(flag);
    RefPointer<BitmapSelectionMask> mask;
    if (ReadSelectionMask(node, mask))
        boundControl->SetHitTester(mask.Get());
    if (node.GetAttribute("visible", value) && FromString(flag, value))
        boundControl->SetVisible(flag);
    if (node.GetAttribute("enable", value) && FromString(flag, value))
        boundControl->SetEnable(flag);
    if (node.GetAttribute("cursor", value))
        ReadCursor(value);
}

// The text is a cursor name, optionally followed by a comma and a flag. An unknown name changes
// nothing; a missing flag or "#" keeps the present one.
void LuaControl::ReadCursor(const String& text)
{
    u32 shape = boundControl->GetCursorShape();
    bool flag = boundControl->GetCursorFlag();
    u32 pos = 0;
    if (!ParseCursorName(shape, text, pos))
        return;
    if (pos < text.GetLength())
    {
        ++pos;
        if (!MatchToken(String("#"), text, pos, u','))
            FromString(flag, text, pos);
    }
    boundControl->SetCursorShape(shape, flag);
}

// Gathers the edges first and sets them in one call, passing null for those not described.
// Elements apply in document order: "hAnchor" followed by "hAnchorB" keeps both edges, while in
// the reverse order "hAnchor" resets the far edge again.
void LuaControl::ReadAnchors(const XMLDOMNode& node, LoadContext& context)
{
    const XMLDOMNode* anchors = node.FindChild("Anchors");
    if (anchors == nullptr)
        return;
    // Horizontal near, horizontal far, vertical near, vertical far.
    Control::AnchorEdge edges[4];
    bool described[4] = {};
    const BasicArray<RefPointer<XMLDOMNode>> elements = anchors->GetChildren();
    for (const RefPointer<XMLDOMNode>& element : elements)
    {
        const String& elementName = element->GetName();
        for (int axis = 0; axis < 2; ++axis)
        {
            if (!elementName.StartsWith(String(kAnchorPrefixes[axis])))
                continue;
            // Maps the axis to its pair of edges: the vertical axis, 1, uses 2 and 3, so
            // "vAnchorB" fills edges[3].
            const int nearIndex = axis * 2;
            const int farIndex = nearIndex + 1;
            if (elementName.GetLength() == kAnchorPrefixLength)
            {
                ReadAnchorEdge(*element, axis, true, edges[nearIndex], described[nearIndex], context);
                // The name without a letter describes the whole axis by its near edge. The far
                // edge is marked as described so that its default is really passed and replaces
                // what the control had.
                edges[farIndex] = Control::AnchorEdge();
                described[farIndex] = true;
            }
            else if (elementName.GetLength() == kAnchorPrefixLength + 1 &&
                     elementName.GetAt(kAnchorPrefixLength) == u'A')
            {
                ReadAnchorEdge(*element, axis, true, edges[nearIndex], described[nearIndex], context);
            }
            else if (elementName.GetLength() == kAnchorPrefixLength + 1 &&
                     elementName.GetAt(kAnchorPrefixLength) == u'B')
            {
                ReadAnchorEdge(*element, axis, false, edges[farIndex], described[farIndex], context);
            }
        }
    }
    // If no element was recognised, the present anchors stay untouched.
    if (described[0] || described[1] || described[2] || described[3])
        boundControl->SetAnchors(described[0] ? &edges[0] : nullptr, described[1] ? &edges[1] : nullptr,
                                 described[2] ? &edges[2] : nullptr, described[3] ? &edges[3] : nullptr);
}

// An element without attributes resets the edge to its default; otherwise the attributes present
// overwrite their fields and the others are kept.
void LuaControl::ReadAnchorEdge(const XMLDOMNode& element, int axis, bool nearEdge, Control::AnchorEdge& edge,
                                bool& described, LoadContext& context)
{
    if (element.GetAttributes().IsEmpty())
    {
        edge = Control::AnchorEdge();
        described = true;
        return;
    }
    if (!described)
    {
        // The first element for an edge starts from what the control has now. A second one for the
        // same edge builds on the first, since `described` is then already true.
        edge = *boundControl->GetAnchorEdge(axis, nearEdge);
        described = true;
    }
    bool placed = false;
    String value;
    if (element.GetAttribute("point", value))
    {
        u32 pos = 0;
        if (ParseAnchorPoint(edge.ownFraction, value, pos))
        {
            placed = true;
            // The second point defaults to the first: "right" gives 1 for both fractions,
            // "right,left" gives 1 and 0, and "right,#" gives 1 and keeps the dependent fraction.
            float dependentPoint = edge.dependentFraction;
            bool dependentRead = false;
            if (pos < value.GetLength())
            {
                ++pos;
                dependentRead = ParseAnchorPoint(dependentPoint, value, pos);
            }
            edge.dependentFraction = dependentRead ? dependentPoint : edge.ownFraction;
        }
    }
    if (element.GetAttribute("offset", value))
    {
        float* fields[3] = {&edge.offset, &edge.ownOffset, &edge.dependentOffset};
        u32 pos = 0;
        u32 fieldsRead = 0;
        ReadSeparatedFields(3, value, pos, [&](u32 index, u32& at) {
            const bool read = FromStringOrKeep(*fields[index], value, at);
            // One field read is enough for the edge to count as placed, which matters for the
            // fallback to the parent at the end.
            fieldsRead += read ? 1 : 0;
            return read;
        });
        placed = placed || fieldsRead > 0;
    }
    if (element.GetAttribute("dependent", value))
    {
        // An empty name stands for the parent. Any other name switches that off, even if it leads
        // to no control and leaves the dependent null.
        edge.relativeToParent = value.IsEmpty();
        edge.dependent =
            value.IsEmpty() ? nullptr : ControlOfValue(LuaLookup(context.GetCurrentObject(), value));
    }
    // An edge with a point or an offset needs something to be measured from, so without a
    // dependent control it falls back to the parent. This also covers a name that was not found.
    if (placed && edge.dependent == nullptr && !edge.relativeToParent)
        edge.relativeToParent = true;
}

// Needs a non-null blendable, which Load checks before calling.
void LuaControl::ReadBlendProperties(const XMLDOMNode& node, LoadContext& /*context*/)
{
    String value;
    float alpha = 0.0f;
    if (node.GetAttribute("alpha", value) && FromString(alpha, value))
        blendable->SetAlpha(alpha);
    if (node.GetAttribute("blendColor", value))
    {
        // The kept colour is premultiplied; fields start from its straight form.
        const Color& kept = blendable->GetBlendColor();
        // A kept colour of (0.25, 0, 0, 0.5) becomes (0.5, 0, 0, 0.5). With an alpha of 0 there is
        // nothing to divide by, so the colour is taken as it is.
        Color color = kept.a > 0.0f ? Color(kept.r / kept.a, kept.g / kept.a, kept.b / kept.a, kept.a) : kept;
        u32 pos = 0;
        if (FromStringOrKeep(color, value, pos))
            blendable->SetBlendColor(color);
    }
}

// Needs a non-null renderControl, which Load checks before calling.
void LuaControl::ReadTextProperties(const XMLDOMNode& node, LoadContext& context)
{
    String value;
    bool flag = false;
    if (node.GetAttribute("transparent", value) && FromString(flag, value))
        renderControl->SetTransparent(flag);

    RefPointer<Texture> image;
    Rect rectangle = renderControl->GetImageRect();
    bool imageGiven = false;
    bool rectangleGiven = false;
    ReadImage(node, image, rectangle, imageGiven, rectangleGiven, boundControl->GetManager());
    // A new image takes the rectangle with it, or null if none was given. A rectangle without an
    // image changes only the part shown of the present image.
    if (imageGiven)
        renderControl->SetImage(image.Get(), rectangleGiven ? &rectangle : nullptr);
    else if (rectangleGiven)
        renderControl->SetImageRectangle(&rectangle);

    if (node.GetAttribute("drawImageAsFrame", value))
    {
        float widths[3] = {};
        float heights[3] = {};
        bool fillCentre = false;
        u32 pos = 0;
        // The text lists three widths, three heights and then the flag for the centre. A size that
        // is missing or cannot be read becomes 0, so "4,8,4" gives those widths and heights of 0.
        float* fields[6] = {&widths[0], &widths[1], &widths[2], &heights[0], &heights[1], &heights[2]};
        for (u32 index = 0; index < 6; ++index)
        {
            if (index != 0 && pos < value.GetLength())
                ++pos;
            if (!FromString(*fields[index], value, pos))
                *fields[index] = 0.0f;
        }
        if (pos < value.GetLength())
            ++pos;
        FromString(fillCentre, value, pos);
        renderControl->SetFrameBorders(widths, heights, fillCentre);
        renderControl->SetDrawImageAsFrame(true);
    }

    RefPointer<Font> font;
    if (ReadFont(node, context.GetLayoutRoot(), font, boundControl->GetManager()) && font)
        renderControl->SetFont(font.Get());
    if (node.GetAttribute("text", value))
        renderControl->SetText(value);
    // Read after "text", so it wins if an element has both.
    if (node.GetAttribute("locText", value))
        renderControl->SetText(LocalizedString(value).GetText());

    // The position of a name is the value handed to the setter: Left 0, Right 1, Center 2.
    // Reordering the names would change the alignment.
    static const char* const horizontal[3] = {"Left", "Right", "Center"};
    static const char* const vertical[3] = {"Top", "Bottom", "Center"};
    int alignment = 0;
    if (node.GetAttribute("hAlignment", value) && ParseAlignment(value, horizontal, alignment))
        renderControl->SetHorizontalAlignment(alignment);
    if (node.GetAttribute("vAlignment", value) && ParseAlignment(value, vertical, alignment))
        renderControl->SetVerticalAlignment(alignment);
    float offset = 0.0f;
    if (node.GetAttribute("hAlignmentOffset", value) && FromString(offset, value))
        renderControl->SetHorizontalAlignmentOffset(offset);
    if (node.GetAttribute("vAlignmentOffset", value) && FromString(offset, value))
        renderControl->SetVerticalAlignmentOffset(offset);

    // Resizing depends on the text and font, so it must stay below the lines that set them.
    if (node.GetAttribute("resizeToFitText", value))
    {
        u32 width = 0;
        // "#" takes the width of the present text layout, or 0 if there is none; otherwise the
        // attribute must be a whole number.
        if (value == String("#"))
        {
            RefPointer<TextLayoutRender> layout;
            renderControl->GetTextLayout(layout, false);
            renderControl->ResizeToFitText(layout ? static_cast<int>(layout->GetWidth()) : 0);
        }
        else if (FromString(width, value))
        {
            renderControl->ResizeToFitText(static_cast<int>(width));
        }
    }
    // Comes after the width has been settled, since the height of wrapped text follows from it.
    if (node.GetAttribute("resizeHeightToFitText", value))
        renderControl->ResizeHeightToFitText();
}

// The parameter names must match, in number and order, what is pushed when the event is called:
// CallMouseHandler pushes x, y and button, OnChar the character, the modifiers and the repeat
// flag.
void LuaControl::DefineEventHandlers(const XMLDOMNode& node, LoadContext& context)
{
    static const char* const plainEvents[] = {"OnRectangleChanged", "OnShown", "OnHidden", "OnEnabled",
                                              "OnDisabled"};
    static const char* const mouseEvents[] = {"OnMousePressed", "OnMouseReleased", "OnMouseClicked"};
    for (const char* event : plainEvents)
        DefineEventHandler(node, event, "", context);
    for (const char* event : mouseEvents)
        DefineEventHandler(node, event, "x,y,button", context);
    DefineEventHandler(node, "OnChar", "char,modifiers,repeated", context);
    // Updates are connected only for an element that defines this handler; null selects the
    // manager of the control.
    if (DefineEventHandler(node, "OnUpdate", "", context))
        ConnectUpdater(nullptr);
}

void LuaControl::ReadAugmentations(const XMLDOMNode& node, LoadContext& context)
{
    CreateChildren(String("Augmentations"), node, context);
}

// A binding can observe other controls besides its own, as a container does with its content, so
// events from other senders are ignored. The handlers below make the same test.
void LuaControl::OnRectangleChanged(Control* sender, const Vector2&, const Vector2&)
{
    if (sender == boundControl)
        CallBoundLuaMethod(this, "OnRectangleChanged", false, 0);
}

void LuaControl::OnShown(Control* sender)
{
    if (sender == boundControl)
        CallBoundLuaMethod(this, "OnShown", false, 0);
}

void LuaControl::OnHidden(Control* sender)
{
    if (sender == boundControl)
        CallBoundLuaMethod(this, "OnHidden", false, 0);
}

void LuaControl::OnEnabled(Control* sender)
{
    if (sender == boundControl)
        CallBoundLuaMethod(this, "OnEnabled", false, 0);
}

void LuaControl::OnDisabled(Control* sender)
{
    if (sender == boundControl)
        CallBoundLuaMethod(this, "OnDisabled", false, 0);
}

// The handler is looked up by name at each event, so a script can replace or remove it at run
// time. Without a table or a handler the event is dropped silently.
void LuaControl::CallMouseHandler(const char* event, const Vector2& point, int button)
{
    const LuaPlus::LuaObject table = GetLuaObject(this);
    if (!table.IsTable())
        return;
    const LuaPlus::LuaObject method = table.GetByName(event);
    if (method.IsNil())
        return;
    // The handler may destroy the table and with it the last reference to this binding; this one
    // lasts until the call has returned.
    const RefPointer<LuaControl> keepAlive(this);
    LuaCall call(method);
    // The table goes first, as the handler's self.
    call.PushObject(table).PushNumber(point.x).PushNumber(point.y).PushNumber(button);
    call.Call(0);
}

void LuaControl::OnMousePressed(Control* sender, const Vector2& point, int button)
{
    if (sender == boundControl)
        CallMouseHandler("OnMousePressed", point, button);
}

void LuaControl::OnMouseReleased(Control* sender, const Vector2& point, int button)
{
    if (sender == boundControl)
        CallMouseHandler("OnMouseReleased", point, button);
}

void LuaControl::OnMouseClicked(Control* sender, const Vector2& point, int button)
{
    if (sender == boundControl)
        CallMouseHandler("OnMouseClicked", point, button);
}

void LuaControl::OnChar(Control* sender, u16 character, u32 modifiers, bool repeat)
{
    if (sender != boundControl)
        return;
    const LuaPlus::LuaObject table = GetLuaObject(this);
    if (!table.IsTable())
        return;
    const LuaPlus::LuaObject method = table.GetByName("OnChar");
    if (method.IsNil())
        return;
    const RefPointer<LuaControl> keepAlive(this);
    LuaCall call(method);
    call.PushObject(table);
    // The array has no terminator, so the length of 1 is passed along with it.
    const UniChar text[1] = {character};
    LuaCallPushString(call, String(text, 1));
    call.PushNumber(modifiers).PushBoolean(repeat);
    call.Call(0);
}

// While DetachFromControl or DisconnectAll cuts the link, the augmentation still names the sender
// and nothing more happens here. Only when the augmentation has already lost the control are the
// pointers cleared.
void LuaControl::OnDisconnected(Control* sender)
{
    // A control that goes away first leaves its binding without a control.
    if (sender == boundControl && ControlAugmentation::GetControl() != sender)
        DetachFromControl();
}

// The script may drop the binding during its own update, so a reference is held for the length of
// the call.
void LuaControl::Update()
{
    const RefPointer<LuaControl> keepAlive(this);
    CallBoundLuaMethod(this, "OnUpdate", false, 0);
}

} // namespace VARO
