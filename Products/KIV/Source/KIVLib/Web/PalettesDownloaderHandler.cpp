/*
 * Fetches a list of palette archives one after another into one folder and passes progress and the
 * outcome to the start mode. Start fills the list and asks for the first download; the base class
 * then calls back for a downloader, for progress and for the end. The start mode is a plain
 * pointer that Stop clears, so the callbacks test it before use.
 */
#include "KIVLib/Web/PalettesDownloaderHandler.h"

#include "KIVLib/Modes/PaletteFolderReconciler.h"
#include "KIVLib/Modes/StartMode.h"
#include "KIVLib/Web/KIVWebCommunicator.h"
#include "KIVLib/Web/SavingFileDownloader.h"
#include "Storage/Directory.h"

namespace VARO {

PalettesDownloaderHandler::PalettesDownloaderHandler(StartMode* mode) : startMode(mode) {}

PalettesDownloaderHandler::~PalettesDownloaderHandler() = default;

void PalettesDownloaderHandler::Stop()
{
    // Cleared before the list ends, so a callback raised by EndList finds no start mode to call.
    startMode = nullptr;
    EndList();
}

void PalettesDownloaderHandler::Start(Directory* folder, const PaletteNames& collections)
{
    // With nothing to fetch the step completes inside this call, so the caller must be ready for
    // the start mode to move on before Start returns.
    if (collections.IsEmpty())
    {
        outcome = Outcome::Succeeded;
        if (startMode)
        {
            startMode->CompleteStep();
            startMode->ScheduleLaunch();
        }
        return;
    }
    // Set before DownloadNext, because CreateDownloader hands this folder to the downloader it
    // makes.
    targetDirectory = folder;
    const String base = KIVWebCommunicator::Get()->GetCollectionURL();
    for (const PaletteName& collection : collections)
        AddEntry(base, PaletteFolderReconciler::ArchiveName(collection.name));
    // Shows the starting position, such as 0 of 3 for three collections, before the first download
    // can report anything.
    OnFilesProgress(0, GetEntries().GetSize());
    DownloadNext();
}

RefPointer<FileDownloader> PalettesDownloaderHandler::CreateDownloader()
{
    return Make<SavingFileDownloader>(targetDirectory.Get());
}

void PalettesDownloaderHandler::OnFilesProgress(u32 done, u32 total)
{
    if (startMode)
        startMode->SetSubStep(done, total);
}

void PalettesDownloaderHandler::OnFilesDone(u32)
{
    targetDirectory = nullptr;
    // Recorded before the null test, so the outcome is right even when no start mode is left to
    // tell.
    outcome = Outcome::Succeeded;
    if (!startMode)
        return;
    startMode->CompleteStep();
    startMode->ScheduleLaunch();
}

void PalettesDownloaderHandler::OnDownloadProgress(u32 received, u32 total)
{
    if (startMode)
        startMode->SetUnits(received, total);
}

void PalettesDownloaderHandler::OnDownloadFailed()
{
    // The list, the folder and the outcome are settled before the start mode hears of the failure,
    // so code it runs in response sees a finished handler.
    EndList();
    targetDirectory = nullptr;
    outcome = Outcome::Failed;
    if (startMode)
        startMode->OnPalettesDownloadFailed();
}

} // namespace VARO
