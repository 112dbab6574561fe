#pragma once

#include "Base/RefPointer.h"
#include "KIVLib/Web/FileDownloaderObserver.h"

namespace VARO {

class FileDownloader;
class Path;

// Hears the download of the brick-version list, exactly once per download.
class BrickVersionDownloaderHandler
{
public:
    virtual void OnBrickVersionProgress(u32 received, u32 total) = 0;
    virtual void OnBrickVersionSaveProgress(u32 done, u32 total) = 0;
    // file is where the downloader keeps the body.
    virtual void OnBrickVersionDownloaded(u32 result, const Path& file) = 0;
    virtual void OnBrickVersionFailed() = 0;

protected:
    ~BrickVersionDownloaderHandler() = default;
};

// Downloads "BrickVersion.xml" from the geometry address of the initialise reply.
class BrickVersionDownloaderCaller : public FileDownloaderObserver
{
public:
    explicit BrickVersionDownloaderCaller(BrickVersionDownloaderHandler* handler);
    // Null: nothing more is heard of this caller.
    void SetHandler(BrickVersionDownloaderHandler* newHandler) { handler = newHandler; }
    ~BrickVersionDownloaderCaller() override;

    // Replaces a download still running; only the newest one is heard.
    void Download();
    FileDownloader* GetDownloader() const { return downloader.Get(); }

    void OnDownloadStarted() override {}
    void OnDownloadFinished(u32 result) override;
    void OnDownloadProgress(u32 received, u32 total) override;
    void OnSaveProgress(u32 done, u32 total) override;
    void OnDownloadFailed() override;

private:
    RefPointer<FileDownloader> downloader;
    BrickVersionDownloaderHandler* handler;
};

} // namespace VARO
