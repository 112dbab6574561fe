/*
 * Moves a control out of its place, or back into it, by changing its anchor shift on each updater
 * tick. Start records the visibility, connects to the main updater and sets the time span. Update
 * turns the clock into a hidden fraction, and Apply turns that into an anchor offset. Finish jumps
 * to the exact end state and disconnects, and being connected is what counts as animating.
 */
#include "UI/SlidingHideAugmentation.h"

#include "Base/Clock.h"
#include "Base/MainUpdater.h"
#include "UI/Control.h"

#include <algorithm>

namespace VARO {

const char* const SlidingHideAugmentation::DefaultName = "SlidingHideAugmentation";

SlidingHideAugmentation::SlidingHideAugmentation() : ControlAugmentation(String()) {}

SlidingHideAugmentation::~SlidingHideAugmentation() = default;

bool SlidingHideAugmentation::Attach(Control* target, const String& targetName)
{
    if (!target)
        return false;
    target->SetAnchor(axis, alignment, alignment, 0.0f, target->GetParent());
    if (target == GetControl())
        return true;
    return ControlAugmentation::Attach(target, targetName);
}

void SlidingHideAugmentation::Detach()
{
    Finish();
    ControlAugmentation::Detach();
}

void SlidingHideAugmentation::Start(u64 durationMilliseconds)
{
    Control* target = GetControl();
    if (IsAnimating() || !target)
        return;
    wasVisible = target->IsVisible();
    target->SetVisible(true);
    UpdateObserver::Connect(MainUpdater::Get().Get());
    hiddenFraction = wasVisible ? 0.0f : 1.0f;
    startTime = Clock::NowMilliseconds();
    endTime = startTime + durationMilliseconds;
    Notify(&SlidingHideAugmentationObserver::OnSlideStarted, target);
}

void SlidingHideAugmentation::Update()
{
    const u64 now = Clock::NowMilliseconds();
    if (endTime < now)
    {
        Finish();
        return;
    }
    // The clock is 64 bits wide and never wraps, so a slide always reaches its end.
    const u64 span = endTime - startTime;
    const float t =
        span == 0 ? 1.0f : std::min(static_cast<float>(static_cast<double>(now - startTime) / span), 1.0f);
    // 50 ms into a 200 ms slide t is 0.25: a control being hidden is 0.25 out of place, one being
    // shown still 0.75.
    hiddenFraction = wasVisible ? t : 1.0f - t;
    Apply();
}

void SlidingHideAugmentation::Finish()
{
    if (!GetControl())
        return;
    hiddenFraction = wasVisible ? 1.0f : 0.0f;
    Apply();
    // Disconnecting comes before the notification, so an observer finds IsAnimating false and can
    // call Start from its callback.
    UpdateObserver::Disconnect();
    Notify(&SlidingHideAugmentationObserver::OnSlideFinished, GetControl());
}

bool SlidingHideAugmentation::IsAnimating() const
{
    return UpdateObserver::GetSubject() != nullptr;
}

void SlidingHideAugmentation::FinalRelease()
{
    DetachAllObservers();
    UpdateObserver::Disconnect();
    // Calling the base's Detach directly skips Finish, so no end position is applied during
    // release.
    ControlAugmentation::Detach();
    Object::FinalRelease();
}

void SlidingHideAugmentation::Apply()
{
    Control* target = GetControl();
    const float extent = axis == 0 ? target->GetSize().x : target->GetSize().y;
    // A slide that shows the control also begins at fraction 1, so the fraction alone must not
    // hide it.
    if (hiddenFraction == 1.0f && wasVisible)
        target->SetVisible(false);
    AnchorAt(hiddenFraction * extent);
}

void SlidingHideAugmentation::AnchorAt(float offset)
{
    Control* target = GetControl();
    target->SetAnchor(axis, alignment, alignment, alignment == 1 ? offset : -offset, target->GetParent());
}

} // namespace VARO
