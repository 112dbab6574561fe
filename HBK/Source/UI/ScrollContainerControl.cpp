/*
 * Builds a container whose scroll bars are cut from one picture sheet and plays a sound when it is
 * scrolled. Create loads the sheet first, makes the tabs and buttons, initializes the base class,
 * hands it the parts and then fits the tracks into the bars. The wheel, button and slider handlers
 * play the sound and pass the event on to the base class. They share one sound reference, which is
 * null while the preference forbids sound and is reloaded when that preference changes.
 */
#include "UI/ScrollContainerControl.h"

#include "Base/Preferences.h"
#include "Base/ValueText.h"
#include "Render/OpenGLRender/Texture.h"
#include "UI/ControlKitServices.h"
#include "UI/RenderControlManager.h"

namespace VARO {

namespace {

const char* const SheetPath = "Graphics/EditScreen/EditMode_Final.png";
const char* const ScrollSoundName = "IA_scroll.wav";
const char* const SoundPreferenceScrollContainerControl = "PLAYSOUND";

constexpr float BarThickness = 16.0f;

const Rect VerticalTabRect(Vector2(311, 160), 12, 8);
const Rect HorizontalTabRect(Vector2(494, 252), 8, 12);
const Rect VerticalTrackRect(Vector2(341, 163), 16, 3);
const Rect HorizontalTrackRect(Vector2(493, 270), 4, 16);
const Vector2 VerticalButtonSize(16, 14);
const Vector2 HorizontalButtonSize(14, 16);
// Indexed by button state; the size is shared by the states, so only the top-left corners are
// listed.
const Vector2 UpCorners[ButtonControl::StateCount] = {{309, 125}, {341, 125}, {373, 125}, {405, 125}};
const Vector2 DownCorners[ButtonControl::StateCount] = {{309, 141}, {341, 141}, {373, 141}, {405, 141}};
const Vector2 LeftCorners[ButtonControl::StateCount] = {{376, 270}, {405, 270}, {434, 270}, {463, 270}};
const Vector2 RightCorners[ButtonControl::StateCount] = {{376, 252}, {405, 252}, {434, 252}, {463, 252}};

bool SoundsAllowed()
{
    // Starts false, so missing preferences or a missing key mean silence.
    bool allowed = false;
    String value;
    const RefPointer<Preferences> preferences = Preferences::Get();
    if (preferences && preferences->GetPreference(String(SoundPreferenceScrollContainerControl), value))
        FromString(allowed, value);
    return allowed;
}

} // namespace

ScrollContainerControl::ScrollContainerControl(ControlManager* owner) : ContainerControl(owner) {}

ScrollContainerControl::~ScrollContainerControl() = default;

void ScrollContainerControl::FinalRelease()
{
    // Stops listening before the base class is released, so a preference change no longer reaches
    // a control being torn down.
    PreferencesObserver::Disconnect();
    ContainerControl::FinalRelease();
}

bool ScrollContainerControl::Create(unsigned bars, bool framed, Control* newParent)
{
    SetParent(newParent, nullptr);
    LoadScrollSound();
    ControlKitServices* services = ControlKitServices::Get();
    auto* renderManager = dynamic_cast<RenderControlManager*>(GetManager());
    // Under a manager that is not a RenderControlManager the cast gives null, and the sheet is
    // requested without a renderer.
    sheet = services ? services->LoadTexture(String(SheetPath),
                                             renderManager ? renderManager->GetRender() : nullptr)
                     : nullptr;
    // Tabs, tracks and buttons are all cut from the sheet, so nothing is built without it.
    if (!sheet)
        return false;
    if (framed)
        CreateFrame();
    // Each test rules out only the opposite single bar, so BothBars passes both.
    const bool wantsVertical = bars != HorizontalBar;
    const bool wantsHorizontal = bars != VerticalBar;
    if ((wantsVertical && !CreateVerticalParts()) || (wantsHorizontal && !CreateHorizontalParts()))
        return false;
    if (!Initialize())
        return false;
    if (wantsVertical)
    {
        SetScrollBarTab(verticalTab.Get(), BarThickness, true);
        SetScrollButtons(upButton.Get(), downButton.Get(), true);
    }
    if (wantsHorizontal)
    {
        SetScrollBarTab(horizontalTab.Get(), BarThickness, false);
        SetScrollButtons(leftButton.Get(), rightButton.Get(), false);
    }
    // The tracks lie beneath the tabs, first in their bars.
    if (wantsVertical)
        verticalTrack = MakePicture(nullptr, VerticalTrackRect);
    if (wantsHorizontal)
        horizontalTrack = MakePicture(nullptr, HorizontalTrackRect);
    for (auto [track, isVertical] :
         {std::pair{verticalTrack.Get(), true}, std::pair{horizontalTrack.Get(), false}})
    {
        // A missing track does not fail Create: the pointer is null for a bar that was not asked
        // for and for a picture that could not be made.
        if (!track)
            continue;
        track->SetParent(GetBar(isVertical), GetBar(isVertical));
        track->SetMarginAnchors(0.0f, 0.0f, 0.0f, 0.0f, nullptr);
    }
    // Only two bars meet in a corner; a plain light grey control fills it.
    if (bars == BothBars)
    {
        RefPointer<RenderControl> filler = Make<RenderControl>(GetManager());
        filler->Create(this, nullptr, Control::StyleShown, Rect(), 0, true);
        filler->SetBlendColor(Color(0.85f, 0.85f, 0.85f, 1.0f));
        SetCorner(filler.Get());
    }
    SetVisible(true);
    SetEnable(true);
    SetActive(true);
    // A track takes away the margin of 1 on its side: with only a vertical bar the call passes 1,
    // 1, 0, 1, and with both bars 1, 1, 0, 0.
    SetMargins(1.0f, 1.0f, verticalTrack ? 0.0f : 1.0f, horizontalTrack ? 0.0f : 1.0f);
    // Connecting comes last, so the early returns above do not leave a half-built container
    // listening.
    if (const RefPointer<Preferences> preferences = Preferences::Get())
        PreferencesObserver::Connect(preferences.Get());
    return true;
}

// Makes the frame from two nested plain rectangles, a dark one and a white one inside it with
// margins of 1, so it needs nothing from the sheet.
void ScrollContainerControl::CreateFrame()
{
    outerFrame = Make<RenderControl>(GetManager());
    outerFrame->Create(this, nullptr, Control::StyleShown, Rect(), 0, true);
    outerFrame->SetMarginAnchors(0.0f, 0.0f, 0.0f, 0.0f, nullptr);
    outerFrame->SetBlendColor(Color(0.2f, 0.2f, 0.2f, 1.0f));
    innerFrame = Make<RenderControl>(GetManager());
    innerFrame->Create(outerFrame.Get(), nullptr, Control::StyleShown, Rect(), 0, true);
    innerFrame->SetMarginAnchors(-1.0f, 1.0f, -1.0f, 1.0f, nullptr);
    innerFrame->SetBlendColor(Color(1.0f, 1.0f, 1.0f, 1.0f));
}

bool ScrollContainerControl::CreateVerticalParts()
{
    verticalTab = MakePicture(this, VerticalTabRect);
    upButton = MakeButton(UpCorners, VerticalButtonSize);
    downButton = MakeButton(DownCorners, VerticalButtonSize);
    return verticalTab && upButton && downButton;
}

bool ScrollContainerControl::CreateHorizontalParts()
{
    horizontalTab = MakePicture(this, HorizontalTabRect);
    leftButton = MakeButton(LeftCorners, HorizontalButtonSize);
    rightButton = MakeButton(RightCorners, HorizontalButtonSize);
    return horizontalTab && leftButton && rightButton;
}

// The control gets the size of its sheet region, so a 12 by 8 tab region makes a 12 by 8 control.
// A null parent leaves the placing to the caller, as Create does for the tracks.
RefPointer<RenderControl> ScrollContainerControl::MakePicture(Control* pictureParent, const Rect& sheetRect)
{
    RefPointer<RenderControl> picture = Make<RenderControl>(GetManager());
    if (!picture->Create(pictureParent, nullptr, Control::StyleShown, Rect(sheetRect.GetSize()), 0, true))
        return RefPointer<RenderControl>();
    picture->SetImage(sheet.Get(), &sheetRect);
    return picture;
}

RefPointer<ButtonControl>
ScrollContainerControl::MakeButton(const Vector2 (&corners)[ButtonControl::StateCount],
                                   const Vector2& buttonSize)
{
    RefPointer<ButtonControl> button = Make<ButtonControl>(GetManager());
    if (!button->Create(this, nullptr, Control::StyleShown, Rect(buttonSize), 0, true))
        return RefPointer<ButtonControl>();
    for (u32 stateIndex = 0; stateIndex < ButtonControl::StateCount; ++stateIndex)
    {
        // Starts from the button's own description so that the fields not set here keep their
        // values. For the up button, state 1 shows the 16 by 14 region at (341, 125).
        ButtonControl::StateDescription description =
            *button->GetStateDescription(static_cast<int>(stateIndex));
        description.texture = sheet;
        description.imageRect = Rect(corners[stateIndex], buttonSize);
        button->SetStateDescription(static_cast<int>(stateIndex), description);
    }
    return button;
}

// Also used when the preference changes: switching sound off replaces the reference with null, so
// PlayScrollSound needs to test only the pointer and not the preference.
void ScrollContainerControl::LoadScrollSound()
{
    ControlKitServices* services = ControlKitServices::Get();
    scrollSound = services && SoundsAllowed() ? services->LoadSound(String(ScrollSoundName)) : nullptr;
}

void ScrollContainerControl::OnPreferenceChanged(const String& key)
{
    if (key.EqualsNoCase(String(SoundPreferenceScrollContainerControl)))
        LoadScrollSound();
}

void ScrollContainerControl::PlayScrollSound()
{
    if (scrollSound && !scrollSound->IsPlaying())
        scrollSound->Play();
}

void ScrollContainerControl::OnControlMouseWheel(Control* sender, unsigned axis, float delta)
{
    // Axis 0 belongs to the vertical slider and axis 1 to the horizontal one; turning the wheel
    // along an axis without a slider is silent, but the base class still gets the event.
    const bool hasSlider = (axis == 0 && GetSlider(true)) || (axis == 1 && GetSlider(false));
    if (sender && sender == GetManager()->GetMouseControl() && hasSlider)
        PlayScrollSound();
    ContainerControl::OnControlMouseWheel(sender, axis, delta);
}

void ScrollContainerControl::OnScrollButtonClicked(Control* sender)
{
    // The null test matters: with a single bar the other two buttons are null, and a null sender
    // would compare equal to them.
    if (sender && (sender == upButton.Get() || sender == downButton.Get() || sender == leftButton.Get() ||
                   sender == rightButton.Get()))
        PlayScrollSound();
    ContainerControl::OnScrollButtonClicked(sender);
}

void ScrollContainerControl::OnSliderValueChanged(SliderAugmentation* sender, double value, bool axis)
{
    // A click or wheel turn that also moves the slider can ask for the sound twice;
    // PlayScrollSound ignores the second request while the first still plays.
    PlayScrollSound();
    ContainerControl::OnSliderValueChanged(sender, value, axis);
}

} // namespace VARO
