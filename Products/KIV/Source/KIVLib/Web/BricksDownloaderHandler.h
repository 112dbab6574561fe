#pragma once

#include "Base/BasicMap.h"
#include "Base/Less.h"
#include "Base/RefPointer.h"
#include "Base/String.h"
#include "Base/Version.h"
#include "KIVLib/Web/FilesDownloader.h"

namespace VARO {

class Directory;
class Path;
class StartMode;

// Brings the user's brick database up to date from the brick sets the service lists: a
// full-update archive first when there is one, then every patch in version order. The
// work goes into a staged copy beside the database ("db-update", or "db-update.zok"),
// which replaces the database only once every file has been applied; a failure removes
// the copy and leaves the database as it was.
class BricksDownloaderHandler : public FilesDownloader
{
public:
    using BrickSets = BasicMap<Version, String, Less<Version>>;

    static constexpr const char* StagedName = "db-update";

    explicit BricksDownloaderHandler(StartMode* mode);
    ~BricksDownloaderHandler() override;

    // Settles a swap that a stop cut short: the database set aside goes back when the
    // entry that was to replace it is missing or, as an archive, not whole, and is removed
    // otherwise. For a start, before anything opens the database.
    static void SettleInterruptedSwap(Directory* userDataFolder);

    // Sets are fetched from the geometry address; with fullUpdate the first is a full archive.
    void Start(Directory* userDataFolder, const BrickSets& sets, bool fullUpdate);
    // Nothing more reaches the start mode.
    void Stop();

    enum class Outcome
    {
        Running,
        Succeeded,
        Failed,
    };
    Outcome GetOutcome() const { return outcome; }

    void OnDownloadProgress(u32 received, u32 total) override;
    void OnSaveProgress(u32 done, u32 total) override;
    void OnDownloadFailed() override;
    void OnFilesProgress(u32 done, u32 total) override;
    void OnFilesDone(u32 done) override;
    RefPointer<FileDownloader> CreateDownloader() override;

    Directory* GetWorkingDatabase() const { return workingDatabase.Get(); }

private:
    bool PrepareWorkingDatabase();
    bool StageFullUpdate();
    bool CopyFromFullUpdate(const Path& body);
    bool OpenStaged();
    bool SwapIn();
    void RemoveStaged();
    void Fail();

    StartMode* startMode;
    Outcome outcome = Outcome::Running;
    RefPointer<Directory> userData;
    RefPointer<Directory> workingDatabase;
    // The staged copy's entry and the entry it replaces, both in the user data folder.
    String stagedEntry;
    String finalEntry;
    bool fullUpdate = false;
};

} // namespace VARO
