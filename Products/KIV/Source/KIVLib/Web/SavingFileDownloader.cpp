/*
 * Supplies the saver that puts a downloaded body into the target folder. The downloader shares
 * ownership of that folder and passes it on with the name and the body.
 */
#include "KIVLib/Web/SavingFileDownloader.h"

#include "KIVLib/Web/HTTPCommunicator.h"
#include "KIVLib/Web/SavingFileSaver.h"
#include "Storage/Directory.h"

namespace VARO {

SavingFileDownloader::SavingFileDownloader(Directory* targetDirectory) : target(targetDirectory) {}

SavingFileDownloader::~SavingFileDownloader() = default;

RefPointer<FileSaver> SavingFileDownloader::CreateSaver()
{
    // Kept in a member as well, so GetSavedName can answer after the saver has been made; until
    // then it is empty.
    savedName = GetFileName();
    return Make<SavingFileSaver>(savedName, target.Get(), GetStream());
}

} // namespace VARO
