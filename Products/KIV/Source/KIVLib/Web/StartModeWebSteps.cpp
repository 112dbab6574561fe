/*
 * Runs the online steps of the start and turns their results into calls on the start mode. The
 * initialise reply is stored in the web communicator, from which the later steps take their
 * addresses and collections. The brick version list is kept as an open file between its download
 * and DownloadBricks. The two callers report to this object, while the brick and palette handlers
 * are given the start mode directly. Starting a step again replaces its old worker, and Abandon
 * cuts all of them off.
 */
#include "KIVLib/Web/StartModeWebSteps.h"

#include "Base/MainUpdater.h"
#include "KIVLib/Modes/StartMode.h"
#include "KIVLib/Web/BrickVersionLoaderXML.h"
#include "KIVLib/Web/BricksDownloaderHandler.h"
#include "KIVLib/Web/KIVWebCommunicator.h"
#include "KIVLib/Web/PalettesDownloaderHandler.h"
#include "Storage/Directory.h"
#include "Storage/File.h"
#include "Storage/Path.h"

namespace VARO {

StartModeWebSteps::StartModeWebSteps() = default;

StartModeWebSteps::~StartModeWebSteps() = default;

void StartModeWebSteps::CallInitialize(StartMode* mode)
{
    startMode = mode;
    // A retry runs inside the failure report of the caller it replaces.
    if (initializeCaller)
        ReleaseAfterUpdate(initializeCaller.Get());
    initializeCaller = Make<InitializeFabrikorCallerDelegator>(this);
    initializeCaller->Call();
}

void StartModeWebSteps::OnInitializeProgress(u32 received, u32 total)
{
    if (startMode)
        startMode->OnInitializeProgress(received, total);
}

void StartModeWebSteps::OnInitializeReceived(u32, const InitializeFabrikorResult& result)
{
    if (!startMode)
        return;
    // Stored before the start mode is told, because its next steps read the application page
    // address and the collections from the communicator.
    KIVWebCommunicator::Get()->SetInitializeResult(result);
    // The service gives three parts and the fourth is filled with zero: 4, 1, 2 becomes 4.1.2.0.
    const Version offered{result.applicationVersion[0], result.applicationVersion[1], result.applicationVersion[2], 0};
    startMode->OnInitializeSucceeded(offered);
}

void StartModeWebSteps::OnInitializeFailed()
{
    if (startMode)
        startMode->OnInitializeFailed();
}

// The download page for this system; the application itself is never fetched.
String StartModeWebSteps::GetApplicationPageURL()
{
    return KIVWebCommunicator::Get()->GetInstallerURLLinux();
}

void StartModeWebSteps::DownloadBrickVersion(StartMode* mode)
{
    startMode = mode;
    if (brickVersionCaller)
    {
        // Detached first, because the old caller outlives this call and must not report into the
        // new attempt.
        brickVersionCaller->SetHandler(nullptr);
        ReleaseAfterUpdate(brickVersionCaller.Get());
    }
    brickVersionCaller = Make<BrickVersionDownloaderCaller>(this);
    brickVersionCaller->Download();
}

void StartModeWebSteps::OnBrickVersionProgress(u32 received, u32 total)
{
    if (startMode)
        startMode->SetUnits(received, total);
}

void StartModeWebSteps::OnBrickVersionDownloaded(u32, const Path& file)
{
    if (!startMode)
        return;
    startMode->CompleteStep();
    // An earlier list is dropped first, so a missing file leaves null here and DownloadBricks
    // reports the failure.
    brickVersionFile = nullptr;
    if (file.Exists())
        brickVersionFile = file.OpenFile(ModeRead | ModeShareRead, false);
    // Comes last, since the scheduled step needs the file opened above.
    startMode->ScheduleBricksDownload();
}

void StartModeWebSteps::OnBrickVersionFailed()
{
    if (startMode)
        startMode->OnBricksDownloadFailed();
}

void StartModeWebSteps::DownloadBricks(StartMode* mode, Directory* userData)
{
    startMode = mode;
    BricksDownloaderHandler::BrickSets sets;
    bool fullUpdate = false;
    BrickVersionLoaderXML loader;
    const bool loaded =
        brickVersionFile && loader.Load(brickVersionFile.Get(), sets, fullUpdate, mode->GetInstalledBrickVersion());
    // The list serves one attempt only. Another DownloadBricks without a fresh
    // DownloadBrickVersion finds no file and fails.
    brickVersionFile = nullptr;
    if (!loaded)
    {
        // Reported before any running downloader is stopped or replaced, so a bad list leaves the
        // previous one in place.
        mode->OnBricksDownloadFailed();
        return;
    }
    if (bricksDownloader)
    {
        bricksDownloader->Stop();
        ReleaseAfterUpdate(bricksDownloader.Get());
    }
    bricksDownloader = Make<BricksDownloaderHandler>(mode);
    bricksDownloader->Start(userData, sets, fullUpdate);
}

PaletteNames StartModeWebSteps::GetOfferedCollections()
{
    // Comes from the stored initialise reply, so it is meaningful only after OnInitializeReceived.
    return KIVWebCommunicator::Get()->GetCollections();
}

void StartModeWebSteps::DownloadPalettes(StartMode* mode, Directory* folder, const PaletteNames& collections)
{
    startMode = mode;
    if (palettesDownloader)
    {
        // Stop cuts the old handler's link to the start mode, so only the new one can report while
        // the old one awaits release.
        palettesDownloader->Stop();
        ReleaseAfterUpdate(palettesDownloader.Get());
    }
    // Stored in the member before Start, which can call the start mode back at once when the
    // collections are empty.
    palettesDownloader = Make<PalettesDownloaderHandler>(mode);
    palettesDownloader->Start(folder, collections);
}

void StartModeWebSteps::Abandon()
{
    // Cleared first, so a callback raised while the workers are being stopped ends at the null
    // test. The workers are detached before their references are dropped, as something else may
    // still hold them.
    startMode = nullptr;
    if (bricksDownloader)
        bricksDownloader->Stop();
    if (palettesDownloader)
        palettesDownloader->Stop();
    if (brickVersionCaller)
        brickVersionCaller->SetHandler(nullptr);
    initializeCaller = nullptr;
    brickVersionCaller = nullptr;
    brickVersionFile = nullptr;
    bricksDownloader = nullptr;
    palettesDownloader = nullptr;
}

} // namespace VARO
