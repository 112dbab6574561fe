/*
 * Connects a button control with its script table and with a command. Loading passes the layout
 * node to the base class, looks up the command by its path, then reads one child element per
 * button state; attributes on the node itself are spread over all states by ReadTextProperties.
 * The command's enabled state flows to the button when it connects, when it changes and when a
 * control is attached, while a primary click flows the other way and runs the command. The typed
 * button pointer is set only between attach and detach, and the methods that need it do nothing
 * while it is null.
 */
#include "Script/LuaButtonControl.h"

#include "Base/Color.h"
#include "Base/Command.h"
#include "Platform/Qt/Font.h"
#include "Resources/LocalizedString.h"
#include "Script/CursorNameTable.h"
#include "Script/LuaBinding.h"
#include "Script/LuaClasses.h"
#include "Script/LuaCommandAdapter.h"
#include "Script/LuaState.h"
#include "Script/LuaValueConversions.h"
#include "UI/ButtonControl.h"

namespace VARO {

namespace {

// The position is the state index handed to the button, so \"Down\" describes state 2; the order
// must match the button's own numbering of states.
const char* const kStateElements[ButtonControl::StateCount] = {"Up", "Over", "Down", "Disabled"};

int CreateButtonControl(lua_State* state)
{
    // Checked before either RefPointer exists, since a raised argument error jumps past
    // destructors.
    LuaPlus::LuaObject self = GetUnboundSelf(state);
    // The manager is a bare pointer stored as an upvalue by RegisterLuaClass, so it has to outlive
    // the script functions.
    ControlManager* manager = static_cast<ControlManager*>(lua_touserdata(state, lua_upvalueindex(1)));
    const RefPointer<ButtonControl> control = Make<ButtonControl>(manager);
    control->OnCreate();
    const RefPointer<LuaButtonControl> binding = Make<LuaButtonControl>();
    LuaControl::CompleteCreate(state, binding.Get(), control.Get());
    return 0;
}

const luaL_Reg buttonControlCreateFunction[] = {
    {"Create", CreateButtonControl},
    {nullptr, nullptr},
};

// The blend colour with straight alpha, as descriptions keep it.
Color StraightBlendColor(const BufferedAbleRenderControl& control)
{
    const Color& kept = control.GetBlendColor();
    // Undoes the premultiplication: a kept (0.25, 0.5, 0, 0.5) gives (0.5, 1, 0, 0.5). At zero
    // alpha the colour is returned as it is, which avoids a division by zero.
    return kept.a > 0.0f ? Color(kept.r / kept.a, kept.g / kept.a, kept.b / kept.a, kept.a) : kept;
}

} // namespace

LuaButtonControl::LuaButtonControl() = default;

LuaButtonControl::~LuaButtonControl() = default;

void LuaButtonControl::RegisterLuaClass(LuaPlus::LuaState* state, ControlManager* manager)
{
    LuaPlus::LuaObject classTable = VARO::RegisterLuaClass(state, "ButtonControl", "Control");
    lua_pushlightuserdata(state->GetCState(), manager);
    const LuaPlus::LuaObject upvalue(state->GetCState(), -1);
    lua_pop(state->GetCState(), 1);
    classTable.RegisterFunctions(buttonControlCreateFunction, &upvalue, 1);
}

void LuaButtonControl::FinalRelease()
{
    // Connections are cut before the base release, so no observed control or command still
    // notifies this object afterwards.
    DisconnectAll();
    Object::FinalRelease();
}

void LuaButtonControl::Load(const XMLDOMNode& node, LoadContext& context)
{
    // Holds a reference for the whole load, because members are still used after the base class
    // has run.
    const RefPointer<LuaButtonControl> keepAlive(this);
    LuaControl::Load(node, context);
    String path;
    // Read ahead of the button test, so the command is followed even when the bound control is no
    // button.
    if (node.GetAttribute("command", path))
        ObserveCommand(context.GetCurrentObject(), path, *this);
    if (button == nullptr)
        return;
    for (u32 index = 0; index < ButtonControl::StateCount; ++index)
        ReadStateDescription(static_cast<int>(index), kStateElements[index], node, context);
}

void LuaButtonControl::DisconnectAll()
{
    CommandObserver::Disconnect();
    LuaControl::DisconnectAll();
}

// The base class applies the attributes to the button first. Values such as font and image are
// then read back from the button and copied into each state's description, instead of being parsed
// a second time.
void LuaButtonControl::ReadTextProperties(const XMLDOMNode& node, LoadContext& context)
{
    LuaControl::ReadTextProperties(node, context);
    if (button == nullptr)
        return;

    BasicArray<ButtonControl::StateDescription> descriptions;
    bool taken = false;
    // Fetches the descriptions on first use only, so changes pile up in one array. With both
    // \"cursor\" and \"text\" given there is one fetch, two passes over the states and one write
    // at the end.
    auto forEachDescription = [&](auto change) {
        if (!taken)
        {
            button->GetStateDescriptions(descriptions);
            taken = true;
        }
        for (ButtonControl::StateDescription& description : descriptions)
            change(description);
    };

    String value;
    if (node.GetAttribute("cursor", value))
    {
        u32 shape = button->GetCursorShape();
        u32 pos = 0;
        // A name that can't be parsed leaves the cursors of all states alone.
        if (ParseCursorName(shape, value, pos))
            forEachDescription([shape](ButtonControl::StateDescription& d) { d.cursorShape = shape; });
    }
    // Only the attribute's presence matters here; the colour itself comes from the button,
    // converted to the straight alpha that descriptions hold.
    if (node.GetAttribute("blendColor", value) && !value.IsEmpty())
    {
        const Color color = StraightBlendColor(*button);
        forEachDescription([&color](ButtonControl::StateDescription& d) { d.color = color; });
    }
    if (node.GetAttribute("text", value))
        forEachDescription([&value](ButtonControl::StateDescription& d) { d.text = value; });
    // Comes after \"text\", so the localized text wins when both are given.
    if (node.GetAttribute("locText", value))
    {
        const String text = LocalizedString(value).GetText();
        forEachDescription([&text](ButtonControl::StateDescription& d) { d.text = text; });
    }
    if (node.GetAttribute("font", value))
    {
        RefPointer<Font> font;
        button->GetFont(font);
        forEachDescription([&font](ButtonControl::StateDescription& d) { d.font = font; });
    }
    if (node.GetAttribute("image", value))
    {
        const RefPointer<Texture> texture(button->GetImageTexture());
        const Rect rectangle = button->GetImageRect();
        forEachDescription([&](ButtonControl::StateDescription& d) {
            d.texture = texture;
            d.imageRect = rectangle;
        });
    }
    // Without a matching attribute nothing was fetched, and writing the empty array would replace
    // the states' looks.
    if (taken)
        button->SetStateDescriptions(descriptions);
}

void LuaButtonControl::ReadStateDescription(int index, const char* elementName, const XMLDOMNode& node,
                                            LoadContext& context)
{
    const XMLDOMNode* element = node.FindChild(elementName);
    const ButtonControl::StateDescription* existing =
        button != nullptr ? button->GetStateDescription(index) : nullptr;
    if (element == nullptr || existing == nullptr)
        return;
    // Works on a copy of the present description, so attributes missing from the element keep
    // their values and the button gets the result in one step.
    ButtonControl::StateDescription copy = *existing;
    String value;
    if (element->GetAttribute("blendColor", value))
    {
        u32 pos = 0;
        FromStringOrKeep(copy.color, value, pos);
    }
    RefPointer<Texture> image;
    // Starts from the present rectangle. A rectangle given alone changes the part shown of the
    // current texture, while a new image also stores whatever rectangle ReadImage leaves here.
    Rect rectangle = copy.imageRect;
    bool imageGiven = false;
    bool rectangleGiven = false;
    ReadImage(*element, image, rectangle, imageGiven, rectangleGiven, button->GetManager());
    if (imageGiven)
        copy.texture = image;
    if (imageGiven || rectangleGiven)
        copy.imageRect = rectangle;
    if (element->GetAttribute("text", value))
        copy.text = value;
    if (element->GetAttribute("locText", value))
        copy.text = LocalizedString(value).GetText();
    RefPointer<Font> font;
    if (ReadFont(*element, context.GetLayoutRoot(), font, button->GetManager()))
        copy.font = font;
    button->SetStateDescription(index, copy);
}

void LuaButtonControl::ObserveCommand(const LuaPlus::LuaObject& start, const String& path,
                                      CommandObserver& observer)
{
    const LuaPlus::LuaObject value = LuaLookup(start, path);
    if (value.IsNil())
    {
        observer.Disconnect();
        return;
    }
    BindableLuaObject* bound = GetBoundObject(value);
    Command* command = nullptr;
    // A command reaches scripts in two ways: wrapped in an adapter, whose adaptee is the command,
    // or as a bound object that is itself a command.
    if (LuaCommandAdapter* adapter = dynamic_cast<LuaCommandAdapter*>(bound))
        command = adapter->GetAdaptee();
    else
        command = dynamic_cast<Command*>(bound);
    if (command != nullptr)
        observer.Connect(command);
}

bool LuaButtonControl::AttachToControl(Control* target, const String& augmentationName)
{
    if (!LuaControl::AttachToControl(target, augmentationName))
        return false;
    // Null for a control of another kind; the attachment still succeeds and the button-specific
    // work is skipped.
    button = dynamic_cast<ButtonControl*>(target);
    // A command connected before the button was attached had no button to update in OnConnect, so
    // its enabled state is caught up here.
    if (Command* command = GetCommand(); command != nullptr && button != nullptr)
        button->SetEnable(command->GetEnable());
    return true;
}

void LuaButtonControl::DetachFromControl()
{
    // Cleared ahead of the base detach, so command notifications arriving during it no longer
    // touch the button.
    button = nullptr;
    LuaControl::DetachFromControl();
}

void LuaButtonControl::OnMouseClicked(Control* sender, const Vector2& point, int mouseButton)
{
    // The binding is used again after the base handler, which might otherwise give up the last
    // reference to it.
    const RefPointer<LuaButtonControl> keepAlive(this);
    LuaControl::OnMouseClicked(sender, point, mouseButton);
    // Tested after the base handler has run, so a click whose handler changed the bound control no
    // longer runs the command.
    if (mouseButton != 0 || sender != GetBoundControl())
        return;
    if (Command* command = GetCommand())
    {
        // Running the command may disconnect it from this binding, so it is held until Do returns.
        const RefPointer<Command> keepCommand(command);
        command->Do();
    }
}

void LuaButtonControl::OnConnect(Command* command)
{
    if (button != nullptr)
        button->SetEnable(command->GetEnable());
}

void LuaButtonControl::OnCommandEnabled(bool enabled)
{
    if (button != nullptr)
        button->SetEnable(enabled);
}

} // namespace VARO
