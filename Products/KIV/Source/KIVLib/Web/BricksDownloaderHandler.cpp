/*
 * Applies a list of brick sets to a staged copy of the database and then swaps that copy in by
 * renaming. Start queues the files and, for patches alone, copies the present database first; for
 * a full update the copy comes out of the first downloaded archive instead. Whether
 * workingDatabase is set decides which kind of downloader comes next, so it must be open before
 * the first patch is fetched. OnFilesDone closes the copy and swaps it in, while Fail, the common
 * end of the error paths, discards it.
 */
#include "KIVLib/Web/BricksDownloaderHandler.h"

#include "Base/MainUpdater.h"
#include "Base/Preferences.h"
#include "Base/TraceHook.h"
#include "Base/ValueText.h"
#include "KIVLib/Modes/StartMode.h"
#include "KIVLib/Web/BricksPatchDownloader.h"
#include "KIVLib/Web/FileDownloader.h"
#include "KIVLib/Web/KIVWebCommunicator.h"
#include "Storage/Directory.h"
#include "Storage/File.h"
#include "Storage/Path.h"
#include "Storage/Zip/ZipStorageDirectory.h"
#include "Storage/Zip/ZipStorageVolume.h"

namespace VARO {

namespace {

const char* const kDatabaseArchive = "db.zok";
const char* const kDatabaseFolder = "db";
const char* const kStagedArchive = "db-update.zok";
// The database being replaced, kept until the staged copy has taken its place.
const char* const kReplacedName = "db-replaced";

// A missing or unreadable preference counts as false, so the database is then kept as an archive.
bool UnpackBricks()
{
    RefPointer<Preferences> preferences = Preferences::Get();
    String text;
    bool unpack = false;
    if (!preferences || !preferences->GetPreference(String("UnpackBricks"), text) || !FromString(unpack, text))
        return false;
    return unpack;
}

void TraceBricks(const char* message)
{
    String line("Brick update: ");
    line += message;
    Trace(line);
}

// Removes the staged copy once the downloader that wrote into it has let go of it, at
// the end of the tick.
class StagedDatabaseRemover : public Object
{
public:
    explicit StagedDatabaseRemover(Directory* folder) : userData(folder) {}
    // The work sits in the destructor, so it happens when the last reference goes. The object
    // holds its own reference to the folder because Fail clears the handler's.
    ~StagedDatabaseRemover() override
    {
        userData->Remove(String(BricksDownloaderHandler::StagedName), true);
        userData->Remove(String(kStagedArchive), true);
    }

private:
    RefPointer<Directory> userData;
};

// Mounting reads the archive's header, whose size must match the file, and its tree.
bool IsWholeArchive(Directory* folder, const String& name)
{
    return static_cast<bool>(folder->OpenDirectory(name, false));
}

} // namespace

BricksDownloaderHandler::BricksDownloaderHandler(StartMode* mode) : startMode(mode) {}

// SwapIn renames the old database to "db-replaced", renames the staged copy into its place and
// then removes "db-replaced". Finding that name therefore means a stop somewhere between the first
// step and the last. If it came right after the first, "db.zok" is missing and the old archive is
// renamed back; if after the second, "db.zok" opens and the old one is deleted.
void BricksDownloaderHandler::SettleInterruptedSwap(Directory* userDataFolder)
{
    const String replaced(kReplacedName);
    if (!userDataFolder || !userDataFolder->Exists(replaced))
        return;
    // The archive is set aside as a file, the unpacked database as a folder.
    const bool archive = userDataFolder->FileExists(replaced);
    const String replacement(archive ? kDatabaseArchive : kDatabaseFolder);
    const bool whole = archive ? IsWholeArchive(userDataFolder, replacement) : userDataFolder->Exists(replacement);
    if (whole)
    {
        TraceBricks("the update had taken the database's place; the old one is removed");
        userDataFolder->Remove(replaced, true);
        return;
    }
    TraceBricks("the update stopped before it took the database's place; the old one is put back");
    // Whatever part of the replacement is there must go first, to free the name for the old
    // database.
    userDataFolder->Remove(replacement, true);
    if (!userDataFolder->RenameElement(replaced, replacement))
        TraceBricks("the old database could not be put back");
}

BricksDownloaderHandler::~BricksDownloaderHandler() = default;

void BricksDownloaderHandler::Stop()
{
    // Cleared before the list is ended, so that nothing ending it sets off can reach the start
    // mode.
    startMode = nullptr;
    EndList();
}

void BricksDownloaderHandler::Start(Directory* userDataFolder, const BrickSets& sets, bool full)
{
    userData = userDataFolder;
    workingDatabase = nullptr;
    fullUpdate = full;
    // Nothing to fetch counts as success, and the start goes on to the palettes at once.
    if (sets.IsEmpty())
    {
        outcome = Outcome::Succeeded;
        if (startMode)
        {
            startMode->CompleteStep();
            startMode->SchedulePalettesDownload();
        }
        return;
    }
    const String base = KIVWebCommunicator::Get()->GetGeometryURL();
    // The map is walked in version order, so patches are queued from oldest to newest. A full
    // update comes first because the version loader has dropped the sets before it.
    for (const auto& set : sets)
        AddEntry(base, set.second);
    OnFilesProgress(0, GetEntries().GetSize());
    // A full update leaves workingDatabase null here, which makes CreateDownloader return a plain
    // downloader for the first file.
    if (!fullUpdate && !PrepareWorkingDatabase())
        return Fail();
    DownloadNext();
}

// A staged copy of whatever the user has, archive first as the start installs it.
bool BricksDownloaderHandler::PrepareWorkingDatabase()
{
    if (!userData)
        return false;
    RemoveStaged();
    const String archive(kDatabaseArchive);
    const String folder(kDatabaseFolder);
    if (userData->FileExists(archive))
    {
        stagedEntry = String(kStagedArchive);
        finalEntry = archive;
        if (!userData->Copy(archive, userData.Get(), stagedEntry, true, false))
            return false;
    }
    else
    {
        stagedEntry = String(StagedName);
        finalEntry = folder;
        // A user with no database yet gets an empty staged folder, and the patches are merged into
        // that.
        const bool copied = userData->DirectoryExists(folder, nullptr)
                                ? userData->Copy(folder, userData.Get(), stagedEntry, true, true)
                                : static_cast<bool>(userData->OpenDirectory(stagedEntry, true));
        if (!copied)
            return false;
    }
    return OpenStaged();
}

bool BricksDownloaderHandler::OpenStaged()
{
    workingDatabase = userData->OpenDirectory(String(StagedName), false);
    return static_cast<bool>(workingDatabase);
}

// The full archive holds the database either as "db.zok" or as a folder "db".
bool BricksDownloaderHandler::StageFullUpdate()
{
    FileDownloader* downloader = GetCurrentDownloader();
    if (!downloader || !userData)
        return false;
    const bool copied = CopyFromFullUpdate(downloader->GetStream());
    // The body is dropped only after the copy has read from it, and whether or not that copy
    // succeeded, so a large archive does not stay in memory while the patches load.
    downloader->Reset();
    return copied && OpenStaged();
}

bool BricksDownloaderHandler::CopyFromFullUpdate(const Path& body)
{
    const RefPointer<File> file = body.OpenFile(ModeRead | ModeShareRead, false);
    if (!file)
        return false;
    const RefPointer<ZipStorageVolume> volume(new ZipStorageVolume(file.Get(), body));
    const RefPointer<Directory> root = volume->Load(String("archive"), nullptr, false);
    if (!root)
        return false;
    // Done only once the body has opened as an archive; leftovers of an earlier try would
    // otherwise be in the way of the copy.
    RemoveStaged();
    // The preference, not the form the user has now, picks what is staged. An archive that lacks
    // the chosen form fails the update.
    if (UnpackBricks())
    {
        stagedEntry = String(StagedName);
        finalEntry = String(kDatabaseFolder);
        return root->DirectoryExists(String(kDatabaseFolder), nullptr) &&
               root->Copy(String(kDatabaseFolder), userData.Get(), stagedEntry, true, true);
    }
    stagedEntry = String(kStagedArchive);
    finalEntry = String(kDatabaseArchive);
    return root->FileExists(String(kDatabaseArchive)) &&
           root->Copy(String(kDatabaseArchive), userData.Get(), stagedEntry, true, false);
}

RefPointer<FileDownloader> BricksDownloaderHandler::CreateDownloader()
{
    // Patches need an open database to merge into; without one the file is the full archive, which
    // is only kept in memory until StageFullUpdate copies from it.
    if (workingDatabase)
        return Make<BricksPatchDownloader>(workingDatabase.Get());
    return Make<FileDownloader>();
}

void BricksDownloaderHandler::OnFilesProgress(u32 done, u32 total)
{
    // For a full update 2.0 followed by 2.1 and 2.2, the report of 0 of 3 stages nothing, 1 of 3
    // copies 2.0 out of its archive, and from then on workingDatabase is set, so 2.1 and 2.2 are
    // merged as patches.
    if (done == 1 && fullUpdate && !workingDatabase && !StageFullUpdate())
        return Fail();
    if (!startMode)
        return;
    startMode->ClearDetailTexts();
    startMode->SetSubStep(done, total);
}

void BricksDownloaderHandler::OnFilesDone(u32)
{
    // The staged database must be closed before it can take the old one's place.
    workingDatabase = nullptr;
    if (!SwapIn())
        return Fail();
    userData = nullptr;
    outcome = Outcome::Succeeded;
    if (!startMode)
        return;
    startMode->CompleteStep();
    startMode->SchedulePalettesDownload();
}

// Keeps one complete database on disk at every step, under its own name or as "db-replaced", so
// that a stop midway can be settled at the next start. The order of the steps must match what
// SettleInterruptedSwap expects.
bool BricksDownloaderHandler::SwapIn()
{
    if (!userData || stagedEntry.IsEmpty())
        return false;
    const String replaced(kReplacedName);
    // A leftover of this name would be in the way of the rename below.
    userData->Remove(replaced, true);
    const bool hadDatabase = userData->Exists(finalEntry);
    if (hadDatabase && !userData->RenameElement(finalEntry, replaced))
        return false;
    if (!userData->RenameElement(stagedEntry, finalEntry))
    {
        // The old database gets its name back, so a failed swap leaves the user with what was
        // there before.
        if (hadDatabase)
            userData->RenameElement(replaced, finalEntry);
        return false;
    }
    userData->Remove(replaced, true);
    return true;
}

void BricksDownloaderHandler::RemoveStaged()
{
    if (!userData)
        return;
    userData->Remove(String(StagedName), true);
    userData->Remove(String(kStagedArchive), true);
}

void BricksDownloaderHandler::OnDownloadProgress(u32 received, u32 total)
{
    if (startMode)
        startMode->OnBricksProgress(received, total);
}

void BricksDownloaderHandler::OnSaveProgress(u32 done, u32 total)
{
    if (startMode)
        startMode->ShowUpdatedFiles(done, total, String());
}

void BricksDownloaderHandler::OnDownloadFailed()
{
    Fail();
}

void BricksDownloaderHandler::Fail()
{
    TraceBricks("failed; the installed database stays as it was");
    // The list ends first, so no further file is fetched into a copy that is about to be removed.
    // The start mode is told last, when the state is already settled and the outcome can be read.
    EndList();
    workingDatabase = nullptr;
    // Gone before the failure question, which may end the program; what the downloader
    // still holds goes again at the end of the tick.
    RemoveStaged();
    if (userData)
        ReleaseAfterUpdate(Make<StagedDatabaseRemover>(userData.Get()).Get());
    userData = nullptr;
    outcome = Outcome::Failed;
    if (startMode)
        startMode->OnBricksDownloadFailed();
}

} // namespace VARO
