#pragma once

#include "Base/BasicArray.h"
#include "Base/Pair.h"
#include "Base/RefPointer.h"
#include "Base/String.h"
#include "KIVLib/Web/FileDownloaderObserver.h"

namespace VARO {

class FileDownloader;

// Downloads a list of files strictly one after the other, one downloader each, counting
// successes and failures; a failed file does not stop the run. Subclasses choose the
// downloader and hear the progress.
class FilesDownloader : public FileDownloaderObserver
{
public:
    // Base address and file name; the file is fetched from the two joined as they are.
    void AddEntry(const String& baseURL, const String& fileName);
    const BasicArray<Pair<String, String>>& GetEntries() const { return entries; }

    // Starts the entry at the next index; nothing once every entry has been fetched.
    void DownloadNext();

    void OnDownloadStarted() override {}
    void OnDownloadFinished(u32 result) override;
    void OnDownloadFailed() override;

    bool IsComplete() const { return succeededCount + failedCount == entries.GetSize(); }
    u32 GetFailedCount() const { return failedCount; }
    u32 GetSucceededCount() const { return succeededCount; }
    FileDownloader* GetCurrentDownloader() const { return currentDownloader.Get(); }
    // Nothing further is downloaded or reported; for a failure that ends the whole list.
    void EndList();
    bool HasEnded() const { return ended; }

    virtual void OnFilesProgress(u32 done, u32 total) = 0;
    virtual void OnFilesDone(u32 done) = 0;
    virtual RefPointer<FileDownloader> CreateDownloader() = 0;

private:
    void CountAndGoOn(bool succeeded);

    BasicArray<Pair<String, String>> entries;
    u32 failedCount = 0;
    u32 succeededCount = 0;
    u32 nextIndex = 0;
    bool ended = false;
    RefPointer<FileDownloader> currentDownloader;
};

} // namespace VARO
