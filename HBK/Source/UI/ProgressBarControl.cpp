/*
 * Shows progress with two controls that share one skin texture: the control itself draws the
 * track, and the child bar draws a strip of the fill. SetValue stores the value and UpdateBar
 * turns it into a pixel width, which becomes both the strip's source width and the child's size,
 * so the fill is cropped rather than stretched. Until Create has made the child, values are only
 * stored.
 */
#include "UI/ProgressBarControl.h"

#include "UI/ControlKitServices.h"
#include "UI/RenderControlManager.h"

#include <algorithm>
#include <cmath>

namespace VARO {

namespace {

const Rect TrackRect(Vector2(288.0f, 512.0f), 272.0f, 27.0f);
const Vector2 FillCorner(288.0f, 475.0f);
constexpr float FillHeight = 25.0f;

// The nearer whole pixel; halves go up.
float SnapToPixel(float width)
{
    const float below = std::floor(width);
    const float above = std::ceil(width);
    return width - below < above - width ? below : above;
}

} // namespace

ProgressBarControl::ProgressBarControl(ControlManager* owner) : RenderControl(owner) {}

ProgressBarControl::~ProgressBarControl() = default;

bool ProgressBarControl::Create(Control* newParent, Control* after)
{
    if (!RenderControl::OnCreate() ||
        !Control::Create(newParent, after, Control::StyleShown, Rect(), 0, true))
        return false;
    ControlKitServices* services = ControlKitServices::Get();
    auto* renderManager = dynamic_cast<RenderControlManager*>(GetManager());
    RefPointer<Texture> skin =
        services ? services->LoadTexture(String(ControlKitServices::SkinPicture),
                                         renderManager ? renderManager->GetRender() : nullptr)
                 : nullptr;
    if (!skin)
        return false;
    bar = Make<RenderControl>(GetManager());
    if (!bar->OnCreate() ||
        !bar->Create(this, nullptr, Control::StyleShown, Rect(Vector2(0.0f, 1.0f), 0.0f, 0.0f), 0, true))
        return false;
    bar->SetBlendColor(Color::White());
    bar->SetImage(skin.Get(), nullptr);
    SetBlendColor(Color::White());
    SetImage(skin.Get(), &TrackRect);
    return true;
}

void ProgressBarControl::SetValue(float newValue)
{
    // The maximum starts at 0, so SetMaximum has to come first: a 5 set before it is stored as 0.
    value = std::min(newValue, maximum);
    UpdateBar();
}

void ProgressBarControl::UpdateBar()
{
    if (!bar)
        return;
    // A NaN maximum counts as set, and gives no usable width either.
    float width = maximum != 0.0f ? value / maximum * FullLength : 0.0f;
    // std::clamp would let a NaN through, so it is replaced before that.
    if (!std::isfinite(width))
        width = 0.0f;
    // With value 25 and maximum 100 the width is 68 of 272 pixels.
    const Rect fill(FillCorner, SnapToPixel(std::clamp(width, 0.0f, FullLength)), FillHeight);
    bar->SetImageRectangle(&fill);
    bar->SetSize(fill.GetSize());
}

} // namespace VARO
