/*
 * Binds a command to one control's sliding hide augmentation and starts its animation. The
 * duration is read once, at construction, so a later change of the preference does not reach an
 * existing command. Without a successful SetControl, Do has no effect.
 */
#include "UI/AnimateShowHideControlCommand.h"

#include "Base/Preferences.h"
#include "Base/ValueText.h"
#include "UI/Control.h"

namespace VARO {

AnimateShowHideControlCommand::AnimateShowHideControlCommand() : Command(true, false)
{
    String text;
    const RefPointer<Preferences> preferences = Preferences::Get();
    if (preferences && preferences->GetPreference(String("ShowHideSlideDuration"), text))
        FromString(duration, text);
}

AnimateShowHideControlCommand::~AnimateShowHideControlCommand() = default;

bool AnimateShowHideControlCommand::SetControl(Control* target)
{
    RefPointer<ControlAugmentation> found;
    // Cleared first, so a null or unsuitable target also releases the previous control's
    // augmentation. One of another class under this name counts as none.
    augmentation = nullptr;
    if (target && target->GetAugmentation(String(SlidingHideAugmentation::DefaultName), found))
        augmentation = dynamic_cast<SlidingHideAugmentation*>(found.Get());
    return augmentation != nullptr;
}

void AnimateShowHideControlCommand::Do()
{
    // A negative duration from the preference ends on the first tick.
    if (augmentation)
        augmentation->Start(duration > 0 ? static_cast<u64>(duration) : 0);
}

void AnimateShowHideControlCommand::SetEnable(bool)
{
    Command::SetEnable(augmentation && !augmentation->IsAnimating());
}

} // namespace VARO
