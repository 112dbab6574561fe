#pragma once

#include "Base/Notifier.h"
#include "Base/Types.h"

namespace VARO {

class FileDownloader;

// Hears one download: its start (again after a redirect), progress, saving and its one
// outcome.
class FileDownloaderObserver : public Observer<FileDownloader, FileDownloaderObserver>
{
public:
    virtual void OnDownloadStarted() = 0;
    virtual void OnDownloadFinished(u32 result) = 0;
    virtual void OnDownloadProgress(u32 received, u32 total) = 0;
    virtual void OnSaveProgress(u32 done, u32 total) = 0;
    virtual void OnDownloadFailed() = 0;
};

} // namespace VARO
