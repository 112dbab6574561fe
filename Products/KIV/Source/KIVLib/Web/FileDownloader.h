#pragma once

#include "Base/Notifier.h"
#include "Base/RefPointer.h"
#include "Base/String.h"
#include "KIVLib/Web/FileDownloaderObserver.h"
#include "KIVLib/Web/FileSaver.h"
#include "KIVLib/Web/FileSaverObserver.h"
#include "KIVLib/Web/KIVWebObserver.h"
#include "Storage/Directory.h"
#include "Storage/Path.h"

#include <memory>

namespace VARO {


// Fetches one file with a GET from an https address, holds the whole body in memory as a
// file of the "memory" volume, and hands it to a saver that writes it out on the following
// ticks. This one's saver writes nothing: the body stays available through GetStream.
// Each download ends in exactly one of OnDownloadFinished and OnDownloadFailed.
class FileDownloader : public KIVWebObserver,
                       public FileSaverObserver,
                       public Notifier<FileDownloaderObserver>
{
public:
    static constexpr u32 Timeout = 30000;
    // The largest body a download takes; a larger one is refused before it is stored.
    static constexpr u64 DefaultBodyLimit = 256ull * 1024 * 1024;
    // Far below any real link: a peer that trickles cannot hold a download for ever.
    static constexpr u32 MinimumRate = 1024;
    static constexpr u32 MinimumRateWindow = 60000;

    FileDownloader();
    ~FileDownloader() override;

    void FinalRelease() override;

    virtual void Download(const String& url, const String& fileName);
    const Path& GetStream() const { return stream; }
    const String& GetFileName() const { return fileName; }
    void Reset();

    void OnConnected() override;
    void OnReply(u32 contentLength) override;
    void OnDataReceived(u32 received, u32 total) override;
    void Abort() override;

    void OnSaveProgress(u32 done, u32 total) override;
    void OnSaveFailed() override;
    void OnSaveFinished(u32 result) override;

protected:
    virtual RefPointer<FileSaver> CreateSaver();
    void NotifyFailed();
    void NotifyFinished(u32 result);

private:
    bool TakeBody(u32 length);
    void DropSaver();

    String fileName;
    Path stream;
    std::unique_ptr<u8[]> buffer;
    RefPointer<FileSaver> saver;
    // The outcome of the current download has been told.
    bool told = false;
};

} // namespace VARO
