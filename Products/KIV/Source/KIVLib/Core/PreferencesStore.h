#pragma once

#include "Base/BasicArray.h"
#include "Base/ObjectRegistryInstantiator.h"
#include "Base/Preferences.h"
#include "Base/RefPointer.h"
#include "Base/String.h"
#include "KIVLib/Core/PreferenceValueMap.h"
#include "Resources/Config.h"
#include "Storage/Path.h"

namespace VARO {

// The one store of named settings (registry code 'PREF'). A value comes from
// the first of four sources that holds its key: the command line, the user's
// "preferences.ini", the "preferences.ini" among the application's resources,
// and the built-in defaults. Only the user's file is changed and written;
// both files keep their keys in the unnamed section. Keys compare without
// case. Main thread only.
class PreferencesStore : public Preferences
{
public:
    // Special folder ids that the store reads.
    static constexpr u32 kApplicationSupportFolder = 2;
    static constexpr u32 kResourceFolder = 8;

    // The registry's store, made on first use; null when 'PREF' holds
    // another kind of object.
    static RefPointer<PreferencesStore> Get();
    // Makes Preferences::Get (used below the application) create the store.
    static void InstallInstantiator();

    PreferencesStore() = default;
    // Saves as Save does.
    ~PreferencesStore() override;

    // The start-up set-up; takes the option pairs it reads out of `arguments`.
    void Initialize(const String& applicationName, BasicArray<String>& arguments, const PreferenceValueMap& defaults);

    // A key present with an empty value counts as found. Without the key,
    // `value` is emptied.
    bool GetPreference(const String& key, String& value) override;
    // `defaultValue` when the key is missing or its text starts with no
    // boolean word.
    bool GetPreferenceAsBool(const String& key, bool defaultValue);
    // Both change the user's values and tell every observer, changed or not;
    // nothing reaches the disk before Save.
    void SetPreference(const String& key, const String& value) override;
    void RemovePreference(const String& key) override;
    // Writes the user's values to the user's file in one safe replacement.
    // False without a user folder, on a write failure, and when the existing
    // user file could not be read (it is kept rather than overwritten).
    bool Save();

    // The effective value of every key.
    void GetAllValues(PreferenceValueMap& out);
    // One "key = value" line per effective key, in key order.
    void DumpValues(String& text);

    const Path& GetUserFile() const { return userFile; }

protected:
    void ParseCommandLine(BasicArray<String>& arguments);
    void ApplyDirectoryOverrides();
    void ApplyDirectoryOverride(const String& key, u32 directoryId);
    void LoadResourcePreferences();
    bool LoadUserPreferences(const String& applicationName);

private:
    void ApplyTraceSettings();

    PreferenceValueMap overrides;
    Config resourcePreferences;
    Config userPreferences;
    PreferenceValueMap defaults;
    Path userFile;
    bool userFileUnreadable = false;
};

class PreferencesStoreInstantiator : public ObjectRegistryInstantiator
{
public:
    RefPointer<Object> Create() override;
};

} // namespace VARO
