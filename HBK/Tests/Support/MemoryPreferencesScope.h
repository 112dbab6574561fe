#pragma once

#include "Base/FourCharCode.h"
#include "Base/ObjectRegistry.h"
#include "Base/RefPointer.h"
#include "Support/MemoryPreferences.h"

namespace VARO::Testing {

// Fresh memory preferences registered as the program's preferences for the scope's
// lifetime. The registry is emptied on both ends: a preferences object an earlier test made
// (or the real store, instantiated on first use) must not answer in this one.
class MemoryPreferencesScope
{
public:
    MemoryPreferencesScope() : preferences(new MemoryPreferences())
    {
        ObjectRegistry::Get()->RemoveAll();
        ObjectRegistry::Get()->Register(FourCharCode("PREF"), preferences.Get());
    }
    ~MemoryPreferencesScope() { ObjectRegistry::Get()->RemoveAll(); }
    MemoryPreferencesScope(const MemoryPreferencesScope&) = delete;
    MemoryPreferencesScope& operator=(const MemoryPreferencesScope&) = delete;

    MemoryPreferences& operator*() const { return *preferences; }
    MemoryPreferences* operator->() const { return preferences.Get(); }

private:
    RefPointer<MemoryPreferences> preferences;
};

} // namespace VARO::Testing
