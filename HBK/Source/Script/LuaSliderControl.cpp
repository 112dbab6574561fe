/*
 * Implements a Lua slider whose thumb is the bound control and whose track is the thumb's parent.
 * Script calls, drags, track presses and button clicks lead to a target value that Snap fits to
 * the range and step. Apply then stores it, moves the thumb, writes the preference and fires
 * OnValueChanged. PlaceThumb derives the thumb's size, position and visibility from the current
 * state, so setters that affect the layout end by calling it. The track is picked up in
 * OnParentChanged; until then values can change but nothing is placed.
 */
#include "Script/LuaSliderControl.h"

#include "Base/Command.h"
#include "Base/Preferences.h"
#include "Base/ValueText.h"
#include "Script/LuaBinding.h"
#include "Script/LuaClasses.h"
#include "Script/LuaEvent.h"
#include "Script/LuaState.h"
#include "Script/LuaValueConversions.h"
#include "UI/ButtonControl.h"

#include <algorithm>
#include <cmath>

namespace VARO {

namespace {

// Below this a single-precision difference counts as none.
constexpr float kLimitTolerance = 1e-8f;
// TakeMouseInput ORs this bit into a control's interaction flags, so the flags already set there
// stay.
constexpr u32 kSliderControlMouseInput = 1;

// Axis 0 is x and any other value y, which lets the same layout code serve horizontal and vertical
// sliders.
float Along(const Vector2& vector, u32 axis)
{
    return axis == 0 ? vector.x : vector.y;
}

void SetAlong(Vector2& vector, u32 axis, float length)
{
    (axis == 0 ? vector.x : vector.y) = length;
}

bool IsAtLimit(double value, double limit)
{
    // The difference is taken in double and only then narrowed: 100000001 and 100000000 differ by
    // 1 here, while as floats they would be equal.
    return std::fabs(static_cast<float>(value - limit)) < kLimitTolerance;
}

void TakeMouseInput(Control* control)
{
    control->SetInteractionFlags(control->GetInteractionFlags() | kSliderControlMouseInput);
    control->SetHittable(true);
}

int CreateSliderControl(lua_State* state)
{
    GetUnboundSelf(state);
    // The manager arrives as the closure's first upvalue, bound in RegisterLuaClass.
    ControlManager* manager = static_cast<ControlManager*>(lua_touserdata(state, lua_upvalueindex(1)));
    const RefPointer<ButtonControl> thumb = Make<ButtonControl>(manager);
    thumb->OnCreate();
    const RefPointer<LuaSliderControl> binding = Make<LuaSliderControl>();
    LuaPlus::LuaObject self(state, 1);
    const LuaPlus::LuaObject parent(state, 2);
    binding->Create(self, parent, LuaPlus::LuaObject(), thumb.Get(), LuaControl::CreateStyle, Rect(),
                    kSliderControlMouseInput, true);
    return 0;
}

int SetMinMaxStep(lua_State* state)
{
    LuaSliderControl* slider = LuaSliderControl::CheckSelf(state, 1);
    // An omitted or nil argument keeps its current setting, so SetMinMaxStep(nil, 20) changes only
    // the maximum.
    const double newMinimum = luaL_optnumber(state, 2, slider->GetMinimum());
    const double newMaximum = luaL_optnumber(state, 3, slider->GetMaximum());
    const double newStep = luaL_optnumber(state, 4, slider->GetStep());
    slider->SetRange(newMinimum, newMaximum, newStep);
    return 0;
}

int GetMinMaxStep(lua_State* state)
{
    const LuaSliderControl* slider = LuaSliderControl::CheckSelf(state, 1);
    lua_pushnumber(state, slider->GetMinimum());
    lua_pushnumber(state, slider->GetMaximum());
    lua_pushnumber(state, slider->GetStep());
    return 3;
}

int SetValue(lua_State* state)
{
    LuaSliderControl* slider = LuaSliderControl::CheckSelf(state, 1);
    slider->Apply(slider->Snap(luaL_optnumber(state, 2, slider->GetValue())));
    return 0;
}

int GetValue(lua_State* state)
{
    lua_pushnumber(state, LuaSliderControl::CheckSelf(state, 1)->GetValue());
    return 1;
}

int SetFactor(lua_State* state)
{
    LuaSliderControl* slider = LuaSliderControl::CheckSelf(state, 1);
    const double factor = luaL_optnumber(state, 2, slider->GetFactor());
    const double range = slider->GetMaximum() - slider->GetMinimum();
    // With a range of 10 to 30 and a step of 2, a factor of 0.25 gives 15, which Snap rounds up to
    // 16.
    slider->Apply(slider->Snap(range * factor + slider->GetMinimum()));
    return 0;
}

int GetFactor(lua_State* state)
{
    lua_pushnumber(state, LuaSliderControl::CheckSelf(state, 1)->GetFactor());
    return 1;
}

int IncreaseSteps(lua_State* state)
{
    LuaSliderControl* slider = LuaSliderControl::CheckSelf(state, 1);
    const double steps = luaL_checknumber(state, 2);
    // The count may be negative or fractional; Snap settles the result on a step. With step 0 the
    // product is zero, whatever the count.
    slider->Apply(slider->Snap(slider->GetValue() + steps * slider->GetStep()));
    return 0;
}

int Increase(lua_State* state)
{
    LuaSliderControl* slider = LuaSliderControl::CheckSelf(state, 1);
    const double delta = luaL_checknumber(state, 2);
    slider->Apply(slider->Snap(slider->GetValue() + delta));
    return 0;
}

int SetVertical(lua_State* state)
{
    LuaSliderControl* slider = LuaSliderControl::CheckSelf(state, 1);
    slider->SetVertical(LuaOptBoolean(state, 2, true));
    return 0;
}

int GetVertical(lua_State* state)
{
    lua_pushboolean(state, LuaSliderControl::CheckSelf(state, 1)->GetVertical());
    return 1;
}

int SetReverse(lua_State* state)
{
    LuaSliderControl* slider = LuaSliderControl::CheckSelf(state, 1);
    slider->SetReverse(LuaOptBoolean(state, 2, true));
    return 0;
}

int GetReverse(lua_State* state)
{
    lua_pushboolean(state, LuaSliderControl::CheckSelf(state, 1)->GetReverse());
    return 1;
}

int SetProportional(lua_State* state)
{
    LuaSliderControl* slider = LuaSliderControl::CheckSelf(state, 1);
    slider->SetProportional(LuaOptBoolean(state, 2, true));
    return 0;
}

int GetProportional(lua_State* state)
{
    lua_pushboolean(state, LuaSliderControl::CheckSelf(state, 1)->GetProportional());
    return 1;
}

int SetProportionalOverUnder(lua_State* state)
{
    LuaSliderControl* slider = LuaSliderControl::CheckSelf(state, 1);
    const double over = luaL_optnumber(state, 2, slider->GetProportionalOver());
    const double under = luaL_optnumber(state, 3, slider->GetProportionalUnder());
    slider->SetProportionalOverUnder(over, under);
    return 0;
}

int GetProportionalOverUnder(lua_State* state)
{
    const LuaSliderControl* slider = LuaSliderControl::CheckSelf(state, 1);
    lua_pushnumber(state, slider->GetProportionalOver());
    lua_pushnumber(state, slider->GetProportionalUnder());
    return 2;
}

int SetRespondToParentMousePressed(lua_State* state)
{
    LuaSliderControl* slider = LuaSliderControl::CheckSelf(state, 1);
    slider->SetRespondToParentMousePressed(LuaOptBoolean(state, 2, true));
    return 0;
}

int GetRespondToParentMousePressed(lua_State* state)
{
    lua_pushboolean(state, LuaSliderControl::CheckSelf(state, 1)->GetRespondToParentMousePressed());
    return 1;
}

int SetIncButton(lua_State* state)
{
    LuaSliderControl* slider = LuaSliderControl::CheckSelf(state, 1);
    slider->SetButton(LuaControl::CheckControlArg(state, 2, nullptr), true);
    return 0;
}

int SetDecButton(lua_State* state)
{
    LuaSliderControl* slider = LuaSliderControl::CheckSelf(state, 1);
    slider->SetButton(LuaControl::CheckControlArg(state, 2, nullptr), false);
    return 0;
}

int SetPreferenceName(lua_State* state)
{
    LuaSliderControl* slider = LuaSliderControl::CheckSelf(state, 1);
    // None and nil skip the type check, so a script may leave the name out.
    if (!lua_isnoneornil(state, 2))
        LuaCheckString(state, 2);
    slider->SetPreferenceName(LuaToString(state, 2));
    return 0;
}

int GetPreferenceName(lua_State* state)
{
    LuaPushString(state, LuaSliderControl::CheckSelf(state, 1)->GetPreferenceName());
    return 1;
}

const luaL_Reg sliderControlMethods[] = {
    {"SetMinMaxStep", SetMinMaxStep},
    {"GetMinMaxStep", GetMinMaxStep},
    {"SetValue", SetValue},
    {"GetValue", GetValue},
    {"SetFactor", SetFactor},
    {"GetFactor", GetFactor},
    {"IncreaseSteps", IncreaseSteps},
    {"Increase", Increase},
    {"SetVertical", SetVertical},
    {"GetVertical", GetVertical},
    {"SetReverse", SetReverse},
    {"GetReverse", GetReverse},
    {"SetProportional", SetProportional},
    {"GetProportional", GetProportional},
    {"SetProportionalOverUnder", SetProportionalOverUnder},
    {"GetProportionalOverUnder", GetProportionalOverUnder},
    {"SetRespondToParentMousePressed", SetRespondToParentMousePressed},
    {"GetRespondToParentMousePressed", GetRespondToParentMousePressed},
    {"SetIncButton", SetIncButton},
    {"SetDecButton", SetDecButton},
    {"SetPreferenceName", SetPreferenceName},
    {"GetPreferenceName", GetPreferenceName},
    {nullptr, nullptr},
};

// Kept apart from the methods above because Create is registered with an upvalue, the control
// manager.
const luaL_Reg sliderControlCreateFunction[] = {
    {"Create", CreateSliderControl},
    {nullptr, nullptr},
};

} // namespace

void LuaSliderControl::RegisterLuaClass(LuaPlus::LuaState* state, ControlManager* manager)
{
    LuaPlus::LuaObject classTable =
        VARO::RegisterLuaClass(state, "SliderControl", "Control", sliderControlMethods);
    lua_pushlightuserdata(state->GetCState(), manager);
    // The object refers to the pointer by itself, so the stack slot can be popped before the
    // registration.
    const LuaPlus::LuaObject upvalue(state->GetCState(), -1);
    lua_pop(state->GetCState(), 1);
    classTable.RegisterFunctions(sliderControlCreateFunction, &upvalue, 1);
}

LuaSliderControl* LuaSliderControl::CheckSelf(lua_State* state, int index)
{
    return LuaCheckBoundObject<LuaSliderControl>(state, index);
}

void LuaSliderControl::DefineEventHandlers(const XMLDOMNode& node, LoadContext& context)
{
    LuaButtonControl::DefineEventHandlers(node, context);
    // The argument names follow the order in which NotifyValueChanged, ParentPressed and
    // ButtonClicked push their values.
    DefineEventHandler(node, "OnValueChanged", "value", context);
    DefineEventHandler(node, "OnParentPressed", "inc, pressedFactor", context);
    DefineEventHandler(node, "OnButton", "inc", context);
}

// Rounds to the nearest step counted from the minimum, then clamps. With minimum 1, maximum 10 and
// step 4, a target of 7 has offset 6, whole 4 and rest 2; that is half a step, so the offset
// becomes 8 and the result 9. A target of 11 rounds to 13 and is cut to 10, so the maximum can be
// reached even when it lies on no step.
double LuaSliderControl::Snap(double target) const
{
    double offset = target - minimum;
    // Step 0 means a continuous slider, where only the clamping applies; the check also avoids
    // dividing by zero.
    if (step != 0.0)
    {
        // Truncation goes towards zero, so a target below the minimum leaves a negative rest,
        // which the second branch rounds as the mirror image of the first.
        const double whole = std::trunc(offset / step) * step;
        const double rest = offset - whole;
        if (rest >= 0.0)
            offset = rest >= 0.5 * step ? whole + step : whole;
        else
            offset = rest <= -0.5 * step ? whole - step : whole;
    }
    const double snapped = offset + minimum;
    if (snapped < minimum)
        return minimum;
    return std::min(maximum, snapped);
}

// Expects a value that has been through Snap. An unchanged value returns early, so dragging within
// one step neither writes the preference nor fires OnValueChanged.
void LuaSliderControl::Apply(double result)
{
    if (result == value)
        return;
    // Stored before the two calls below, since both read the member.
    value = result;
    PlaceThumb();
    NotifyValueChanged();
}

void LuaSliderControl::SetRange(double newMinimum, double newMaximum, double newStep)
{
    minimum = newMinimum;
    maximum = newMaximum;
    step = newStep;
    // The old value may no longer fit the new range or step.
    const double snapped = Snap(value);
    if (snapped == value)
    {
        // Apply would skip this placement. A value of 5 stays 5 when the range grows from 0 to 10
        // into 0 to 20, yet the thumb has to move from the middle to a quarter.
        PlaceThumb();
        return;
    }
    value = snapped;
    PlaceThumb();
    NotifyValueChanged();
}

double LuaSliderControl::GetFactor() const
{
    const double range = maximum - minimum;
    // An empty range reports 0 instead of dividing by zero.
    return range != 0.0 ? (value - minimum) / range : 0.0;
}

void LuaSliderControl::SetPreferenceName(const String& newName)
{
    // Stored before Apply runs, so that a changed value is written back under the new name.
    preferenceName = newName;
    if (newName.IsEmpty())
        return;
    double start = value;
    String stored;
    const RefPointer<Preferences> preferences = Preferences::Get();
    // A preference that is absent or does not read as a number leaves the current value as the
    // start.
    if (preferences && preferences->GetPreference(newName, stored))
    {
        double parsed = 0.0;
        if (FromString(parsed, stored))
            start = parsed;
    }
    Apply(Snap(start));
}

void LuaSliderControl::NotifyValueChanged()
{
    // A script handler may drop the last other reference to the slider; this one keeps the object
    // alive until the event call has returned.
    const RefPointer<LuaSliderControl> keepAlive(this);
    if (!preferenceName.IsEmpty())
    {
        if (const RefPointer<Preferences> preferences = Preferences::Get())
        {
            String text;
            text.Append(value);
            preferences->SetPreference(preferenceName, text);
        }
    }
    const double reported = value;
    CallBoundLuaEvent(this, "OnValueChanged", [reported](LuaCall& call) { call.PushNumber(reported); });
}

void LuaSliderControl::SetVertical(bool vertical)
{
    axis = vertical ? 1 : 0;
    PlaceThumb();
}

void LuaSliderControl::SetReverse(bool reversed)
{
    reverse = reversed;
    PlaceThumb();
}

void LuaSliderControl::SetProportional(bool proportionalThumb)
{
    proportional = proportionalThumb;
    PlaceThumb();
}

void LuaSliderControl::SetProportionalOverUnder(double over, double under)
{
    proportionalOver = over;
    proportionalUnder = under;
    PlaceThumb();
}

void LuaSliderControl::SetRespondToParentMousePressed(bool respond)
{
    respondToParentMousePressed = respond;
    // Turning the option off leaves the track's mouse input as it is; the flag tested in
    // OnMousePressed is what stops the response.
    if (respond && track != nullptr)
        TakeMouseInput(track);
}

void LuaSliderControl::PlaceThumb()
{
    Control* thumb = GetBoundControl();
    if (track == nullptr || thumb == nullptr)
        return;
    // While the depth is above zero OnRectangleChanged does not call PlaceThumb, so the size and
    // position changes below cannot start it again.
    ++layoutDepth;
    bool shown = false;
    // When half a step exceeds the range, no value but the near end can be reached: step 10 over 0
    // to 4 hides the thumb, as 5 is greater than 4. A proportional thumb whose under value is
    // practically zero is hidden too, which keeps that value from being the divisor further down.
    if (0.5 * step > std::fabs(minimum - maximum))
        thumb->SetVisible(false);
    else if (proportional && std::fabs(static_cast<float>(proportionalUnder)) < kLimitTolerance)
        thumb->SetVisible(false);
    else
    {
        if (proportional)
        {
            Vector2 size = thumb->GetSize();
            const double trackLength = Along(track->GetSize(), axis);
            // An over of 20, an under of 80 and a track of 200 give a length of 50. The thumb's
            // minimum size is the lower bound.
            const auto length =
                static_cast<float>(std::floor(proportionalOver / proportionalUnder * trackLength));
            SetAlong(size, axis, std::max(length, Along(thumb->GetMinSize(), axis)));
            thumb->SetSize(size);
        }
        // Measured after the resize, because it needs the thumb's new length.
        const float freeRoom = Along(track->GetSize(), axis) - Along(thumb->GetSize(), axis);
        // An empty range (only possible with step 0) keeps the thumb at the near end.
        double factor = GetFactor();
        if (reverse && maximum != minimum)
            factor = 1.0 - factor;
        Vector2 position = thumb->GetPosition();
        // With a track of 200 and a thumb of 50 the free room is 150, so a factor of 0.4 puts the
        // thumb at 60, or at 90 when reversed.
        SetAlong(position, axis, static_cast<float>(freeRoom * factor));
        thumb->SetPosition(position);
        thumb->SetVisible(true);
        shown = true;
    }
    // A hidden thumb disables both buttons; otherwise each is disabled only at its own end of the
    // range.
    if (increaseButton)
        increaseButton->SetEnable(shown && !IsAtLimit(value, maximum));
    if (decreaseButton)
        decreaseButton->SetEnable(shown && !IsAtLimit(value, minimum));
    --layoutDepth;
}

// Fills one of the two button slots; null only detaches what was there. The old control is
// disconnected even if the same one is passed again, because Connect below runs for it once more.
void LuaSliderControl::SetButton(Control* newButton, bool increase)
{
    RefPointer<Control>& slot = increase ? increaseButton : decreaseButton;
    if (slot)
        ControlObserver::Disconnect(slot.Get());
    if (slot.Get() != newButton)
        slot = newButton;
    if (!slot)
        return;
    ControlObserver::Connect(slot.Get());
    TakeMouseInput(slot.Get());
    slot->SetEnable(!IsAtLimit(value, increase ? maximum : minimum));
}

void LuaSliderControl::PageStep(bool increase)
{
    // Over 0 to 100 with step 4, paging up from 0 aims at 10, which is half-way between 8 and 12
    // and ends at 12.
    const double tenth = (maximum - minimum) / 10.0;
    Apply(Snap(increase ? value + tenth : value - tenth));
}

void LuaSliderControl::ParentPressed(bool increase, double pressedFactor)
{
    const bool handled = CallBoundLuaEvent(this, "OnParentPressed", [&](LuaCall& call) {
        call.PushBoolean(increase).PushNumber(pressedFactor);
    });
    // The page step is the default and runs only when the event call reports that it was not
    // handled.
    if (!handled)
        PageStep(increase);
}

void LuaSliderControl::ButtonClicked(bool increase)
{
    const bool handled =
        CallBoundLuaEvent(this, "OnButton", [increase](LuaCall& call) { call.PushBoolean(increase); });
    if (!handled)
        PageStep(increase);
}

void LuaSliderControl::Drag(const Vector2& point)
{
    Control* thumb = GetBoundControl();
    if (track == nullptr || thumb == nullptr)
        return;
    const float freeRoom = Along(track->GetSize(), axis) - Along(thumb->GetSize(), axis);
    // A thumb that fills its track has nowhere to go.
    if (freeRoom == 0.0f)
        return;
    // Adding the pointer's distance from the anchor to the thumb's position gives the wanted thumb
    // start. A thumb at 60, grabbed at 5 and now pointed at 20, should start at 75; with 150 of
    // free room that is a factor of 0.5.
    const float along = Along(thumb->GetPosition(), axis) - Along(dragAnchor, axis) + Along(point, axis);
    double factor = along / freeRoom;
    if (reverse)
        factor = 1.0 - factor;
    // The factor can fall outside 0 to 1 when the pointer leaves the track; Snap brings the value
    // back into the range.
    Apply(Snap((maximum - minimum) * factor + minimum));
}

void LuaSliderControl::DetachFromControl()
{
    if (track != nullptr)
        ControlObserver::Disconnect(track);
    track = nullptr;
    if (dragging)
    {
        // The capture taken in OnMousePressed has to be given back while the thumb is still bound,
        // so the base class detaches last.
        if (Control* thumb = GetBoundControl())
            thumb->ReleaseMouse();
        dragging = false;
    }
    SetButton(nullptr, true);
    SetButton(nullptr, false);
    LuaButtonControl::DetachFromControl();
}

void LuaSliderControl::OnRectangleChanged(Control* sender, const Vector2& oldPosition, const Vector2& oldSize)
{
    // The base handler may lead to script that releases the slider, and members are still read
    // after it.
    const RefPointer<LuaSliderControl> keepAlive(this);
    LuaButtonControl::OnRectangleChanged(sender, oldPosition, oldSize);
    // The buttons are observed as well, but their rectangles do not affect the thumb.
    if (layoutDepth == 0 && sender != nullptr && (sender == GetBoundControl() || sender == track))
        PlaceThumb();
}

void LuaSliderControl::OnMousePressed(Control* sender, const Vector2& point, int mouseButton)
{
    const RefPointer<LuaSliderControl> keepAlive(this);
    LuaButtonControl::OnMousePressed(sender, point, mouseButton);
    if (mouseButton != 0)
        return;
    Control* thumb = GetBoundControl();
    if (sender == thumb && thumb != nullptr)
    {
        thumb->CaptureMouse();
        dragging = true;
        // Remembers where the thumb was grabbed, so that it follows the pointer from there instead
        // of jumping to it.
        dragAnchor = point;
        return;
    }
    if (sender != track || track == nullptr || !respondToParentMousePressed || thumb == nullptr)
        return;
    const float trackLength = Along(track->GetSize(), axis);
    // A press at 50 on a track of 200 gives 0.25, or 0.75 when reversed; a track without length
    // gives 0 before any reversal.
    double pressedFactor =
        trackLength != 0.0f ? std::min(1.0, double(Along(point, axis)) / trackLength) : 0.0;
    if (reverse)
        pressedFactor = 1.0 - pressedFactor;
    const float thumbStart = Along(thumb->GetPosition(), axis);
    const float pressed = Along(point, axis);
    // A press before the thumb asks for a decrease and one behind it for an increase, swapped when
    // reversed. For a thumb from 60 to 110, presses at 40 and 150 take the two branches, while one
    // at 80 does nothing.
    if (thumbStart > pressed)
        ParentPressed(reverse, pressedFactor);
    else if (pressed > thumbStart + Along(thumb->GetSize(), axis))
        ParentPressed(!reverse, pressedFactor);
}

void LuaSliderControl::OnMouseMoved(Control* sender, const Vector2& point)
{
    if (dragging && sender == GetBoundControl())
        Drag(point);
}

void LuaSliderControl::OnMouseReleased(Control* sender, const Vector2& point, int mouseButton)
{
    const RefPointer<LuaSliderControl> keepAlive(this);
    LuaButtonControl::OnMouseReleased(sender, point, mouseButton);
    Control* thumb = GetBoundControl();
    if (mouseButton != 0 || !dragging || sender != thumb || thumb == nullptr)
        return;
    // The release point is applied while the drag is still on, so the final position counts even
    // if no move was reported for it.
    Drag(point);
    dragging = false;
    thumb->ReleaseMouse();
}

void LuaSliderControl::OnMouseClicked(Control* sender, const Vector2& point, int mouseButton)
{
    const RefPointer<LuaSliderControl> keepAlive(this);
    LuaButtonControl::OnMouseClicked(sender, point, mouseButton);
    // Empty slots hold null, so without the null test a null sender would match a button that is
    // not set.
    if (sender != nullptr && sender == increaseButton.Get())
        ButtonClicked(true);
    else if (sender != nullptr && sender == decreaseButton.Get())
        ButtonClicked(false);
}

void LuaSliderControl::OnParentChanged(Control* sender)
{
    Control* thumb = GetBoundControl();
    if (sender != thumb || thumb == nullptr)
        return;
    // The old parent is disconnected before the pointer is replaced, as nothing else here
    // remembers it.
    if (track != nullptr)
        ControlObserver::Disconnect(track);
    track = thumb->GetParent();
    if (track == nullptr)
        return;
    ControlObserver::Connect(track);
    // The option may have been set before there was a track, when SetRespondToParentMousePressed
    // had no control to prepare.
    if (respondToParentMousePressed)
        TakeMouseInput(track);
    PlaceThumb();
}

} // namespace VARO
