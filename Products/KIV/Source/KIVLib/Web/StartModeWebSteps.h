/*
 * Declares the object that carries out the start's online steps and holds what they need between
 * calls. It is its own handler for the initialise and brick version calls, so their replies arrive
 * as the overrides below. Each worker is kept in a reference until a retry or Abandon replaces or
 * drops it.
 */
#pragma once

#include "Base/RefPointer.h"
#include "KIVLib/Modes/StartModeOnlineSteps.h"
#include "KIVLib/Web/BrickVersionDownloaderCaller.h"
#include "KIVLib/Web/InitializeFabrikorCallerDelegator.h"

namespace VARO {

class BricksDownloaderHandler;
class File;
class PalettesDownloaderHandler;

// The start's web-service steps over the web communicator: the initialise call, the
// brick-version list, the brick sets and the palette collections.
class StartModeWebSteps : public StartModeOnlineSteps,
                          public InitializeFabrikorCallerHandler,
                          public BrickVersionDownloaderHandler
{
public:
    // Constructor and destructor are defined in the source file, where the types only declared
    // above are complete and their references can be released.
    StartModeWebSteps();
    ~StartModeWebSteps() override;

    void CallInitialize(StartMode* mode) override;
    String GetApplicationPageURL() override;
    void DownloadBrickVersion(StartMode* mode) override;
    void DownloadBricks(StartMode* mode, Directory* userData) override;
    PaletteNames GetOfferedCollections() override;
    void DownloadPalettes(StartMode* mode, Directory* folder, const PaletteNames& collections) override;
    // After this no worker reports to the start mode through this object until another step sets
    // the pointer again.
    void Abandon() override;

    void OnInitializeProgress(u32 received, u32 total) override;
    void OnInitializeReceived(u32 contentLength, const InitializeFabrikorResult& result) override;
    void OnInitializeFailed() override;

    void OnBrickVersionProgress(u32 received, u32 total) override;
    void OnBrickVersionSaveProgress(u32, u32) override {}
    void OnBrickVersionDownloaded(u32 result, const Path& file) override;
    void OnBrickVersionFailed() override;

private:
    // Not owned; set anew by each step that takes a mode, and null after Abandon.
    StartMode* startMode = nullptr;
    RefPointer<InitializeFabrikorCallerDelegator> initializeCaller;
    RefPointer<BrickVersionDownloaderCaller> brickVersionCaller;
    // Open only between the arrival of the list and the DownloadBricks that reads it.
    RefPointer<File> brickVersionFile;
    RefPointer<BricksDownloaderHandler> bricksDownloader;
    RefPointer<PalettesDownloaderHandler> palettesDownloader;
};

} // namespace VARO
