// The hinge tool's angle controls: the panel with the dial and its eight angle buttons,
// the scripts' minus/plus buttons with auto-repeat, and the typed angles.
#include "KIVLib/Tools/HingeTool.h"

#include "Base/Clock.h"
#include "Base/MainUpdater.h"
#include "Base/ValueText.h"
#include "Connectivity/ConnectionManipulator.h"
#include "KIVLib/Core/ApplicationServices.h"
#include "KIVLib/Widgets/KIVControlMaking.h"
#include "KIVLib/Tools/SetAngleButton.h"
#include "Platform/Qt/NumberInputFilter.h"
#include "Platform/Qt/NumberLocale.h"
#include "PhysicsInterfaces/PhysicsConnection.h"
#include "Render/OpenGLRender/Texture.h"
#include "UI/BitmapSelectionMask.h"
#include "UI/ButtonControl.h"
#include "UI/DialControl.h"
#include "UI/RenderControl.h"
#include "UI/RenderControlManager.h"
#include "UI/TextInputControl.h"

#include <cmath>

namespace VARO {

namespace {

// One click of a minus or plus button, or one auto-repeat step, turns by one degree.
constexpr float StepRadians = HingeTool::RadiansPerDegree;

// The position is relative to the angle panel. The three picture corners are atlas coordinates and
// share one size, so the up, over and down pictures of a button must have equal dimensions.
struct AngleButtonPlace
{
    float degrees;
    Vector2 position;
    Vector2 up;
    Vector2 over;
    Vector2 down;
    Vector2 size;
};

// Where the eight buttons sit in the panel and where their pictures lie in the atlas.
const AngleButtonPlace AngleButtonPlaces[] = {
    {0.0f, {56, 1}, {400, 51}, {470, 51}, {435, 51}, {33, 16}},
    {90.0f, {130, 57}, {451, 16}, {487, 16}, {469, 16}, {16, 33}},
    {180.0f, {56, 130}, {400, 51}, {470, 51}, {435, 51}, {33, 16}},
    {270.0f, {1, 56}, {451, 16}, {487, 16}, {469, 16}, {16, 33}},
    {45.0f, {112, 20}, {410, 17}, {427, 34}, {427, 17}, {16, 16}},
    {135.0f, {112, 112}, {410, 17}, {427, 34}, {427, 17}, {16, 16}},
    {225.0f, {18, 112}, {410, 17}, {427, 34}, {427, 17}, {16, 16}},
    {315.0f, {18, 20}, {410, 17}, {427, 34}, {427, 17}, {16, 16}},
};

} // namespace

// The order matters: the angle buttons take both the panel and the dial, so those two come first.
// A missing atlas, mask or single angle button does not fail the call; a null manager, a failed
// panel or refused pointer geometry does.
bool HingeTool::CreateAnglePanel(ControlManager* controls)
{
    if (!controls)
        return false;
    Render* render = nullptr;
    // A manager that is not a RenderControlManager gives no render, and so no atlas.
    if (auto* renderControls = dynamic_cast<RenderControlManager*>(controls))
        render = renderControls->GetRender();
    // Without the atlas the panel is still built, only without pictures.
    const RefPointer<Texture> atlas =
        render ? KIVControlMaking::LoadTexture(String("Graphics/General/Icon_BI2.png"), render)
               : RefPointer<Texture>();
    anglePanel = Make<RenderControl>(controls);
    if (!anglePanel->OnCreate() || !anglePanel->Create(nullptr, nullptr, 7, Rect(), 0, false))
    {
        // Dropping the half-made panel keeps the rule used by the show and reset methods: a
        // non-null anglePanel was created successfully.
        anglePanel = nullptr;
        return false;
    }
    const Rect panelPicture(Vector2(313.0f, 70.0f), Vector2(145.0f, 145.0f));
    anglePanel->SetImage(atlas.Get(), &panelPicture);
    dial = Make<DialControl>(controls);
    if (!dial->SetPointerGeometry(Vector2(30.0f, 80.0f), Vector2(15.5f, 72.0f)))
    {
        dial = nullptr;
        return false;
    }
    const Vector2 dialPictures[DialControl::StateCount] = {{413, 221}, {445, 221}, {445, 221}, {477, 221}};
    for (u32 state = 0; state < DialControl::StateCount; ++state)
        dial->SetStateDescription(state, DialControl::StateDescription{atlas, dialPictures[state], 1});
    for (const AngleButtonPlace& place : AngleButtonPlaces)
        AddAngleButton(controls, place.degrees, place.position, atlas.Get(), Rect(place.up, place.size),
                       Rect(place.over, place.size), Rect(place.down, place.size));
    ApplicationServices* application = ApplicationServices::Get();
    // The mask is optional; without an application or its masker bitmap the dial keeps the hit
    // testing it was made with.
    if (BitmapMask* masker = application ? application->GetMaskerBitmapMask() : nullptr)
    {
        RefPointer<BitmapSelectionMask> mask = Make<BitmapSelectionMask>();
        const Rect maskArea(Vector2(0.0f, 105.0f), Vector2(147.0f, 147.0f));
        mask->SetBitmap(masker, &maskArea);
        mask->SetKeyPoint(Vector2(70.0f, 70.0f), true);
        dial->SetHitTester(mask.Get());
    }
    dial->SetParent(anglePanel.Get(), nullptr);
    anglePanel->SetRect(Rect(Vector2(15.0f, 10.0f), Vector2(146.0f, 146.0f)));
    anglePanel->SetTransparent(true);
    anglePanel->Invalidate(false);
    return true;
}

void HingeTool::AddAngleButton(ControlManager* controls, float degrees, const Vector2& position, Texture* atlas,
                               const Rect& up, const Rect& over, const Rect& down)
{
    // The table holds degrees while the button takes radians, so 90 becomes about 1.5708. A button
    // whose creation fails is left out, so angleButtons can hold fewer entries than the table.
    RefPointer<SetAngleButton> button = Make<SetAngleButton>(controls, dial.Get(), degrees * RadiansPerDegree);
    if (button->Create(atlas, up, over, down, anglePanel.Get(), position))
        angleButtons.Append(RefPointer<Control>(button.Get()));
}

// The scripts' controls.

void HingeTool::SetMinusButton(u32 set, ButtonControl* button)
{
    // Null is accepted and simply empties the slot; EnableButton and FindStepButton both cope with
    // empty slots.
    if (button)
        ControlObserver::Connect(button);
    minusButtons[set] = button;
}

void HingeTool::SetPlusButton(u32 set, ButtonControl* button)
{
    if (button)
        ControlObserver::Connect(button);
    plusButtons[set] = button;
}

void HingeTool::SetTextInputControl(u32 set, TextInputControl* input)
{
    if (input)
    {
        // The field is set up for real numbers with two fraction digits, and observing it is what
        // brings typed angles to OnTextEntered.
        input->SetInputType(TextInputControl::Real);
        input->SetMaximumFractionDigits(2);
        TextInputControlObserver::Connect(input);
    }
    inputs[set] = input;
}

void HingeTool::EnableButton(ButtonControl* button, bool enable)
{
    if (button)
        button->SetEnable(enable);
}

// Angles are radians inside the tool and degrees in the fields: 0.5236 is shown as about 30. A
// null input is ignored, so callers can pass an unset slot.
void HingeTool::ShowAngle(TextInputControl* input, float radians)
{
    if (input)
        input->SetFloatValue(radians * DegreesPerRadian);
}

// The text is first brought from the locale's decimal separator to C notation, so "12,5" can be
// read where the comma is the separator. Infinities and NaN are refused because they would
// otherwise end up in the turn. The input must not be null.
bool HingeTool::ReadTypedDegrees(TextInputControl* input, float& degrees)
{
    const String number = NumberInputFilter::ToCNumber(input->GetText(), NumberLocale::GetDecimalSeparator());
    return FromString(degrees, number) && std::isfinite(degrees);
}

// Showing the selection.

void HingeTool::ConnectDial()
{
    if (dial)
        DialControlObserver::Connect(dial.Get());
}

void HingeTool::DisconnectDial()
{
    if (dial)
        DialControlObserver::Disconnect(dial.Get());
}

// Puts the controls into their state for no selection. The dial stops being observed, so moving it
// turns nothing, and the fields are emptied rather than left with the last angle.
void HingeTool::ResetAngleControls()
{
    if (anglePanel)
        anglePanel->SetVisible(false);
    DisconnectDial();
    for (u32 set = 0; set < SetCount; ++set)
    {
        EnableButton(minusButtons[set].Get(), false);
        EnableButton(plusButtons[set].Get(), false);
        if (inputs[set])
        {
            inputs[set]->SetEnable(false);
            inputs[set]->SetText(String());
        }
    }
}

// Only set 0 is enabled, since a hinge has a single angle; sets 1 and 2 keep the state they had.
void HingeTool::ShowHingeControls()
{
    const float angle = manipulator ? manipulator->GetHingeAngle() : 0.0f;
    if (anglePanel)
        anglePanel->SetVisible(true);
    EnableButton(minusButtons[0].Get(), true);
    EnableButton(plusButtons[0].Get(), true);
    if (inputs[0])
    {
        inputs[0]->SetEnable(true);
        ShowAngle(inputs[0].Get(), angle);
    }
    // The dial takes its angle before it is observed. In the other order its notice would reach
    // OnAngleChanged and turn the hinge just by showing it.
    if (dial)
        dial->SetAngle(angle);
    ConnectDial();
}

// Set 0, 1 and 2 show the three ball angles in the order GetBallAngles returns them. The panel is
// hidden and the dial disconnected because the dial can express only one angle.
void HingeTool::ShowBallControls()
{
    float angles[SetCount] = {0.0f, 0.0f, 0.0f};
    if (manipulator)
        manipulator->GetBallAngles(&angles[0], &angles[1], &angles[2]);
    if (anglePanel)
        anglePanel->SetVisible(false);
    for (u32 set = 0; set < SetCount; ++set)
    {
        EnableButton(minusButtons[set].Get(), true);
        EnableButton(plusButtons[set].Get(), true);
        if (inputs[set])
        {
            inputs[set]->SetEnable(true);
            ShowAngle(inputs[set].Get(), angles[set]);
        }
    }
    DisconnectDial();
}

// Reads the angles back from the manipulator, so the displays follow the connection itself and not
// what was typed or clicked.
void HingeTool::RefreshAngleDisplays()
{
    if (!manipulator)
        return;
    const u32 type = GetJointType();
    if (type == PhysicsConnectionType::Hinge)
    {
        const float angle = manipulator->GetHingeAngle();
        // The dial's notice must not turn the hinge once more.
        const bool observed = dial && DialControlObserver::GetSubjects().Contains(dial.Get());
        DisconnectDial();
        if (dial)
            dial->SetAngle(angle);
        // Only a dial that was observed before is connected again, so a refresh never switches the
        // dial on by itself.
        if (observed)
            ConnectDial();
        ShowAngle(inputs[0].Get(), angle);
    }
    else if (type == PhysicsConnectionType::Ball)
    {
        float angles[SetCount] = {0.0f, 0.0f, 0.0f};
        manipulator->GetBallAngles(&angles[0], &angles[1], &angles[2]);
        for (u32 set = 0; set < SetCount; ++set)
            ShowAngle(inputs[set].Get(), angles[set]);
    }
}

// Turning from the controls.

void HingeTool::OnAngleChanged(DialControl*, float newAngle, float oldAngle)
{
    // The dial reports absolute angles while TurnBy takes a difference: going from 0.5 to 0.7
    // turns by 0.2.
    TurnBy(newAngle - oldAngle);
}

bool HingeTool::FindStepButton(Control* control, u32& set, ButtonRole& role) const
{
    // Empty slots are null too, so without this test a null control would match the first unset
    // button.
    if (!control)
        return false;
    for (u32 index = 0; index < SetCount; ++index)
    {
        if (control == static_cast<Control*>(minusButtons[index].Get()))
        {
            set = index;
            role = Minus;
            return true;
        }
        if (control == static_cast<Control*>(plusButtons[index].Get()))
        {
            set = index;
            role = Plus;
            return true;
        }
    }
    return false;
}

// Serves both real clicks and the ones Update makes for a held button; the point and mouse button
// are ignored.
void HingeTool::OnMouseClicked(Control* control, const Vector2&, int)
{
    u32 set = 0;
    ButtonRole role = Minus;
    if (!manipulator || !FindStepButton(control, set, role))
        return;
    // With a hinge selected, a click from set 1 or 2 falls through to StepBall, which returns
    // because the joint is not a ball.
    if (set == 0 && GetJointType() == PhysicsConnectionType::Hinge)
        TurnBy(role == Minus ? -StepRadians : StepRadians);
    else
        StepBall(set, role);
}

// A ball step turns the same way on screen whichever side was clicked.
void HingeTool::StepBall(u32 set, ButtonRole role)
{
    if (GetJointType() != PhysicsConnectionType::Ball)
        return;
    // The ring index and the axis are brought up to date before the turn, which is made about
    // ballAxis.
    ringIndex = set % 3;
    UpdateBallAxis();
    const bool anchorSide = ComputeAnchorSide();
    // Plus gives +1 degree on the far side and -1 on the anchor side; minus gives the reverse.
    // Turning one side backwards has the same relative effect as turning the other forwards.
    const float step = (role == Minus) == anchorSide ? StepRadians : -StepRadians;
    ApplyAngleDelta(anchorSide, step, &ballAxis);
    // The ring of the stepped axis becomes the selected one. The size test covers the case where
    // the ball rings have not been made.
    if (set < ballRings.GetSize())
        SelectRing(ballRings[set].front.Get(), ballRings[set].back.Get());
}

void HingeTool::OnTextEntered(TextInputControl* input)
{
    if (!manipulator || !input)
        return;
    float degrees = 0.0f;
    if (!ReadTypedDegrees(input, degrees))
    {
        // Not a number: the field shows the angle again instead of turning to 0.
        RefreshAngleDisplays();
        return;
    }
    const float typed = degrees * RadiansPerDegree;
    const u32 type = GetJointType();
    if (type == PhysicsConnectionType::Hinge)
    {
        // The typed angle is absolute, so the turn is what is still needed: at 30 degrees, typing
        // 90 turns by +60.
        if (input == inputs[0].Get())
            TurnBy(typed - manipulator->GetHingeAngle());
        return;
    }
    if (type != PhysicsConnectionType::Ball)
        return;
    float angles[SetCount] = {0.0f, 0.0f, 0.0f};
    manipulator->GetBallAngles(&angles[0], &angles[1], &angles[2]);
    for (u32 set = 0; set < SetCount; ++set)
    {
        if (input != inputs[set].Get())
            continue;
        ringIndex = set;
        UpdateBallAxis();
        // The difference is taken the other way round from the hinge's: at 30 degrees, typing 90
        // passes -60 to TurnBy.
        TurnBy(angles[set] - typed);
        // Turning about one axis can change the other two angles as well, so all three fields are
        // refreshed.
        RefreshAngleDisplays();
        return;
    }
}

// Auto-repeat of a held minus/plus button.

void HingeTool::StartRepeat(Control* button)
{
    // Starting again for another button resets all timing, so the new button gets the long first
    // delay.
    heldButton = button;
    repeatFirst = true;
    repeatLast = 0;
    repeatTimed = false;
    const RefPointer<Updater> updater = MainUpdater::Get();
    // Disconnecting first keeps the tool from being registered twice when a repeat is already
    // running. Without an updater there is no repeat.
    UpdateObserver::Disconnect();
    if (updater)
        UpdateObserver::Connect(updater.Get());
}

void HingeTool::StopRepeat()
{
    UpdateObserver::Disconnect();
    heldButton = nullptr;
}

// Example with the default times: a first tick at 1000 ms only stores the time, the first repeat
// needs a tick after 1750, and if that comes at 1760 the next needs one after 1810.
void HingeTool::Update()
{
    if (!heldButton)
        return;
    const u64 now = Clock::NowMilliseconds();
    // The first tick only takes the start time.
    if (!repeatTimed)
    {
        repeatTimed = true;
        repeatLast = now;
        return;
    }
    const u64 wait = repeatFirst ? repeatDelay : repeatInterval;
    if (now <= repeatLast + wait)
        return;
    repeatFirst = false;
    // The next wait counts from this tick, so a late tick gives one step and missed ones are not
    // made up.
    repeatLast = now;
    // The local reference keeps the button alive through the click, even if heldButton is cleared
    // meanwhile.
    const RefPointer<Control> button(heldButton);
    OnMouseClicked(button.Get(), Vector2(), 0);
}

void HingeTool::OnMouseLeave(Control* control, const Vector2&)
{
    u32 set = 0;
    ButtonRole role = Minus;
    // Leaving any step button ends the repeat, whichever one is held; the set and role found here
    // are not used.
    if (FindStepButton(control, set, role))
        StopRepeat();
}

} // namespace VARO
