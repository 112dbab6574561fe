#pragma once

#include "Base/Notifier.h"
#include "Base/Types.h"
#include "Base/UpdateObserver.h"
#include "UI/ControlAugmentation.h"
#include "UI/SlidingHideAugmentationObserver.h"

namespace VARO {

// Slides its control out of its place along one axis and hides it, or shows
// it and slides it back, frame by frame over a duration. Each slide goes
// against the control's visibility at its start.
class SlidingHideAugmentation : public ControlAugmentation,
                                public UpdateObserver,
                                public NotifierT<SlidingHideAugmentation, SlidingHideAugmentationObserver>
{
public:
    // The name under which scripts attach it and commands find it.
    static const char* const DefaultName;

    SlidingHideAugmentation();
    ~SlidingHideAugmentation() override;

    // Anchors the control at its rest position, then attaches; false, and
    // still attached where it was, when the control holds another augmentation of the name.
    virtual bool Attach(Control* target, const String& targetName);
    // Ends a running slide first.
    virtual void Detach();
    // Ignored while a slide runs or without a control.
    virtual void Start(u64 durationMilliseconds);
    // Puts the control at the end of the slide at once.
    virtual void Finish();
    virtual bool IsAnimating() const;
    void FinalRelease() override;
    void Update() override;

    float GetHiddenFraction() const { return hiddenFraction; }

private:
    void Apply();
    void AnchorAt(float offset);

    int alignment = 1;
    int axis = 0;
    bool wasVisible = false;
    float hiddenFraction = 0.0f;
    u64 startTime = 0;
    u64 endTime = 0;
};

} // namespace VARO
