/*
 * Starts, reports and ends developer runs of the casts. StartDeveloperRun picks recording or
 * replaying from the key held and hands the file from OpenRecordingFile to the matching start
 * call. During a replay, OnReplayMismatch turns differences into trace lines. OnReplayEnded and
 * EndDeveloperRun both lead to QuitAfterDeveloperRun, which leaves the termination to an observer
 * on the main updater.
 */
#include "KIVLib/Tools/ClickStickTool.h"

#include "Base/Key.h"
#include "Base/MainUpdater.h"
#include "Base/TraceHook.h"
#include "KIVLib/BuildingView/BrickConnectSceneControl.h"
#include "KIVLib/Core/ApplicationServices.h"
#include "Platform/Qt/Application.h"
#include "Platform/Qt/Window.h"
#include "Storage/Directory.h"
#include "Storage/File.h"
#include "UI/ControlManager.h"

#include <cmath>

namespace VARO {

namespace {

constexpr float kReplayTolerance = 1e-5f;

// Asks the application to terminate on its next tick, outside the cast or the detach that
// ended the run, and only once.
class DeveloperRunQuit : public UpdateObserver
{
public:
    void Update() override
    {
        // Keeps the observer alive until the call returns, in case disconnecting or terminating
        // drops the other references to it.
        const RefPointer<DeveloperRunQuit> self(this);
        Disconnect();
        if (Application* application = Application::Get())
            application->Terminate();
    }
};

bool DiffersBeyondTolerance(const Matrix3D& a, const Matrix3D& b)
{
    // The tolerance is absolute and applies to each entry by itself: 2.0 against 2.000005 passes,
    // 2.0 against 2.00002 counts as a difference.
    for (int i = 0; i < 16; ++i)
    {
        if (std::fabs(a.m[i] - b.m[i]) > kReplayTolerance)
            return true;
    }
    return false;
}

} // namespace

const char* const ClickStickTool::kRecordingFileName = "cstRecording.dat";

void ClickStickTool::StartDeveloperRun(BrickConnectSceneControl* view)
{
    if (!ReadBoolPreference("DeveloperMode"))
        return;
    // The right arrow is tested first, so with both arrows held the run records.
    if (IsKeyHeld(view, Key::RightArrow))
    {
        const RefPointer<File> file = OpenRecordingFile(true);
        const bool started = file && StartRecording(file.Get());
        Trace(String(started ? "ClickStickTool record started" : "ClickStickTool record failed"));
    }
    else if (IsKeyHeld(view, Key::LeftArrow))
    {
        const RefPointer<File> file = OpenRecordingFile(false);
        const bool started = file && StartReplay(file.Get());
        Trace(String(started ? "ClickStickTool playback started" : "ClickStickTool playback failed"));
    }
}

void ClickStickTool::EndDeveloperRun()
{
    // Without a run in progress this must not reach the quit below, or ending ordinary work with
    // the tool would close the application.
    if (!IsRecording() && !IsReplaying())
        return;
    StopRecording(true);
    QuitAfterDeveloperRun();
}

void ClickStickTool::OnReplayEnded(bool /*completed*/)
{
    QuitAfterDeveloperRun();
}

void ClickStickTool::OnReplayMismatch(u32 frameNumber, u32 recordedCode, u32 code, const Matrix3D& recorded,
                                      const Matrix3D& current)
{
    String line("ClickStickTool playback inconsistency on frame ");
    line.Append(frameNumber);
    // With both differences on frame 12 the line ends "on frame 12, path was different,
    // transformation was different".
    if (recordedCode != code)
        line += ", path was different";
    if (DiffersBeyondTolerance(recorded, current))
        line += ", transformation was different";
    Trace(line);
}

RefPointer<File> ClickStickTool::OpenRecordingFile(bool write)
{
    ApplicationServices* services = ApplicationServices::Get();
    const RefPointer<Directory> folder = services ? services->GetUserDataDirectory() : nullptr;
    if (!folder)
        return nullptr;
    return folder->OpenFile(String(kRecordingFileName), write ? ModeWrite : ModeRead, write, nullptr);
}

bool ClickStickTool::IsKeyHeld(BrickConnectSceneControl* view, Key key) const
{
    // A missing view, manager or window counts as the key not being held.
    ControlManager* manager = view ? view->GetManager() : nullptr;
    Window* window = manager ? manager->GetWindow() : nullptr;
    return window && window->IsKeyPressed(key);
}

void ClickStickTool::QuitAfterDeveloperRun()
{
    // A quit already requested is not requested again. Without an updater the member stays null,
    // so a later call can still try.
    if (developerRunQuit)
        return;
    const RefPointer<Updater> updater = MainUpdater::Get();
    if (!updater)
        return;
    developerRunQuit = Make<DeveloperRunQuit>();
    developerRunQuit->Connect(updater.Get());
}

} // namespace VARO
