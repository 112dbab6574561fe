/*
 * Runs typed Lua lines in a live state and prints what comes of them. OnCreate builds the input
 * field and the output and places both under this control; from then on OnTextEntered drives the
 * work, sending a line to Inspect or Run, whose results reach the output through Print. While a
 * line runs, the global _ERRORREPORTER is swapped for Report, so errors land in the output. The
 * Lua state is kept as a plain pointer and must outlive its use here.
 */
#include "Script/LuaConsole.h"

#include "Base/ObjectFactory.h"
#include "Base/Preferences.h"
#include "Base/ValueText.h"
#include "Platform/Qt/Font.h"
#include "Script/BindableLuaObject.h"
#include "Script/LuaBinding.h"
#include "Script/LuaObject.h"
#include "Script/LuaProtectedCall.h"
#include "Script/LuaState.h"
#include "Script/LuaValueConversions.h"
#include "Script/LuaWideString.h"
#include "UI/ControlManager.h"
#include "UI/ScrollContainerControl.h"
#include "UI/SliderAugmentation.h"
#include "UI/TextInputControl.h"
#include "UI/TextOutputControl.h"

#include <typeinfo>

namespace VARO {

LuaConsole::LuaConsole(ControlManager* owner, ScrollContainerControl* scrollContainer, LuaPlus::LuaState* lua)
    : BufferedAbleRenderControl(owner), scroll(scrollContainer), luaState(lua)
{
}

LuaConsole::~LuaConsole() = default;

bool LuaConsole::IsDeveloperMode()
{
    const RefPointer<Preferences> preferences = Preferences::Get();
    String text;
    if (!preferences || !preferences->GetPreference(String("DeveloperMode"), text))
        return false;
    bool on = false;
    // Text that cannot be read as a boolean counts as off.
    return FromString(on, text) && on;
}

RefPointer<LuaConsole> LuaConsole::CreateForDeveloper(ControlManager* manager, ScrollContainerControl* scroll,
                                                      LuaPlus::LuaState* state)
{
    if (!IsDeveloperMode() || manager == nullptr || scroll == nullptr || state == nullptr)
        return RefPointer<LuaConsole>();
    RefPointer<LuaConsole> console = Make<LuaConsole>(manager, scroll, state);
    if (!console->OnCreate())
        return RefPointer<LuaConsole>();
    return console;
}

void LuaConsole::FinalRelease()
{
    if (inputLine)
        TextInputControlObserver::Disconnect(inputLine.Get());
    // Takes subjects from the end until none is left; the loop relies on each Disconnect removing
    // its subject from the list.
    while (!ControlObserver::GetSubjects().IsEmpty())
        ControlObserver::Disconnect(ControlObserver::GetSubjects().GetLast());
    BufferedAbleRenderControl::FinalRelease();
}

bool LuaConsole::OnCreate()
{
    ControlManager* owner = GetManager();
    ObjectFactory* factory = owner->GetObjectFactory();
    if (factory == nullptr)
        return false;
    Font::SystemTypeFontArgs fontArgs;
    fontArgs.type = FontKind;
    fontArgs.size = FontSize;
    fontArgs.color = Color(0.0f, 0.0f, 0.0f, 1.0f);
    const RefPointer<Font> font = factory->Make<Font>(&fontArgs);
    if (!font)
        return false;

    // The member inputLine is set once the native field exists, so a failed build leaves it null
    // and FinalRelease has no input to disconnect; the half-made field is taken off its parent.
    const RefPointer<TextInputControl> input = Make<TextInputControl>(owner);
    if (!input->Create(this, nullptr, Control::StyleShown, Rect(), 0, false) ||
        !input->CreateNativeTextField())
    {
        input->SetParent(nullptr, nullptr);
        return false;
    }
    inputLine = input;
    inputLine->SetFont(font.Get());
    inputLine->SetText(String());
    inputLine->ResizeHeightToFitLines(1);
    inputLine->SetAxisMarginAnchors(Control::AxisHorizontal, 0.0f, 0.0f, this);
    inputLine->SetAnchor(Control::AxisVertical, Control::AlignFar, Control::AlignFar, 0.0f, this);
    inputLine->SetEnable(true);
    inputLine->SetVisible(true);
    TextInputControlObserver::Connect(inputLine.Get());
    ControlObserver::Connect(inputLine.Get());

    output = Make<TextOutputControl>(owner);
    output->InitializeLayout();
    // Created without a parent, because the scroll container takes it in as its content below.
    output->Create(nullptr, nullptr, Control::StyleShown, Rect(), 0, false);
    output->SetFont(font.Get());
    output->SetAxisMarginAnchors(Control::AxisHorizontal, 0.0f, 0.0f, nullptr);

    // Room for the input line and as much again for output: an input 20 high gives a minimum of 10
    // by 40. The input must have its one-line height by now.
    SetMinSize(Vector2(10.0f, 2.0f * inputLine->GetSize().y));

    scroll->SetContent(output.Get());
    scroll->SetParent(this, nullptr);
    scroll->SetAxisMarginAnchors(Control::AxisHorizontal, 0.0f, 0.0f, this);
    // The scrolled area runs from the near edge of the console to the near edge of the input line,
    // so it takes the height that the input leaves.
    scroll->SetAnchorRange(Control::AxisVertical, Control::AlignNear, Control::AlignNear, 0.0f, this,
                           Control::AlignFar, Control::AlignNear, 0.0f, inputLine.Get());

    SetVisible(true);
    SetEnable(true);
    SetActive(true);
    return true;
}

void LuaConsole::OnShown(Control* control)
{
    if (control != nullptr && control == inputLine.Get())
        inputLine->SetFocus(true);
}

void LuaConsole::OnTextEntered(TextInputControl* input)
{
    if (input == nullptr || input != inputLine.Get())
        return;
    // The line may close the console; this reference keeps the object, which Report reaches
    // through a bare pointer, alive until the run is over.
    const RefPointer<LuaConsole> keepAlive(this);
    const String text = input->GetText();
    input->SetText(String());
    if (text.IsEmpty())
        return;
    String echo(">");
    echo += text;
    Print(echo);
    // Lines starting with a slash never reach Lua, even when Inspect does not know them and prints
    // nothing.
    if (text.StartsWith(UniChar('/')))
        Inspect(text);
    else
        Run(text);
}

void LuaConsole::Inspect(const String& text)
{
    // The blank after the command is required: "/p a.b" is accepted, "/print" is not.
    const bool inspect = text == String("/p") || (text.GetLength() >= 3 && text.StartsWith(String("/p ")));
    if (!inspect || luaState == nullptr)
        return;
    // Skips the two characters of the command: "/p a.b" leaves " a.b", and Trim takes off the
    // blank.
    String path(text, 2, String::npos);
    path.Trim();
    const LuaPlus::LuaObject value = LuaLookup(luaState->GetGlobals(), path);
    lua_State* lua = luaState->GetCState();
    // A path that names nothing gives a nil without a state.
    if (value.GetState() != nullptr)
        value.Push();
    else
        lua_pushnil(lua);
    const String shown = FormatValue(lua, lua_gettop(lua), true);
    lua_pop(lua, 1);
    Print(shown);
}

void LuaConsole::Run(const String& text)
{
    if (luaState == nullptr)
        return;
    lua_State* lua = luaState->GetCState();
    const int top = lua_gettop(lua);
    // The previous reporter stays on the stack at index kept while the line runs, and the restore
    // below reads it from there.
    lua_getglobal(lua, "_ERRORREPORTER");
    const int kept = lua_gettop(lua);
    lua_pushlightuserdata(lua, this);
    lua_pushcclosure(lua, Report, 1);
    lua_setglobal(lua, "_ERRORREPORTER");
    if (LuaLoadWideBuffer(luaState, text.GetUTF16(), text.GetLength(), nullptr))
        LuaPCall(lua, 0, 0);
    // Reached after a failed load or call too, and overrides whatever the line itself assigned to
    // the global; lua_settop then clears what is left on the stack.
    lua_pushvalue(lua, kept);
    lua_setglobal(lua, "_ERRORREPORTER");
    lua_settop(lua, top);
}

int LuaConsole::Report(lua_State* state)
{
    auto* console = static_cast<LuaConsole*>(lua_touserdata(state, lua_upvalueindex(1)));
    const char* message = lua_isstring(state, 1) ? lua_tostring(state, 1) : nullptr;
    if (console != nullptr && message != nullptr)
        console->Print(String(message));
    return 0;
}

void LuaConsole::Print(const String& text)
{
    if (!output)
        return;
    output->AddLine(text);
    ScrollToEnd();
}

void LuaConsole::ScrollToEnd()
{
    if (SliderAugmentation* slider = scroll ? scroll->GetSlider(true) : nullptr)
        slider->SetValue(output->GetSize().y, true);
}

String LuaConsole::FormatValue(lua_State* state, int index, bool withEntries)
{
    // Pushing below must not move the value.
    if (index < 0 && index > LUA_REGISTRYINDEX)
        index = lua_gettop(state) + index + 1;
    switch (lua_type(state, index))
    {
    case LUA_TNIL:
    case LUA_TNONE:
        return String("nil");
    case LUA_TBOOLEAN:
        return String(lua_toboolean(state, index) ? "true" : "false");
    // Read with lua_tonumber because lua_tolstring would turn the value itself into a string, and
    // lua_next below gets confused by a key changed that way.
    case LUA_TNUMBER: {
        String number;
        number.Append(static_cast<double>(lua_tonumber(state, index)));
        return number;
    }
    case LUA_TSTRING: {
        std::size_t length = 0;
        const char* bytes = lua_tolstring(state, index, &length);
        return String::Quoted(LuaBytesToString(bytes, length));
    }
    case LUA_TFUNCTION:
        return String(lua_iscfunction(state, index) ? "[C Function]" : "[Lua Function]");
    case LUA_TLIGHTUSERDATA:
        return String("[Light user data]");
    case LUA_TTHREAD:
        return String("[Thread]");
    case LUA_TUSERDATA: {
        std::size_t length = 0;
        if (const UniChar* units = ToWideString(state, index, &length))
            return String::Quoted(String(units, static_cast<u32>(length)));
        return String("[User data]");
    }
    default:
        break;
    }

    String shown("[Table]");
    if (BindableLuaObject* bound = GetBoundObject(state, index))
    {
        shown += " - bound to [";
        shown += typeid(*bound).name();
        shown += "]";
    }
    if (!withEntries)
        return shown;
    // lua_next takes the previous key from the top of the stack, so each round pops the value and
    // leaves the key. Entries are formatted without entries of their own, so a table that contains
    // itself, such as _G, still comes to an end.
    lua_pushnil(state);
    while (lua_next(state, index) != 0)
    {
        shown += "\r\n  ";
        shown += FormatValue(state, -2, false);
        shown += " = ";
        shown += FormatValue(state, -1, false);
        lua_pop(state, 1);
    }
    return shown;
}

} // namespace VARO
