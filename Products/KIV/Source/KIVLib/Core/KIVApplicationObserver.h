#pragma once

#include "Base/KIVBrands.h"
#include "Base/Notifier.h"
#include "Base/Types.h"

namespace VARO {

class ApplicationServices;
class Path;

// Told about the application's shared state: the recent models, the brand, the tooltip
// form and the web service. Every notification is optional.
class KIVApplicationObserver : public Observer<ApplicationServices, KIVApplicationObserver>
{
public:
    // The file that was put at the head of the list.
    virtual void OnRecentModelsChanged(const Path& /*path*/) {}
    virtual void OnBrandChanged(KIVBrands /*brand*/) {}
    virtual void OnExtendedTooltipChanged(bool /*extended*/) {}
    virtual void OnOnlineStatusChanged(bool /*online*/) {}
    // Asked before the current model is replaced; false keeps it.
    virtual bool AllowModelChange() { return true; }
};

} // namespace VARO
