#pragma once

#include "UI/Control.h"
#include "UI/ControlAugmentation.h"
#include "UI/ControlObserver.h"

namespace VARO {

// An augmentation that also hears the events of the control it is attached to.
class ControlAugmentationControlObserver : public ControlAugmentation, public ControlObserver
{
public:
    explicit ControlAugmentationControlObserver(const String& augmentationName)
        : ControlAugmentation(augmentationName)
    {
    }

    void FinalRelease() override;

    // As the base's, and then observes the control (again, when it is the same one).
    bool Attach(Control* target);
    bool Attach(Control* target, const String& newName);
    void Detach();
    // Stops observing every control.
    virtual void DisconnectAll();
};

} // namespace VARO
