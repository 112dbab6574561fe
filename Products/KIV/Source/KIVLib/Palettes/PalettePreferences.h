#pragma once

#include "Base/Preferences.h"
#include "Base/RefPointer.h"
#include "Base/String.h"
#include "Base/ValueText.h"

namespace VARO {

// The palette controls' switches: a key that is missing or holds no bool leaves the value.
inline void ReadBoolPreference(Preferences* preferences, const char* key, bool& value)
{
    String text;
    bool parsed = false;
    if (preferences && preferences->GetPreference(String(key), text) && FromString(parsed, text))
        value = parsed;
}

inline bool IsPreferenceKey(const String& key, const char* name)
{
    return key.CompareNoCase(String(name)) == 0;
}

} // namespace VARO
