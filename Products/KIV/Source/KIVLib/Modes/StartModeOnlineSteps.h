#pragma once

#include "Base/Object.h"
#include "Base/PaletteName.h"
#include "Base/String.h"

namespace VARO {

class Directory;
class StartMode;

// The start's steps that talk to the web service. The web layer lies above the modes, so
// start-up hands the start mode an implementation; each operation reports back through
// the start mode's public operations.
class StartModeOnlineSteps : public virtual Object
{
public:
    // Sends the initialise call: OnInitializeProgress, then OnInitializeSucceeded or
    // OnInitializeFailed.
    virtual void CallInitialize(StartMode* mode) = 0;
    // The address of the page that offers the current application; empty when unknown.
    virtual String GetApplicationPageURL() = 0;
    // Fetches the brick-version list: ScheduleBricksDownload, or OnBricksDownloadFailed.
    virtual void DownloadBrickVersion(StartMode* mode) = 0;
    // Brings the user's brick database up to date: SchedulePalettesDownload, or
    // OnBricksDownloadFailed.
    virtual void DownloadBricks(StartMode* mode, Directory* userData) = 0;
    // The collections the initialise reply offered.
    virtual PaletteNames GetOfferedCollections() = 0;
    // Saves each collection as "<name>.zok" in the folder: ScheduleLaunch, or
    // OnPalettesDownloadFailed.
    virtual void DownloadPalettes(StartMode* mode, Directory* folder, const PaletteNames& collections) = 0;
    // Lets go of every call and download; nothing more is reported.
    virtual void Abandon() = 0;
};

} // namespace VARO
