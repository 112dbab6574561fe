#include "Base/BasicSet.h"
#include "Base/Version.h"
#include "KIVLib/Application/KIVApplication.h"
#include "KIVLib/Core/PreferencesStore.h"
#include "KIVLib/Web/BricksDownloaderHandler.h"
#include "Storage/Descriptor.h"
#include "Storage/Directory.h"

namespace VARO {

namespace {

String ReadStoredText(PreferencesStore& store, const char* key)
{
    String value;
    store.GetPreference(String(key), value);
    return value;
}

// True when no version is stored yet or the running one is newer.
bool IsNewApplicationVersion(const KIVApplication& application, PreferencesStore& store)
{
    String storedText;
    if (!store.GetPreference(String("ApplicationVersion"), storedText) || storedText.IsEmpty())
        return true;
    Version stored{0, 0, 0, 0};
    u32 position = 0;
    if (!FromString(stored, storedText, position))
        return true;
    u32 parts[4];
    if (!application.GetVersion(parts))
        return false;
    const Version running{parts[0], parts[1], parts[2], parts[3]};
    return running > stored;
}

// The entries the clean-up may remove: the unpacked brick library with its archive and
// the user's palettes, by their exact names. A name that could reach outside the folder
// is left out.
BasicArray<String> NamesToClean(PreferencesStore& store)
{
    const String brickLibrary = ReadStoredText(store, "userBrickDBDirName");
    const String palettes = ReadStoredText(store, "userPalettesDirName");
    String brickArchive = brickLibrary;
    brickArchive.Append(".zok");
    BasicArray<String> candidates;
    for (const String& name :
         {brickLibrary, brickArchive, palettes, String("db"), String("db.zok"), String("palettes")})
    {
        if (name.IsEmpty() || name == String(".zok") || !Directory::IsSafeComponentName(name))
            continue;
        bool known = false;
        for (const String& candidate : candidates)
            known = known || candidate.CompareNoCase(name) == 0;
        if (!known)
            candidates.Append(name);
    }
    return candidates;
}

bool IsNamed(const String& entry, const BasicArray<String>& names)
{
    for (const String& name : names)
    {
        if (entry.CompareNoCase(name) == 0)
            return true;
    }
    return false;
}

} // namespace

bool KIVApplication::DoStartupChecks()
{
    // A repair rather than a check: without it a stop in the middle of a brick update's
    // swap leaves no database, whatever the checks are set to.
    if (const RefPointer<Directory> userData = GetUserDataDirectory())
        BricksDownloaderHandler::SettleInterruptedSwap(userData.Get());
    const RefPointer<PreferencesStore> store = PreferencesStore::Get();
    if (!store || !store->GetPreferenceAsBool(String("DOSTARTUPCHECKS"), true))
        return true;
    const bool cleanup = store->GetPreferenceAsBool(String("Cleanup"), true);
    // Saved at once: a run that stops during the clean-up repeats it next time.
    store->SetPreference(String("Cleanup"), String("yes"));
    store->Save();
    const bool newVersion = IsNewApplicationVersion(*this, *store);
    const RefPointer<Directory> userData = GetUserDataDirectory();
    if (!userData)
        return false;
    const String brickLibrary = ReadStoredText(*store, "userBrickDBDirName");
    const bool libraryPresent = !brickLibrary.IsEmpty() && Directory::IsSafeComponentName(brickLibrary) &&
                                userData->OpenDirectory(brickLibrary, false);
    if (cleanup || newVersion || !libraryPresent)
        CleanUserDataFolder(userData.Get());
    store->RemovePreference(String("Cleanup"));
    store->Save();
    return true;
}

bool KIVApplication::CleanUserDataFolder(Directory* userData)
{
    const RefPointer<PreferencesStore> store = PreferencesStore::Get();
    if (!store)
        return false;
    const BasicArray<String> names = NamesToClean(*store);
    BasicSet<Descriptor> entries;
    userData->List(String("*"), entries);
    bool removedAll = true;
    for (const Descriptor& entry : entries)
    {
        // The storage layer removes a link itself, never what it points to.
        if (IsNamed(entry.name, names) && !userData->Remove(entry.name, true))
            removedAll = false;
    }
    return removedAll;
}

} // namespace VARO
