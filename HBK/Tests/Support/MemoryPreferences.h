#pragma once

#include "Base/Preferences.h"
#include "Base/String.h"

#include <map>
#include <string>

namespace VARO::Testing {

// Preferences held in a map, for tests. Keys keep their spelling; setting and removing
// a key tell the observers, as the real store does.
class MemoryPreferences : public Preferences
{
public:
    bool GetPreference(const String& key, String& value) override
    {
        const auto found = values.find(Name(key));
        if (found == values.end())
            return false;
        value = found->second;
        return true;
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

private:
    static std::string Name(const String& key) { return key.ToUTF8().GetData(); }
};

} // namespace VARO::Testing
