#pragma once

#include "Base/Notifier.h"
#include "Base/Types.h"

namespace VARO {

class KIVApplication;

// Told about the application's shared state: the recent models, the brand, the tooltip
// form and the web service. Every notification is optional.
class KIVApplicationObserver : public Observer<KIVApplication, KIVApplicationObserver>
{
public:
    virtual void OnRecentModelsChanged() {}
    virtual void OnBrandChanged(u32 /*brand*/) {}
    virtual void OnExtendedTooltipChanged(bool /*extended*/) {}
    virtual void OnOnlineStatusChanged(bool /*online*/) {}
    // Asked before the current model is replaced; false keeps it.
    virtual bool AllowModelChange() { return true; }
};

} // namespace VARO
