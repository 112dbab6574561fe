#pragma once

#include "Base/RefPointer.h"
#include "Base/String.h"
#include "Base/UpdateObserver.h"
#include "Base/Updater.h"
#include "Base/Version.h"
#include "KIVLib/Modes/Mode.h"

namespace VARO {

class Directory;
class PGThreadUpdateObserver;
class StartModeOnlineSteps;
class ProgressBarControl;
class TerminateCommand;
class Texture;

// The first screen: a picture with a status line, two detail lines and a
// progress bar, while a fixed sequence of steps puts the content the program
// needs into the user's data folder. Steps run one at a time from the control
// manager's ticks; the launch or abort command ends the run loop the mode
// works in, and start-up reads IsAborted afterwards.
//
// Online, the web service's steps come from the StartModeOnlineSteps that start-up
// gives; without them, or offline, the start installs the brick database and
// restores the palettes that ship in the assets.
class StartMode : public Mode, public UpdateObserver
{
public:
    // The steps, as the dispatcher numbers them.
    enum Step : u32
    {
        StepNone = 0,
        StepInitialize = 1,
        StepCheckForPatch = 2,
        StepInstallBricks = 3,
        StepBrickVersionDownload = 4,
        StepBricksDownload = 5,
        StepPalettesDownload = 6,
        StepRestorePalettes = 7,
        StepLaunch = 8,
    };

    StartMode(ControlManager* controlManager, Window* owner);
    ~StartMode() override;

    // Builds the start screen under the parent; false when a part of it cannot be made.
    bool Initialize(Control* parentControl, Control* after);
    void Enter() override;
    void Update() override;
    void FinalRelease() override;
    // Drops the step objects; the screen stays until the mode is released.
    void ReleaseResources();

    // Kept for the life of the mode; null leaves the start offline.
    void SetOnlineSteps(RefPointer<StartModeOnlineSteps> steps);
    bool IsOnline() const { return online; }
    // Goes on without the web service, for the rest of the program's run too.
    void GoOffline();

    bool IsAborted() const { return aborted; }
    void SetAborted(bool value) { aborted = value; }

    // Scheduling: each begins a step and runs it two ticks later.
    void ScheduleCheckForPatch();
    void ScheduleBricksInstall();
    void ScheduleBrickVersionDownload();
    void ScheduleBricksDownload();
    void SchedulePalettesDownload();
    void SchedulePalettesRestore();
    void ScheduleLaunch();
    // After the brick database is in place: the brick updates online, the palettes offline.
    void ContinueAfterBricksInstall();

    // Progress of the bar.
    void BeginStep(u32 remaining);
    void CompleteStep();
    void SetSubStep(u32 index, u32 count);
    void SetUnits(u32 done, u32 total);

    // Detail lines.
    void ShowBytesReceived(u64 received, u64 total, const String& extra);
    void ShowUpdatedFiles(u32 done, u32 total, const String& extra);
    void ClearDetailTexts();

    // The web service's steps and their outcomes.
    void CallInitialize(bool retry);
    void OnInitializeProgress(u32 received, u32 total);
    void OnInitializeSucceeded(const Version& offered);
    void OnInitializeFailed();
    void CheckForPatch();
    void OnBricksProgress(u64 received, u64 total);
    void OnBricksDownloadFailed();
    void OnPalettesDownloadFailed();

    void OnInstallBricksFailed();
    void OnRestorePalettesFailed();

    // The content steps.
    void InstallBricks();
    void DownloadPalettes();
    // The shipped templates, into the user data folder when it has none yet.
    void InstallLibraryGroups();
    void RestorePalettes();
    Version GetAssetsBrickVersion() const;
    Version GetInstalledBrickVersion() const;

    // For tests: the pending step and the bar's last maximum and value.
    u32 GetPendingStep() const { return state; }
    float GetBarMaximum() const { return barMaximum; }
    float GetBarValue() const { return barValue; }
    RenderControl* GetStatusText() const { return statusText.Get(); }
    Directory* GetUserPalettesDirectory() const { return userPalettesDirectory.Get(); }

private:
    RefPointer<Texture> LoadScreenTexture(const char* path) const;
    bool BuildCompatibilityBackground();
    bool BuildStartImage();
    RefPointer<RenderControl> MakeTextLine(const Rect& rectangle);
    void Schedule(u32 remaining, const char* statusKey, u32 step);
    void ListenForTick();
    void RunStep(u32 step);
    void RunFirstStep();
    void ShowStatus(const char* key);
    void ShowBar(float maximum, float value);
    void Alert(u32 kind, const char* message, const char* title);
    // 0 for the first button, 1 for the second, 2 for the third; -1 without an application.
    int Ask(u32 kind, const String& message, const char* title, const char* first, const char* second,
            const char* third);
    void OpenApplicationPage();
    void OnPatchFailed();
    void DownloadBrickVersion();
    void DownloadBricks();
    void StartCopy(RefPointer<PGThreadUpdateObserver> observer);
    void OpenUserPalettesDirectory();

    u32 state = StepNone;
    bool skipTick = false;
    bool aborted = true;
    bool online = false;
    Version offeredVersion{};
    RefPointer<StartModeOnlineSteps> onlineSteps;
    bool showCompatibilityWarning = false;
    RefPointer<RenderControl> statusText;
    RefPointer<RenderControl> bytesText;
    RefPointer<RenderControl> filesText;
    RefPointer<RenderControl> compatibilityBackground;
    String bytesReceivedFormat;
    String updatedFilesFormat;
    RefPointer<TerminateCommand> launchCommand;
    RefPointer<TerminateCommand> abortCommand;
    RefPointer<PGThreadUpdateObserver> copyObserver;
    RefPointer<Directory> userPalettesDirectory;
    RefPointer<RenderControl> startImage;
    RefPointer<ProgressBarControl> progressBar;
    u32 step = 0;
    u32 stepCount = 1;
    u32 subStep = 0;
    u32 subStepCount = 1;
    u32 units = 0;
    u32 unitsTotal = 1;
    float barMaximum = 1.0f;
    float barValue = 0.0f;
};

} // namespace VARO
