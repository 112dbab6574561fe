/*
 * Lets scripts and layouts create and drive a native text field. Registration passes the layouts
 * and the control manager to the script functions as upvalues. Creation makes the control and its
 * native field first and then a binding for it; attaching records the text control and starts
 * observing it, and its text events come back through one relay as script events. Detaching stops
 * the observing and clears the pointer.
 */
#include "Script/LuaTextInputControl.h"

#include "Base/Color.h"
#include "Base/ValueText.h"
#include "Platform/Qt/Font.h"
#include "Resources/XMLDOM.h"
#include "Script/LuaArgumentErrors.h"
#include "Script/LuaBinding.h"
#include "Script/LuaClasses.h"
#include "Script/LuaEvent.h"
#include "Script/LuaState.h"
#include "Script/LuaValueConversions.h"
#include "UI/TextInputControl.h"

namespace VARO {

namespace {

// False, with nothing made, when the window has no native text field.
bool CreateBound(lua_State* state)
{
    // The upvalue was put there by RegisterLuaClass.
    ControlManager* manager = static_cast<ControlManager*>(lua_touserdata(state, lua_upvalueindex(1)));
    const RefPointer<TextInputControl> control = Make<TextInputControl>(manager);
    // Tried before the binding exists, so a failure has only the local control to drop and the
    // script's table stays unbound.
    if (!control->CreateNativeTextField())
        return false;
    const RefPointer<LuaTextInputControl> binding = Make<LuaTextInputControl>();
    LuaPlus::LuaObject self(state, 1);
    const LuaPlus::LuaObject parent(state, 2);
    binding->Create(self, parent, LuaPlus::LuaObject(), control.Get(), LuaControl::CreateStyle, Rect(), 0,
                    false);
    return true;
}

// The work sits in CreateBound so that its references are already released when luaL_error leaves
// without returning. SetFont and ApplyFontDescription are split in the same way.
int CreateTextInputControl(lua_State* state)
{
    GetUnboundSelf(state);
    // A table left unbound would fail later, far from the cause.
    if (!CreateBound(state))
        return luaL_error(state, "TextInputControl: the window has no native text field");
    return 0;
}

int SetTextTextInputControl(lua_State* state)
{
    LuaTextInputControl* binding = LuaTextInputControl::CheckSelf(state, 1);
    const String text = LuaCheckString(state, 2);
    // Holds the control through the call, in case a script handler run by the change lets go of
    // it.
    const RefPointer<TextInputControl> input(binding->GetTextInput());
    input->SetText(text);
    return 0;
}

int GetText(lua_State* state)
{
    LuaPushString(state, LuaTextInputControl::CheckSelf(state, 1)->GetTextInput()->GetText());
    return 1;
}

int ResizeHeightToFitLines(lua_State* state)
{
    TextInputControl* input = LuaTextInputControl::CheckSelf(state, 1)->GetTextInput();
    const lua_Integer lines = luaL_checkinteger(state, 2);
    input->ResizeHeightToFitLines(static_cast<u32>(lines));
    return 0;
}

// False, with the error message pushed, when the description names no font.
bool ApplyFontDescription(lua_State* state, TextInputControl* input)
{
    const String description = LuaCheckString(state, 2);
    RefPointer<Font> font;
    // Without the layouts no font is looked up, and the description is reported as invalid.
    if (const XMLDOMNode* layouts = LuaLayout::GetLayoutRootUpvalue(state, 1))
        LuaLayout::ParseFontDescription(description, *layouts, font, input->GetManager());
    if (font)
    {
        input->SetFont(font.Get());
        return true;
    }
    String message(description);
    message += " does not specify a valid font description";
    const AString utf8 = message.ToUTF8();
    // Lua copies the bytes, so the message outlives the local strings; SetFont reads it from the
    // top of the stack.
    lua_pushlstring(state, utf8.GetData(), utf8.GetLength());
    return false;
}

int SetFont(lua_State* state)
{
    TextInputControl* input = LuaTextInputControl::CheckSelf(state, 1)->GetTextInput();
    if (!ApplyFontDescription(state, input))
        LuaArgError(state, 2, lua_tostring(state, -1));
    return 0;
}

const luaL_Reg textInputControlMethods[] = {
    {"SetText", SetTextTextInputControl},
    {"GetText", GetText},
    {"ResizeHeightToFitLines", ResizeHeightToFitLines},
    {nullptr, nullptr},
};

// Kept apart from the plain methods because SetFont needs the layouts as its upvalue, as Create
// needs the manager.
const luaL_Reg fontFunction[] = {
    {"SetFont", SetFont},
    {nullptr, nullptr},
};

const luaL_Reg textInputControlCreateFunction[] = {
    {"Create", CreateTextInputControl},
    {nullptr, nullptr},
};

} // namespace

void LuaTextInputControl::RegisterLuaClass(LuaPlus::LuaState* state, ControlManager* manager,
                                           const XMLDOMNode& layouts)
{
    LuaPlus::LuaObject classTable =
        VARO::RegisterLuaClass(state, "TextInputControl", "Control", textInputControlMethods);
    const LuaPlus::LuaObject layoutsUpvalue = LuaLayout::MakeLayoutRootUpvalue(state->GetCState(), layouts);
    classTable.RegisterFunctions(fontFunction, &layoutsUpvalue, 1);
    // A light userdata is a bare pointer that Lua does not own, so the manager must live as long
    // as scripts can call Create.
    lua_pushlightuserdata(state->GetCState(), manager);
    // Taken while the pointer is still on the stack, hence before the pop.
    const LuaPlus::LuaObject upvalue(state->GetCState(), -1);
    lua_pop(state->GetCState(), 1);
    classTable.RegisterFunctions(textInputControlCreateFunction, &upvalue, 1);
}

// Rejects a table bound to something else as well as a binding whose text control is gone, which
// is why callers use GetTextInput without a null check.
LuaTextInputControl* LuaTextInputControl::CheckSelf(lua_State* state, int index)
{
    BindableLuaObject* bound = GetBoundObject(state, index);
    auto* binding = dynamic_cast<LuaTextInputControl*>(bound);
    if (binding == nullptr || binding->GetTextInput() == nullptr)
        LuaArgTypeError(state, index, bound != nullptr ? typeid(*bound).name() : nullptr,
                        typeid(TextInputControl).name());
    return binding;
}

void LuaTextInputControl::FinalRelease()
{
    // The base stops observing through DisconnectAll.
    LuaControl::FinalRelease();
}

void LuaTextInputControl::Load(const XMLDOMNode& node, LoadContext& context)
{
    // The steps below use members after calls that may run other code, so the object is held to
    // the end.
    const RefPointer<LuaTextInputControl> keepAlive(this);
    LuaControl::Load(node, context);
    if (textInput == nullptr)
        return;
    const RefPointer<TextInputControl> input(textInput);
    RefPointer<Font> font;
    // The font is set before the height is fitted, so the fitting works with the new font.
    if (ReadFont(node, context.GetLayoutRoot(), font, input->GetManager()) && font)
        input->SetFont(font.Get());
    String value;
    if (node.GetAttribute("text", value))
        input->SetText(value);
    u32 lines = 0;
    if (node.GetAttribute("resizeHeightToFitLines", value) && FromString(lines, value))
        input->ResizeHeightToFitLines(lines);
    if (node.GetAttribute("mode", value))
    {
        // Starts from the current type and sets it only when parsing succeeds, so an unreadable
        // mode changes nothing. The disabled color below is treated the same way.
        int type = input->GetInputType();
        u32 pos = 0;
        if (TextInputControl::ParseInputType(type, value, pos))
            input->SetInputType(type);
    }
    if (node.GetAttribute("disabledColor", value))
    {
        Color color = input->GetDisabledColor();
        u32 pos = 0;
        if (FromString(color, value, pos))
            input->SetDisabledColor(color);
    }
    // Defined after the text is set, so the layout's initial text comes before its own
    // OnTextChanged handler exists.
    DefineEventHandler(node, "OnTextEntered", "sender", context);
    DefineEventHandler(node, "OnTextChanged", "sender", context);
}

void LuaTextInputControl::DisconnectAll()
{
    // Ends only because Disconnect takes the subject out of this list.
    while (!TextInputControlObserver::GetSubjects().IsEmpty())
        TextInputControlObserver::Disconnect(TextInputControlObserver::GetSubjects().GetLast());
    LuaControl::DisconnectAll();
}

bool LuaTextInputControl::AttachToControl(Control* target, const String& augmentationName)
{
    if (!LuaControl::AttachToControl(target, augmentationName))
        return false;
    // A control of another type gives null. Attaching still succeeds, but Load then skips the text
    // attributes and CheckSelf rejects the binding.
    textInput = dynamic_cast<TextInputControl*>(target);
    if (textInput != nullptr)
        TextInputControlObserver::Connect(textInput);
    return true;
}

void LuaTextInputControl::DetachFromControl()
{
    // Needs the pointer, so it comes before the pointer is cleared and before the base lets go of
    // the control.
    if (textInput != nullptr)
        TextInputControlObserver::Disconnect(textInput);
    textInput = nullptr;
    LuaControl::DetachFromControl();
}

void LuaTextInputControl::OnTextEntered(TextInputControl* sender)
{
    Relay(sender, "OnTextEntered");
}

void LuaTextInputControl::OnTextChanged(TextInputControl* sender)
{
    Relay(sender, "OnTextChanged");
}

void LuaTextInputControl::Relay(TextInputControl* sender, const char* event)
{
    // Drops events from any other control, and every event once detaching has cleared textInput.
    if (sender == nullptr || sender != textInput)
        return;
    const LuaPlus::LuaObject table = GetLuaObject(this);
    // The script receives its own table, not the native control, as the "sender" named in Load.
    CallBoundLuaEvent(this, event, [&table](LuaCall& call) { call.PushObject(table); });
}

} // namespace VARO
