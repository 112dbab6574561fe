#include "KIVLib/Modes/StartMode.h"

#include "Base/Platform.h"
#include "Base/Preferences.h"
#include "Base/TraceHook.h"
#include "Base/ValueText.h"
#include "BrickDatabase/BrickDatabase.h"
#include "KIVLib/Modes/CopyBricksPGThreadUpdateObserver.h"
#include "KIVLib/Modes/CopyFilesPGThread.h"
#include "KIVLib/Modes/CopyPalettesPGThreadUpdateObserver.h"
#include "Platform/Qt/Application.h"
#include "Storage/Descriptor.h"
#include "Storage/Directory.h"

namespace VARO {

namespace {

constexpr u32 kStartModeInstallationAssetFolderId = 9;
const Version kNoDatabase{0, 0, 0, 0};
// The template models, a folder per brand, which the palette loads as library groups.
constexpr const char* kLibraryGroups = "LibraryGroups";

RefPointer<Directory> AssetFolder()
{
    return Platform::Get().GetSpecialDirectory(kStartModeInstallationAssetFolderId, true);
}

RefPointer<Directory> UserDataFolder()
{
    Application* application = Application::Get();
    return application ? application->GetUserDataDirectory() : RefPointer<Directory>();
}

String ReadPreferenceText(const char* key)
{
    String value;
    RefPointer<Preferences> preferences = Preferences::Get();
    if (preferences)
        preferences->GetPreference(String(key), value);
    return value;
}

// The version of the database in the folder, or of the archive of that name; zero when neither exists.
Version DatabaseVersion(Directory* parent, const String& name)
{
    if (!parent || name.IsEmpty())
        return kNoDatabase;
    RefPointer<Directory> folder = parent->OpenDirectory(name, false);
    if (!folder)
        return kNoDatabase;
    RefPointer<BrickDatabase> database = Make<BrickDatabase>(folder.Get());
    return database->GetBrickSetVersion();
}

// A brick update stages its copy of the database beside it; one left by a start that
// ended before the update did is never finished, and can be large.
void RemoveStagedBrickUpdate(Directory* userData)
{
    if (!userData)
        return;
    for (const char* staged : {"db-update", "db-update.zok"})
        if (userData->Exists(String(staged)))
            userData->Remove(String(staged), true);
}

} // namespace

Version StartMode::GetAssetsBrickVersion() const
{
    RefPointer<Directory> assets = AssetFolder();
    return DatabaseVersion(assets.Get(), String("db"));
}

Version StartMode::GetInstalledBrickVersion() const
{
    RefPointer<Directory> userData = UserDataFolder();
    return DatabaseVersion(userData.Get(), ReadPreferenceText("userBrickDBDirName"));
}

void StartMode::InstallBricks()
{
    RemoveStagedBrickUpdate(UserDataFolder().Get());
    if (!(GetAssetsBrickVersion() > GetInstalledBrickVersion()))
    {
        ContinueAfterBricksInstall();
        return;
    }
    const String name = ReadPreferenceText("userBrickDBDirName");
    bool unpack = false;
    if (!FromString(unpack, ReadPreferenceText("UnpackBricks")))
        unpack = false;
    String archive = name;
    archive += ".zok";
    RefPointer<Directory> assets = AssetFolder();
    RefPointer<Directory> userData = UserDataFolder();
    if (!userData)
    {
        OnInstallBricksFailed();
        return;
    }
    // The archive is mounted as it is: one file, copied within this tick.
    if (!unpack && assets && assets->FileExists(archive))
    {
        if (!CopyFileWritable(assets.Get(), archive, userData.Get()))
        {
            OnInstallBricksFailed();
            return;
        }
        ContinueAfterBricksInstall();
        return;
    }
    StartCopy(new CopyBricksPGThreadUpdateObserver(this, name, userData.Get()));
}

void StartMode::InstallLibraryGroups()
{
    const String name(kLibraryGroups);
    RefPointer<Directory> assets = AssetFolder();
    RefPointer<Directory> userData = UserDataFolder();
    // Installed once: from then on the folder is the user's, and a template deleted stays deleted.
    if (!assets || !userData || !assets->DirectoryExists(name, nullptr) || userData->DirectoryExists(name, nullptr))
        return;
    // A few small files: copied within this tick.
    CopyFilesPGThread copy(name, userData.Get());
    if (copy.Run())
        return;
    // Half a copy would count as installed; the next start tries again.
    userData->Remove(name, true);
    Trace(String("Could not install the templates"));
}

void StartMode::RestorePalettes()
{
    if (!userPalettesDirectory)
    {
        OnRestorePalettesFailed();
        return;
    }
    BasicSet<Descriptor> entries;
    userPalettesDirectory->ListElements(String("*"), entries);
    for (const Descriptor& entry : entries)
        userPalettesDirectory->Remove(entry.name, false);
    RefPointer<Directory> palettesParent = userPalettesDirectory->GetParent();
    StartCopy(new CopyPalettesPGThreadUpdateObserver(this, userPalettesDirectory->GetName(false),
                                                     palettesParent.Get()));
}

} // namespace VARO
