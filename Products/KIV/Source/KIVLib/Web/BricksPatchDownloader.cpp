/*
 * Gives an archive download the saver that merges a brick patch, handing it the target database,
 * the downloaded body and the archive limits.
 */
#include "KIVLib/Web/BricksPatchDownloader.h"

#include "KIVLib/Web/HTTPCommunicator.h"
#include "KIVLib/Web/BricksPatchFileSaver.h"

namespace VARO {

BricksPatchDownloader::BricksPatchDownloader(Directory* targetDirectory) : ArchiveFileDownloader(targetDirectory) {}

RefPointer<FileSaver> BricksPatchDownloader::CreateSaver()
{
    // With no database to merge into there is no saver, which FileDownloader answers by aborting
    // and reporting failure.
    if (!GetTarget())
        return nullptr;
    const RefPointer<BricksPatchFileSaver> made = Make<BricksPatchFileSaver>(GetTarget(), GetStream());
    made->SetLimits(GetArchiveLimits());
    return made;
}

} // namespace VARO
