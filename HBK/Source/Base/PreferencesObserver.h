#pragma once

#include "Base/Notifier.h"

namespace VARO {

class Preferences;
class String;

// Told about every preference that changes.
class PreferencesObserver : public Observer<Preferences, PreferencesObserver>
{
public:
    virtual void OnPreferenceChanged(const String& key) = 0;
};

} // namespace VARO
