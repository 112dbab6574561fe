/*
 * Works through a list of addresses as a chain. DownloadNext starts the entry at nextIndex, and
 * the outcome notification of its downloader goes to CountAndGoOn, which counts it, advances the
 * index and either starts the next or reports the end. DownloadNext has to be called once to set
 * the chain going.
 */
#include "KIVLib/Web/FilesDownloader.h"

#include "KIVLib/Web/HTTPCommunicator.h"
#include "Base/MainUpdater.h"
#include "KIVLib/Web/FileDownloader.h"

namespace VARO {

void FilesDownloader::AddEntry(const String& baseURL, const String& fileName)
{
    entries.Append(Pair<String, String>{baseURL, fileName});
}

void FilesDownloader::DownloadNext()
{
    if (ended || nextIndex >= entries.GetSize())
        return;
    const Pair<String, String> entry = entries[nextIndex];
    String url = entry.first;
    url += entry.second;
    // It may be the one whose notification runs now.
    if (currentDownloader)
        ReleaseAfterUpdate(currentDownloader.Get());
    currentDownloader = CreateDownloader();
    // Without a downloader the entry counts as failed, so the run still reaches its end.
    if (!currentDownloader)
        return CountAndGoOn(false);
    Connect(currentDownloader.Get());
    currentDownloader->Download(url, entry.second);
}

void FilesDownloader::EndList()
{
    ended = true;
    // It may be the one whose notification runs now.
    if (currentDownloader)
        ReleaseAfterUpdate(currentDownloader.Get());
    currentDownloader = nullptr;
}

void FilesDownloader::OnDownloadFinished(u32)
{
    CountAndGoOn(true);
}

void FilesDownloader::OnDownloadFailed()
{
    CountAndGoOn(false);
}

void FilesDownloader::CountAndGoOn(bool succeeded)
{
    if (ended || nextIndex >= entries.GetSize())
        return;
    ++(succeeded ? succeededCount : failedCount);
    ++nextIndex;
    OnFilesProgress(nextIndex, entries.GetSize());
    // The progress hook may have called EndList.
    if (ended)
        return;
    if (nextIndex >= entries.GetSize())
        OnFilesDone(nextIndex);
    else
        DownloadNext();
}

} // namespace VARO
