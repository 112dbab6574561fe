/*
 * Runs a download from request to outcome: the reply's body is copied into a buffer, shown as a
 * file in memory and handed to a saver, whose reports become the download's own. The flag told
 * guards the outcome, so later failures or replies of the same download are not passed on. Derived
 * downloaders change what happens to the body by overriding CreateSaver.
 */
#include "KIVLib/Web/FileDownloader.h"

#include "Base/MainUpdater.h"
#include "Base/ObjectFactory.h"
#include "KIVLib/Web/FileSaver.h"
#include "KIVLib/Web/HTTPCommunicator.h"
#include "Storage/File.h"

#include <new>
#include <typeinfo>

namespace VARO {

FileDownloader::FileDownloader() : KIVWebObserver(false, Timeout)
{
    SetReplyLimit(DefaultBodyLimit);
    SetMinimumRate(MinimumRate, MinimumRateWindow);
}

FileDownloader::~FileDownloader()
{
    Reset();
}

// Observers on both sides are let go before the base class finishes the release, so no event
// reaches an object on its way out.
void FileDownloader::FinalRelease()
{
    DetachAllObservers();
    FileSaverObserver::Disconnect();
    KIVWebObserver::FinalRelease();
}

void FileDownloader::Download(const String& url, const String& name)
{
    // Reset also clears the file name, so the new name must be set after it.
    Reset();
    told = false;
    fileName = name;
    OpenServiceAddress(url, AString());
}

void FileDownloader::Reset()
{
    // The memory file goes before the buffer it was made from.
    if (!stream.GetName().IsEmpty() && stream.Exists())
        stream.Remove(true);
    stream = Path();
    fileName = String();
    buffer.reset();
}

void FileDownloader::OnConnected()
{
    KIVWebObserver::OnConnected();
    // A connection that completes after the download was given up starts nothing.
    if (!told)
        Notify(&FileDownloaderObserver::OnDownloadStarted);
}

void FileDownloader::OnDataReceived(u32 received, u32 total)
{
    KIVWebObserver::OnDataReceived(received, total);
    if (!told)
        Notify(&FileDownloaderObserver::OnDownloadProgress, received, total);
}

// Takes the body only when it is not empty and its length agrees with what the communicator holds,
// since CopyBody is given no size of its own. Memory that cannot be had makes this false instead
// of throwing.
bool FileDownloader::TakeBody(u32 length)
{
    HTTPCommunicator* http = GetCommunicator();
    if (!http || length == 0 || http->GetContentLength() != length)
        return false;
    buffer.reset(new (std::nothrow) u8[length]);
    if (!buffer || !http->CopyBody(buffer.get()))
        return false;
    const RefPointer<ObjectFactory> factory = ObjectFactory::Get();
    if (!factory)
        return false;
    File::WrapArgs args;
    args.data = buffer.get();
    args.size = length;
    const RefPointer<File> file = factory->Make<File>(&args);
    if (!file)
        return false;
    stream.SetFromElement(file.Get());
    return true;
}

void FileDownloader::OnReply(u32 contentLength)
{
    if (told)
        return;
    if (!TakeBody(contentLength))
        return Abort();
    // A saver left from an earlier download is disconnected first, so its reports cannot be taken
    // for this one's.
    DropSaver();
    saver = CreateSaver();
    if (!saver)
        return Abort();
    FileSaverObserver::Connect(saver.Get());
    saver->Start();
}

void FileDownloader::DropSaver()
{
    if (!saver)
        return;
    FileSaverObserver::Disconnect();
    // This is reached from the saver's own reports, so the saver must outlive the call and is
    // released later.
    ReleaseAfterUpdate(saver.Get());
    saver = nullptr;
}

void FileDownloader::Abort()
{
    KIVWebObserver::Abort();
    NotifyFailed();
}

void FileDownloader::NotifyFailed()
{
    // One outcome per download, however often the transport repeats its failure.
    if (told)
        return;
    // Set before the observers are told: one that starts a new download from the callback clears
    // the flag, and setting it afterwards would silence that download.
    told = true;
    Notify(&FileDownloaderObserver::OnDownloadFailed);
}

void FileDownloader::NotifyFinished(u32 result)
{
    if (told)
        return;
    told = true;
    Notify(&FileDownloaderObserver::OnDownloadFinished, result);
}

void FileDownloader::OnSaveProgress(u32 done, u32 total)
{
    Notify(&FileDownloaderObserver::OnSaveProgress, done, total);
}

void FileDownloader::OnSaveFailed()
{
    // The web side is settled first, then the observers hear the outcome while the saver still
    // exists, and the saver goes last.
    Fail();
    NotifyFailed();
    DropSaver();
}

void FileDownloader::OnSaveFinished(u32 result)
{
    Succeed();
    NotifyFinished(result);
    DropSaver();
}

RefPointer<FileSaver> FileDownloader::CreateSaver()
{
    return Make<FileSaver>();
}

} // namespace VARO
