#pragma once

#include "UI/ControlAugmentationControlObserver.h"

namespace VARO {

// An augmentation that hears its control and that control's current parent,
// and follows the parent when the control moves to another one.
class SpyOnThisAndParentAugmentation : public ControlAugmentationControlObserver
{
public:
    explicit SpyOnThisAndParentAugmentation(const String& augmentationName);

    // As the base's, and then also observes the control's parent.
    bool Attach(Control* target, const String& newName);
    void Detach();
    void DisconnectAll() override;

    // Follows the new parent when the sender is the control.
    void OnParentChanged(Control* sender) override;

    Control* GetObservedParent() const { return observedParent; }

private:
    void ObserveParentOf(Control* target);

    Control* observedParent = nullptr;
};

} // namespace VARO
