/*
 * Keeps a panel and its one content control in step. Rectangle changes of either arrive in
 * OnRectangleChanged: a change of the panel lays out the content, a change of the content resizes
 * the panel, and a shared depth counter bounds the echo between them. The full size lives apart
 * from the panel's current size, so minimising does not lose it, and both layout and the saved
 * preference use it. Stored state is applied once both a preference key and a bound control exist,
 * whether loading or attaching completes the pair.
 */
#include "Script/LuaWindowControl.h"

#include "Base/Preferences.h"
#include "Base/ValueText.h"
#include "Resources/XMLDOM.h"
#include "Script/LuaBinding.h"
#include "Script/LuaClasses.h"
#include "Script/LuaEvent.h"
#include "Script/LuaState.h"
#include "UI/RenderControl.h"

namespace VARO {

namespace {

// The content's top-left corner on a point of the window, on both axes.
constexpr u32 kNearEdges = 1u | (1u << 4);
// Left of the content inside the window's right edge while minimised.
constexpr float kMinimizedContentInset = 10.0f;

// The manager comes from upvalue 1, which RegisterLuaClass attaches to this function.
int CreateWindowControl(lua_State* state)
{
    GetUnboundSelf(state);
    ControlManager* manager = static_cast<ControlManager*>(lua_touserdata(state, lua_upvalueindex(1)));
    const RefPointer<RenderControl> control = Make<RenderControl>(manager);
    control->OnCreate();
    control->SetTransparent(true);
    // Clears one bit and leaves the control's other interaction flags as they were.
    control->SetInteractionFlags(control->GetInteractionFlags() & ~RenderControl::InteractionResizeToImage);
    const RefPointer<LuaWindowControl> binding = Make<LuaWindowControl>();
    LuaControl::CompleteCreate(state, binding.Get(), control.Get());
    return 0;
}

int Minimize(lua_State* state)
{
    LuaWindowControl::CheckSelf(state, 1)->SetMinimized(true);
    return 0;
}

int Restore(lua_State* state)
{
    LuaWindowControl::CheckSelf(state, 1)->SetMinimized(false);
    return 0;
}

const luaL_Reg windowControlMethods[] = {
    {"Minimize", Minimize},
    {"Restore", Restore},
    {nullptr, nullptr},
};

const luaL_Reg windowControlCreateFunction[] = {
    {"Create", CreateWindowControl},
    {nullptr, nullptr},
};

// Writes the value only after a successful parse, so a missing or malformed attribute leaves the
// caller's default in place.
bool ReadBoolAttribute(const XMLDOMNode& node, const char* name, bool& value)
{
    String text;
    bool parsed = false;
    if (!node.GetAttribute(name, text) || !FromString(parsed, text))
        return false;
    value = parsed;
    return true;
}

} // namespace

void LuaWindowControl::RegisterLuaClass(LuaPlus::LuaState* state, ControlManager* manager)
{
    LuaPlus::LuaObject classTable =
        VARO::RegisterLuaClass(state, "WindowControl", "Control", windowControlMethods);
    // The stack serves only to wrap the pointer as a LuaObject, and the pop leaves it balanced.
    // Light userdata is a bare pointer that owns nothing, so the manager must outlive every use of
    // "Create".
    lua_pushlightuserdata(state->GetCState(), manager);
    const LuaPlus::LuaObject upvalue(state->GetCState(), -1);
    lua_pop(state->GetCState(), 1);
    classTable.RegisterFunctions(windowControlCreateFunction, &upvalue, 1);
}

LuaWindowControl* LuaWindowControl::CheckSelf(lua_State* state, int index)
{
    return LuaCheckBoundObject<LuaWindowControl>(state, index);
}

void LuaWindowControl::Load(const XMLDOMNode& node, LoadContext& context)
{
    const RefPointer<LuaWindowControl> keepAlive(this);
    LuaControl::Load(node, context);

    String value;
    if (node.GetAttribute("contentRect", value))
    {
        float read[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        u32 pos = 0;
        // Margins change only when the parse succeeds; otherwise the current ones stay.
        if (FromString(read, value, pos))
            SetMargins(read);
    }
    if (const XMLDOMNode* contentNode = node.FindChild("Content"))
    {
        // Only the first child is created; further children of "Content" are ignored.
        const BasicArray<RefPointer<XMLDOMNode>> children = contentNode->GetChildren();
        if (!children.IsEmpty())
        {
            // Only a child that made a control can be the content.
            if (Control* made = ControlOfValue(CreateChild(*children[0], context)))
                SetContent(made);
        }
    }
    // Both flags must be read before the preference, because RestoreFromPreference consults them.
    ReadBoolAttribute(node, "saveSize", saveSize);
    ReadBoolAttribute(node, "savePosition", savePosition);
    if (node.GetAttribute("preference", value))
    {
        preference = value;
        // Without a bound control there is nothing to restore yet; AttachToControl then does it.
        if (GetBoundControl() != nullptr)
            RestoreFromPreference();
    }
}

void LuaWindowControl::DefineEventHandlers(const XMLDOMNode& node, LoadContext& context)
{
    LuaControl::DefineEventHandlers(node, context);
    DefineEventHandler(node, "OnMinimized", "minimized", context);
}

bool LuaWindowControl::AttachToControl(Control* target, const String& augmentationName)
{
    if (!LuaControl::AttachToControl(target, augmentationName))
        return false;
    if (!preference.IsEmpty())
        RestoreFromPreference();
    return true;
}

void LuaWindowControl::SetMargins(const float (&newMargins)[4])
{
    for (u32 index = 0; index < 4; ++index)
        margins[index] = newMargins[index];
    UpdateContentLayout();
}

// Total space the margins take on each axis: margins 10, 20, 10, 5 give (20, 25).
Vector2 LuaWindowControl::MarginSize() const
{
    return Vector2(margins[0] + margins[2], margins[1] + margins[3]);
}

// Passing null only detaches the current content. The old control is disconnected and unparented
// before its reference is replaced, so it no longer reports size changes here.
void LuaWindowControl::SetContent(Control* newContent)
{
    if (newContent == content.Get())
        return;
    if (content)
    {
        ControlObserver::Disconnect(content.Get());
        content->SetParent(nullptr, nullptr);
    }
    content = newContent;
    if (!content)
        return;
    ControlObserver::Connect(content.Get());
    content->SetVisible(true);
    Control* window = GetBoundControl();
    // Content larger than its minimum dictates the panel size: 200 by 100 with margins (20, 25)
    // asks for 220 by 125. Content at its minimum size leaves the panel as it is and is fitted to
    // it below.
    if (window != nullptr && content->GetSize() != content->GetMinSize())
        window->SetSize(content->GetSize() + MarginSize());
    UpdateContentLayout();
}

// Sizes the content, then anchors it. In a 220 wide minimised panel the offset is 10 - 220 = -210,
// which puts the content's left edge at x 210, ten units inside the right edge. Otherwise a left
// margin of 10 gives -10 and places it at x 10.
void LuaWindowControl::UpdateContentLayout()
{
    Control* window = GetBoundControl();
    if (!content || window == nullptr)
        return;
    // Uses the restored size, not the panel's current one, so a minimised panel does not squash
    // its content: 220 by 125 less (20, 25) is 200 by 100.
    const Vector2 target = restoredSize - MarginSize();
    content->SetSize(target);
    // The content may settle on another size than requested; the panel then follows the content.
    if (content->GetSize() != target)
    {
        const Vector2 margin = MarginSize();
        window->SetSize(content->GetSize() + Vector2(margin.x, minimized ? 0.0f : margin.y));
    }
    // Anchor offsets point from the content towards the window.
    if (minimized)
        content->SetPositionAnchors(kNearEdges, kNearEdges, kMinimizedContentInset - window->GetSize().x,
                                    0.0f, window);
    else
        content->SetPositionAnchors(kNearEdges, kNearEdges, -margins[0], -margins[1], window);
}

void LuaWindowControl::SetMinimized(bool minimize)
{
    if (minimize == minimized)
        return;
    const RefPointer<LuaWindowControl> keepAlive(this);
    // Set before the event and the resize: the handler already sees the new state, and the
    // collapsed height is not taken for the restored size in OnRectangleChanged.
    minimized = minimize;
    CallBoundLuaEvent(this, "OnMinimized", [minimize](LuaCall& call) { call.PushBoolean(minimize); });
    // Looks up the control and reads the member again after the script has run, so a handler that
    // switched the state back is respected.
    if (Control* window = GetBoundControl())
        window->SetSize(minimized ? Vector2(window->GetSize().x, 0.0f) : restoredSize);
    UpdateContentLayout();
}

void LuaWindowControl::OnRectangleChanged(Control* sender, const Vector2& /*oldPosition*/,
                                          const Vector2& /*oldSize*/)
{
    Control* window = GetBoundControl();
    if (sender == nullptr || window == nullptr)
        return;
    if (sender == window)
    {
        // Must precede saving, which writes restoredSize.
        if (!minimized)
            restoredSize = window->GetSize();
        if (!preference.IsEmpty())
            SavePreference();
        // Resizing in here can notify this method again. Depths 0, 1 and 2 may proceed, so at most
        // three passes nest before the echo is cut off.
        if (depth > 2)
            return;
        ++depth;
        UpdateContentLayout();
        --depth;
    }
    else if (sender == content.Get())
    {
        if (depth > 2)
            return;
        ++depth;
        ContentResized();
        --depth;
    }
}

// Needs both content and a bound control, which OnRectangleChanged has checked. Content of 240 by
// 100 with margins (20, 25) asks for 260 by 125; while minimised that becomes the restored size
// and the panel is asked for 260 by 0.
void LuaWindowControl::ContentResized()
{
    Control* window = GetBoundControl();
    Vector2 size = content->GetSize() + MarginSize();
    if (minimized)
    {
        restoredSize = size;
        size.y = 0.0f;
    }
    window->SetSize(size);
}

void LuaWindowControl::SavePreference()
{
    Control* window = GetBoundControl();
    const RefPointer<Preferences> preferences = Preferences::Get();
    if (window == nullptr || !preferences)
        return;
    String value;
    value.Append(window->GetPosition().x).Append(' ').Append(window->GetPosition().y).Append(' ');
    // The full size is written even while minimised, so a panel collapsed from 220 by 125 still
    // saves those numbers.
    value.Append(restoredSize.x).Append(' ').Append(restoredSize.y).Append(' ');
    value.Append(minimized ? "yes" : "no");
    preferences->SetPreference(preference, value);
}

void LuaWindowControl::RestoreFromPreference()
{
    Control* window = GetBoundControl();
    const RefPointer<Preferences> preferences = Preferences::Get();
    if (window == nullptr || !preferences)
        return;
    const RefPointer<LuaWindowControl> keepAlive(this);
    String stored;
    // With nothing stored yet, the current state becomes the first saved value.
    if (!preferences->GetPreference(preference, stored))
    {
        SavePreference();
        return;
    }
    // Fields that do not parse stay 0 and "no".
    float fields[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    bool storedMinimized = false;
    u32 pos = 0;
    // Everything is parsed into locals before the window is touched, because the setters below can
    // come back through OnRectangleChanged and overwrite the preference.
    if (ReadSeparatedFields(4, stored, pos,
                            [&](u32 index, u32& at) { return stored.ParseFloat(fields[index], at); }))
    {
        if (pos < stored.GetLength())
        {
            // Steps over the single separator between the fourth number and the minimised flag.
            ++pos;
            stored.ParseBool(storedMinimized, pos);
        }
    }
    if (savePosition)
        window->SetPosition(Vector2(fields[0], fields[1]));
    if (saveSize)
        window->SetSize(Vector2(fields[2], fields[3]));
    // Follows SetSize so that a panel not yet minimised records the stored size as its restored
    // size before it collapses.
    SetMinimized(storedMinimized);
    window->MoveInsideParent();
}

} // namespace VARO
