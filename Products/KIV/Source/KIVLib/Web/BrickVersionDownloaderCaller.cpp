/*
 * Fetches the published list of brick sets and passes what happens to it on to one handler. Each
 * call to Download makes a fresh downloader and connects to it as observer, and its progress and
 * outcome then go straight through to the handler. With a null handler the events are dropped.
 */
#include "KIVLib/Web/BrickVersionDownloaderCaller.h"

#include "KIVLib/Web/HTTPCommunicator.h"
#include "Base/MainUpdater.h"
#include "KIVLib/Web/FileDownloader.h"
#include "KIVLib/Web/KIVWebCommunicator.h"

namespace VARO {

BrickVersionDownloaderCaller::BrickVersionDownloaderCaller(BrickVersionDownloaderHandler* versionHandler)
    : handler(versionHandler)
{
}

BrickVersionDownloaderCaller::~BrickVersionDownloaderCaller() = default;

void BrickVersionDownloaderCaller::Download()
{
    String url = KIVWebCommunicator::Get()->GetGeometryURL();
    url += "BrickVersion.xml";
    // The release is put off because this call may come from inside one of the old downloader's
    // own callbacks.
    if (downloader)
        ReleaseAfterUpdate(downloader.Get());
    downloader = Make<FileDownloader>();
    // A list of brick sets, read whole into memory: a service reply, not a content file.
    downloader->SetReplyLimit(KIVWebObserver::XMLReplyLimit);
    // Connected before the download begins, so that even an immediate failure is heard.
    Connect(downloader.Get());
    downloader->Download(url, String("BrickVersion.xml"));
}

void BrickVersionDownloaderCaller::OnDownloadFinished(u32 result)
{
    // The path is a reference into the downloader, whose Reset removes the body, so the handler
    // must read it before then.
    if (handler)
        handler->OnBrickVersionDownloaded(result, downloader->GetStream());
}

void BrickVersionDownloaderCaller::OnDownloadProgress(u32 received, u32 total)
{
    if (handler)
        handler->OnBrickVersionProgress(received, total);
}

void BrickVersionDownloaderCaller::OnSaveProgress(u32 done, u32 total)
{
    if (handler)
        handler->OnBrickVersionSaveProgress(done, total);
}

void BrickVersionDownloaderCaller::OnDownloadFailed()
{
    if (handler)
        handler->OnBrickVersionFailed();
}

} // namespace VARO
