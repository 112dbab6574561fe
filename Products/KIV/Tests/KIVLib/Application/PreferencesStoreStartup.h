#pragma once

#include "Base/BasicArray.h"
#include "Base/String.h"
#include "KIVLib/Core/DefaultPreferences.h"
#include "KIVLib/Core/PreferencesStore.h"
#include "Platform/Qt/ApplicationStartup.h"

namespace VARO::Testing {

// Loads the program's preferences with its defaults, the way the start-up does, and
// leaves the language alone.
class PreferencesStoreStartup : public ApplicationStartup
{
public:
    void LoadPreferences(const String& applicationName, const BasicArray<String>& arguments) override
    {
        PreferencesStore::InstallInstantiator();
        PreferenceValueMap defaults;
        SetDefaultPreferences(defaults);
        BasicArray<String> remaining = arguments;
        PreferencesStore::Get()->Initialize(applicationName, remaining, defaults);
    }
    void SetLanguage(const String&) override {}
};

} // namespace VARO::Testing
