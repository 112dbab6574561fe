/*
 * Layers four sources of settings and answers each lookup from the strongest one holding the key.
 * Initialize fills them in a fixed order, because the command line may move the very folders from
 * which the two files are then read. Later edits go to the user's layer alone and are written out
 * by Save, which the destructor also calls. The path of the user's file and the flag for an
 * unreadable file together decide whether Save may write.
 */
#include "KIVLib/Core/PreferencesStore.h"

#include "Base/ErrorRoot.h"
#include "Base/ErrorTree.h"
#include "Base/FourCharCode.h"
#include "Base/ObjectRegistry.h"
#include "Base/Platform.h"
#include "Base/TraceHook.h"
#include "Base/ValueText.h"
#include "KIVLib/Core/ListKeyEnumerator.h"
#include "Storage/Directory.h"
#include "Storage/RootDirectory.h"

namespace VARO {

namespace {

constexpr u32 kPreferencesCode = FourCharCode("PREF");
constexpr u64 kDirectoryOverrideFailed =
    MakeErrorCode(errSeverityError, errTypeApplication, FourCharCode("PREF"), 1);

const char* const kFileName = "preferences.ini";
const char* const kCompanyFolder = "VARO Company";

// Ties a preference key to the id of the special folder it replaces. Ids 2 and 8 are the folders
// the store reads its own files from.
struct DirectoryOverride
{
    const char* key;
    u32 directoryId;
};

constexpr DirectoryOverride kDirectoryOverrides[] = {
    {"appDirectory", 0},     {"tempDirectory", 1},     {"appDataDirectory", 2},  {"documentDirectory", 3},
    {"favoriteDirectory", 4}, {"pictureDirectory", 5}, {"musicDirectory", 6},    {"movieDirectory", 7},
    {"resourceDirectory", 8}, {"assetsDirectory", 9},
};

// Leaves value untouched when the key is missing, so the lookups in GetPreference can be chained.
bool FindInMap(const PreferenceValueMap& map, const String& key, String& value)
{
    const auto found = map.Find(key);
    if (found == map.end())
        return false;
    value = found->second;
    return true;
}

Path FileIn(Directory* folder)
{
    Path path;
    path.SetFromElement(folder);
    path.Append(String(kFileName));
    return path;
}

} // namespace

RefPointer<PreferencesStore> PreferencesStore::Get()
{
    PreferencesStoreInstantiator instantiator;
    const RefPointer<Object> object = ObjectRegistry::Get()->GetObject(kPreferencesCode, instantiator);
    // The registry hands out a plain Object; the cast yields null if something else is registered
    // under the code.
    return RefPointer<PreferencesStore>(dynamic_cast<PreferencesStore*>(object.Get()));
}

void PreferencesStore::InstallInstantiator()
{
    // Static because only its address is handed over, and the object has to outlive this call.
    static PreferencesStoreInstantiator instantiator;
    Preferences::SetInstantiator(&instantiator);
}

PreferencesStore::~PreferencesStore()
{
    // Edits not yet saved by an explicit call reach the disk here.
    Save();
}

void PreferencesStore::Initialize(const String& applicationName, BasicArray<String>& arguments,
                                  const PreferenceValueMap& newDefaults)
{
    // The caller may pass the store's own map, which then needs no copy.
    if (&newDefaults != &defaults)
        defaults = newDefaults;
    // The order matters. Overrides come first so they can redirect folders, the folders are set
    // before either file is looked for, and the trace settings come last because they may be held
    // by any source. On a first run the directory keys can therefore come only from the command
    // line or the defaults.
    ParseCommandLine(arguments);
    ApplyDirectoryOverrides();
    LoadResourcePreferences();
    LoadUserPreferences(applicationName);
    ApplyTraceSettings();
}

bool PreferencesStore::GetPreference(const String& key, String& value)
{
    // Short-circuit evaluation sets the priority: the search stops at the first source that has
    // the key.
    if (FindInMap(overrides, key, value) || userPreferences.GetValue(String(), key, value) ||
        resourcePreferences.GetValue(String(), key, value) || FindInMap(defaults, key, value))
        return true;
    value = String();
    return false;
}

bool PreferencesStore::GetPreferenceAsBool(const String& key, bool defaultValue)
{
    String text;
    bool value = false;
    if (!GetPreference(key, text) || !FromString(value, text))
        return defaultValue;
    return value;
}

void PreferencesStore::SetPreference(const String& key, const String& value)
{
    userPreferences.SetValue(String(), key, value);
    // Observers are told after the change. One that reads the key back may still get a
    // command-line value, since that outranks the user's.
    NotifyPreferenceChanged(key);
}

void PreferencesStore::RemovePreference(const String& key)
{
    // Only the user's entry goes, so a lookup may now find the shipped or built-in value.
    userPreferences.RemoveKey(String(), key);
    NotifyPreferenceChanged(key);
}

bool PreferencesStore::Save()
{
    // The file path stays empty until LoadUserPreferences has found or made the user's folder.
    if (userFile.GetName().IsEmpty() || userFileUnreadable)
        return false;
    return userPreferences.Save(userFile, false);
}

void PreferencesStore::GetAllValues(PreferenceValueMap& out)
{
    // Sources go in from weakest to strongest, the reverse of GetPreference's search, so the last
    // one to write a key is the one that search would find.
    out = defaults;
    ListKeyEnumerator enumerator(out);
    resourcePreferences.EnumerateKeys(String(), enumerator);
    userPreferences.EnumerateKeys(String(), enumerator);
    for (const auto& entry : overrides)
        out[entry.first] = entry.second;
}

void PreferencesStore::DumpValues(String& text)
{
    PreferenceValueMap values;
    GetAllValues(values);
    for (const auto& entry : values)
    {
        text.Append(entry.first);
        text.Append(" = ");
        text.Append(entry.second);
        text.Append("\n");
    }
}

// Takes "-key value" pairs out of the array and leaves other arguments in place. From {"-a", "1",
// "file", "-b"} it stores a = "1" and b = "", and "file" remains.
void PreferencesStore::ParseCommandLine(BasicArray<String>& arguments)
{
    u32 index = 0;
    while (index < arguments.GetSize())
    {
        if (!arguments[index].StartsWith(u'-'))
        {
            ++index;
            continue;
        }
        const String key = arguments[index].SubString(1);
        // After erasing, the same index holds the following argument, so it is not advanced.
        arguments.Erase(index);
        if (index == arguments.GetSize())
        {
            overrides[key] = String();
            return;
        }
        // The next argument is the value, whatever it holds.
        overrides[key] = arguments[index];
        arguments.Erase(index);
    }
}

void PreferencesStore::ApplyDirectoryOverrides()
{
    for (const DirectoryOverride& entry : kDirectoryOverrides)
        ApplyDirectoryOverride(String(entry.key), entry.directoryId);
}

void PreferencesStore::ApplyDirectoryOverride(const String& key, u32 directoryId)
{
    String value;
    // An empty value would name the working folder: it counts as none.
    if (!GetPreference(key, value) || value.IsEmpty())
        return;
    const RefPointer<Directory> folder = RootDirectory::Get()->OpenDirectory(Platform::NativePathToPath(value), false);
    if (!folder)
    {
        String description("Preferences could not open ");
        description.Append(key);
        description.Append(" with path: ");
        description.Append(value);
        // One bad folder is reported and the remaining entries are still applied.
        ReportError(kDirectoryOverrideFailed, description);
        return;
    }
    Platform::Get().SetSpecialDirectory(directoryId, folder.Get(), true);
}

void PreferencesStore::LoadResourcePreferences()
{
    const RefPointer<Directory> resources = Platform::Get().GetSpecialDirectory(kResourceFolder, true);
    // The shipped preferences are optional; Config traces why a file was refused.
    if (resources)
        (void)resourcePreferences.Load(FileIn(resources.Get()), false);
}

bool PreferencesStore::LoadUserPreferences(const String& applicationName)
{
    const RefPointer<Directory> applicationSupport =
        Platform::Get().GetSpecialDirectory(kApplicationSupportFolder, true);
    // The application name becomes a folder name, so one that is no plain component is refused
    // before any folder is opened.
    if (!applicationSupport || !Directory::IsSafeComponentName(applicationName))
        return false;
    const RefPointer<Directory> company = applicationSupport->OpenDirectory(String(kCompanyFolder), true);
    const RefPointer<Directory> folder = company ? company->OpenDirectory(applicationName, true) : nullptr;
    if (!folder)
        return false;
    // Set before the existence check, so that on a first run, with no file yet, Save knows where
    // to create it.
    userFile = FileIn(folder.Get());
    if (!userFile.FileExists())
        return true;
    // A file that is there but cannot be read is kept: saving over it would
    // lose every setting it holds.
    userFileUnreadable = !userPreferences.Load(userFile, false);
    return !userFileUnreadable;
}

void PreferencesStore::ApplyTraceSettings()
{
    String traceName;
    if (GetPreference(String("TraceName"), traceName) && !traceName.IsEmpty())
        TraceHook::Get()->SetName(traceName);
    if (GetPreferenceAsBool(String("VerboseTrace"), false))
    {
        const RefPointer<TraceHook> trace = TraceHook::Get();
        // The verbose bit is added to the flags already set.
        trace->SetFlags(trace->GetFlags() | kTraceVerbose);
    }
}

RefPointer<Object> PreferencesStoreInstantiator::Create()
{
    return Make<PreferencesStore>();
}

} // namespace VARO
