#pragma once

#include "Base/Command.h"
#include "Base/RefPointer.h"
#include "Base/Types.h"
#include "UI/SlidingHideAugmentation.h"

namespace VARO {

class Control;

// Slides a control in or out through its sliding hide augmentation, over the
// duration the preference "ShowHideSlideDuration" gives (500 ms without it).
class AnimateShowHideControlCommand : public Command
{
public:
    static constexpr s64 DefaultDuration = 500;

    AnimateShowHideControlCommand();
    ~AnimateShowHideControlCommand() override;

    // Takes the control's augmentation "SlidingHideAugmentation"; false when it has none.
    bool SetControl(Control* target);
    void Do() override;
    // Enabled exactly while an augmentation is set and idle; the argument is ignored.
    void SetEnable(bool enabled) override;

    s64 GetDuration() const { return duration; }
    SlidingHideAugmentation* GetAugmentation() const { return augmentation.Get(); }

private:
    RefPointer<SlidingHideAugmentation> augmentation;
    s64 duration = DefaultDuration;
};

} // namespace VARO
