#pragma once

#include "Base/Command.h"
#include "Base/PreferencesObserver.h"

namespace VARO {

// Switches the extended tooltips on and off; toggled while they are on, enabled while the
// tooltips are shown at all ("SHOWTOOLTIPS").
class WhatsThisCommand : public Command, public PreferencesObserver
{
public:
    WhatsThisCommand();
    ~WhatsThisCommand() override;

    void FinalRelease() override;
    void Do() override;
    void UpdateCommandEnable() override;
    void OnPreferenceChanged(const String& key) override;
    void OnConnect(Preferences* preferences) override;
};

} // namespace VARO
