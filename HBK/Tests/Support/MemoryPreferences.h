#pragma once

#include "Base/Preferences.h"
#include "Base/String.h"

#include <map>
#include <string>

namespace VARO::Testing {

// Preferences held in a map, for tests, over fixed defaults (as the store's other sources
// would be). Keys keep their spelling; setting and removing a key tell the observers, as
// the real store does.
class MemoryPreferences : public Preferences
{
public:
    bool GetPreference(const String& key, String& value) override
    {
        for (const std::map<std::string, String>* source : {&values, &defaults})
        {
            const auto found = source->find(Name(key));
            if (found != source->end())
            {
                value = found->second;
                return true;
            }
        }
        return false;
    }

    void SetPreference(const String& key, const String& value) override
    {
        values[Name(key)] = value;
        NotifyPreferenceChanged(key);
    }

    void RemovePreference(const String& key) override
    {
        values.erase(Name(key));
        NotifyPreferenceChanged(key);
    }

    std::map<std::string, String> values;
    // Never changed by the preferences themselves.
    std::map<std::string, String> defaults;

private:
    static std::string Name(const String& key) { return key.ToUTF8().GetData(); }
};

} // namespace VARO::Testing
