#pragma once

#include "Base/PaletteName.h"
#include "Base/RefPointer.h"
#include "KIVLib/Web/FilesDownloader.h"

namespace VARO {

class Directory;
class StartMode;

// Saves each offered collection as "<name>.zok" in the user palettes folder, one after
// the other; the first failure ends the list.
class PalettesDownloaderHandler : public FilesDownloader
{
public:
    explicit PalettesDownloaderHandler(StartMode* mode);
    ~PalettesDownloaderHandler() override;

    void Start(Directory* folder, const PaletteNames& collections);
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
    void OnSaveProgress(u32, u32) override {}
    void OnDownloadFailed() override;
    void OnFilesProgress(u32 done, u32 total) override;
    void OnFilesDone(u32 done) override;
    RefPointer<FileDownloader> CreateDownloader() override;

private:
    StartMode* startMode;
    Outcome outcome = Outcome::Running;
    RefPointer<Directory> targetDirectory;
};

} // namespace VARO
