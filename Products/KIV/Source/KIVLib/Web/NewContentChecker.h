#pragma once

#include "Base/Notifier.h"
#include "Base/RefPointer.h"
#include "Base/Version.h"
#include "KIVLib/Web/BrickVersionDownloaderCaller.h"
#include "KIVLib/Web/NewContentCaller.h"

namespace VARO {

class NewContentChecker;

// Hears the status of each new-content check.
class NewContentCheckerObserver : public ObserverN<NewContentChecker, NewContentCheckerObserver>
{
public:
    virtual void OnNewContentStatus(u32 /*status*/) {}
};

// Asks, before an upload, whether the installation is current: first the application
// version the service offers, then, when the application is current, whether newer brick
// sets exist than the installed one. Each check ends in one status. One per process, in
// the object registry.
class NewContentChecker : public Notifier<NewContentCheckerObserver>,
                          public NewContentCallerHandler,
                          public BrickVersionDownloaderHandler
{
public:
    enum Status : u32
    {
        StatusCurrent = 0,
        StatusNewApplication = 1,
        StatusNewPalettes = 2,
        StatusNewBricks = 3,
        StatusFailed = 4,
    };

    // Not counted: the registry holds the instance.
    static NewContentChecker* Get();

    // Replaces a check still running; only the newest one reports.
    void CheckForNewContent(const Version& installedBrickSetVersion);

    void OnNewContentProgress(u32, u32) override {}
    void OnNewContentReceived(u32 contentLength, const String& collections) override;
    void OnNewContentFailed() override;

    void OnBrickVersionProgress(u32, u32) override {}
    void OnBrickVersionSaveProgress(u32, u32) override {}
    void OnBrickVersionDownloaded(u32 result, const Path& file) override;
    void OnBrickVersionFailed() override;

private:
    void Report(u32 status);

    RefPointer<NewContentCallerDelegator> caller;
    RefPointer<BrickVersionDownloaderCaller> brickVersionCaller;
    Version installedVersion{0, 0, 0, 0};
};

} // namespace VARO
