/*
 * Gives a pane's tab its pictures and keeps its toggled look in step with the pane's slide. A
 * click only runs the command; the look changes later, when the observed augmentation reports the
 * end of a slide and OnSlideFinished calls Toggle.
 */
#include "UI/KIVPaneToggleControl.h"

#include "Base/Command.h"
#include "UI/ControlKitServices.h"
#include "UI/RenderControlManager.h"

namespace VARO {

namespace {

const Vector2 TabSize(15, 103);
// The right-hand forms lie this far right of the left-hand ones on the sheet.
constexpr float RightSideShift = 20.0f;

struct StateImage
{
    int state;
    float left;
};

// The left-hand pictures are 40 pixels apart, which leaves room for the right-hand ones 20 further
// on. State 3 is not listed, so Create sets no picture for it.
const StateImage TabImages[] = {{0, 299}, {1, 339}, {2, 379}, {4, 419}, {5, 459}, {6, 499}};

} // namespace

KIVPaneToggleControl::KIVPaneToggleControl(ControlManager* owner, Command* clickCommand,
                                           SlidingHideAugmentation* augmentation)
    : ToggleControl(owner), command(clickCommand)
{
    // This connection is what brings OnSlideFinished; with a null augmentation, clicks still run
    // the command but no slide flips the tab.
    if (augmentation)
        SlidingHideAugmentationObserver::Connect(augmentation);
}

KIVPaneToggleControl::~KIVPaneToggleControl() = default;

void KIVPaneToggleControl::FinalRelease()
{
    SlidingHideAugmentationObserver::Disconnect();
    ToggleControl::FinalRelease();
}

bool KIVPaneToggleControl::Create(Control* newParent, Control* after, unsigned style, bool rightSide)
{
    ControlKitServices* services = ControlKitServices::Get();
    auto* renderManager = dynamic_cast<RenderControlManager*>(GetManager());
    RefPointer<Texture> skin =
        services ? services->LoadTexture(String(ControlKitServices::SkinPicture),
                                         renderManager ? renderManager->GetRender() : nullptr)
                 : nullptr;
    if (!skin || !ToggleControl::OnCreate())
        return false;
    if (!Control::Create(newParent, after, style, Rect(TabSize), 0, true))
        return false;
    const float shift = rightSide ? RightSideShift : 0.0f;
    for (const StateImage& stateImage : TabImages)
    {
        ButtonControl::StateDescription description;
        description.texture = skin;
        // Each picture is 13 x 28: state 1 on the right side starts at 339 + 20 = 359 and ends at
        // 372.
        description.imageRect =
            Rect(stateImage.left + shift, 165.0f, stateImage.left + shift + 13.0f, 193.0f);
        SetStateDescription(stateImage.state, description);
    }
    return true;
}

void KIVPaneToggleControl::Toggle()
{
    SetToggled(!GetToggled());
}

void KIVPaneToggleControl::OnMouseClicked(const Vector2& point, int button)
{
    // The tab flips when the slide ends, not on the click.
    if (command)
        command->Do();
    ButtonControl::OnMouseClicked(point, button);
}

void KIVPaneToggleControl::OnSlideFinished(Control*)
{
    // Neither the control nor the direction of the slide is looked at, so the look matches the
    // pane only if it did so before the slide and each finished slide reverses the last.
    Toggle();
}

} // namespace VARO
