#include "KIVLib/Web/ArchiveFileDownloader.h"

#include "KIVLib/Web/HTTPCommunicator.h"
#include "Storage/Directory.h"

namespace VARO {

ArchiveFileDownloader::ArchiveFileDownloader(Directory* targetDirectory) : target(targetDirectory) {}

ArchiveFileDownloader::~ArchiveFileDownloader() = default;

RefPointer<FileSaver> ArchiveFileDownloader::CreateSaver()
{
    if (!target)
        return nullptr;
    const RefPointer<ArchiveFileSaver> made = Make<ArchiveFileSaver>(target.Get(), GetStream());
    made->SetLimits(archiveLimits);
    return made;
}

void ArchiveFileDownloader::OnSaveFailed()
{
    target = nullptr;
    FileDownloader::OnSaveFailed();
    Reset();
}

// A transfer that broke off merges nothing: the target is let go before anyone hears, so
// that a folder staged for it can go at once. A saver already running keeps its own.
void ArchiveFileDownloader::Abort()
{
    target = nullptr;
    FileDownloader::Abort();
}

void ArchiveFileDownloader::OnSaveFinished(u32 result)
{
    target = nullptr;
    FileDownloader::OnSaveFinished(result);
    Reset();
}

} // namespace VARO
