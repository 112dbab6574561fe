#pragma once

#include "Base/Notifier.h"
#include "Base/PreferencesObserver.h"
#include "Base/RefPointer.h"
#include "Base/String.h"

namespace VARO {

class ObjectRegistryInstantiator;

// Preference values by key (keys compare without case). The application
// provides the implementation and registers it under the registry code
// 'PREF', directly or through an instantiator installed at start-up.
class Preferences : public Notifier<PreferencesObserver>
{
public:
    // The registry's preferences; null when none are registered and no
    // instantiator is installed.
    static RefPointer<Preferences> Get();
    // The instantiator Get uses when 'PREF' is empty (not owned; null removes it).
    static void SetInstantiator(ObjectRegistryInstantiator* instantiator);

    // Copies the value and returns true when the key is known; otherwise
    // returns false and leaves value unchanged.
    virtual bool GetPreference(const String& key, String& value) = 0;
    // Stores the value and tells every observer.
    virtual void SetPreference(const String& key, const String& value) = 0;
    // Forgets the stored value of the key, so that the key's next source
    // answers, and tells every observer. Stores without values of their
    // own keep this empty default.
    virtual void RemovePreference(const String& key);

protected:
    void NotifyPreferenceChanged(const String& key);
};

} // namespace VARO
