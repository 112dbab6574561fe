#pragma once

#include "Base/BasicArray.h"
#include "Base/RefPointer.h"
#include "Base/String.h"
#include "Base/UpdateObserver.h"
#include "KIVLib/BuildingView/BrickConnectSceneManagerHost.h"
#include "KIVLib/Application/InterfaceScripts.h"
#include "KIVLib/Application/KIVApplication.h"
#include "KIVLib/Core/KIVErrorHandler.h"
#include "Platform/Qt/ApplicationStartup.h"
#include "Storage/Path.h"

#include <chrono>
#include <optional>

namespace VARO {

class BackgroundControlObserver;
class BrickConnectSceneControl;
class BrickConnectSceneManager;
class BrickDatabase;
class BrickReorientationControl;
class Directory;
class BGAutomaticMode;
class EditMode;
class ErrorRoot;
class KIVApplication;
class KIVCursor;
class KIVWindow;
class OpenGLGraphicsCardInfo;
class OpenGLRender;
class RenderControlManager;
class StartMode;
class StartupDelayedCommand;
class UndoManager;
class UpdateObserver;
class ViewMode;
class WindowObserver;

// The program's body: builds the running system in a fixed order (preferences, application
// object, window and renderer, scripts, cursor, the start screen, scene manager and building
// view, the interface the scripts make), runs the main loop and tears everything down in
// reverse. A model named on the command line opens once the edit screen is up.
class StartupSequence : public ApplicationStartup, public BrickConnectSceneManagerHost
{
public:
    static constexpr const char* kApplicationName = "VARO Kivmaker";
    // The exit code of every failed start.
    static constexpr int kStartFailed = 3;

    // SIGTERM and SIGINT, from now on, quit cleanly: during the start-up after its current
    // step, during the start screen or a load at once. Called first thing in main.
    static void HandleTerminationRequests();

    explicit StartupSequence(const BasicArray<String>& arguments);
    ~StartupSequence() override;
    StartupSequence(const StartupSequence&) = delete;
    StartupSequence& operator=(const StartupSequence&) = delete;

    // Builds everything, runs the main loop until the program quits and tears down; the
    // process exit code.
    int Run();

    // ApplicationStartup.
    void LoadPreferences(const String& applicationName, const BasicArray<String>& arguments) override;
    void SetLanguage(const String& language) override;

    // BrickConnectSceneManagerHost.
    bool GetUseShadersInScene() const override;
    bool GetUseShadersInPalette() const override;
    bool GetUseRoundEdges() const override { return roundEdges; }
    void SwitchOffRoundEdges() override { roundEdges = false; }
    RefPointer<Directory> GetUserDataDirectory() override;
    BaseBrickPhysics* GetBrickPhysics() override;

    // Called by the window and heartbeat observers.
    void OnWindowResized();
    void OnWindowClosed();
    void Tick();

private:
    enum class Outcome
    {
        Next,
        Quit,
        Fail,
    };

    // The phases, in order.
    bool CreateApplication();
    void ApplyVerbose();
    bool CheckAssetFolder();
    void RegisterErrorHandler();
    void KeepApplicationID();
    bool OpenWindow();
    bool SetUpApplication();
    bool StartScripts();
    bool StartCursor();
    Outcome RunStartScreen();
    bool StartSceneManager();
    bool StartView();
    bool StartInterface();
    // The script bindings of the view, the modes and the brick database, and the mode
    // commands.
    void PublishSceneAndModes();
    bool StartModes();
    void FinishStartUp();
    void OpenSoundOnceShown();
    bool HasModelArgument() const;

    static bool IsTerminationRequested();
    // Reports the start-up failure into the thread's error root, where the error handler
    // shows it; false.
    bool Report(u16 value, const char* key);
    int QuitDuringStartUp();
    void TearDown();
    void UnregisterErrorHandler();

    // The model named on the command line (StartupSequenceModelLoading.cpp): read ahead from
    // the moment the brick library is there, while the interface is made, and opened by the
    // start-up command as File > Open opens a file.
    bool StartReadingModel();

    const BasicArray<String>& commandLine;
    // The command line less the option pairs the preferences took.
    BasicArray<String> remainingArguments;
    bool roundEdges = false;
    bool modalRaised = false;
    // The command line's model, the file StartReadingModel reads ahead.
    Path modelFile;
    KIVErrorHandler errorHandler;
    ErrorRoot* errorRoot = nullptr;
    RefPointer<KIVApplication> application;
    RefPointer<KIVWindow> window;
    RefPointer<OpenGLRender> render;
    RefPointer<RenderControlManager> controls;
    RefPointer<OpenGLGraphicsCardInfo> cardInfo;
    RefPointer<KIVCursor> cursor;
    RefPointer<BrickReorientationControl> reorientation;
    RefPointer<StartMode> startMode;
    // Kept until the program ends; it runs once, on the first tick.
    RefPointer<StartupDelayedCommand> startupCommand;
    RefPointer<EditMode> editMode;
    RefPointer<BGAutomaticMode> bgAutomaticMode;
    RefPointer<ViewMode> viewMode;
    RefPointer<BrickConnectSceneManager> sceneManager;
    RefPointer<UndoManager> undo;
    RefPointer<BrickConnectSceneControl> view;
    RefPointer<BackgroundControlObserver> backgroundObserver;
    InterfaceScripts interfaceScripts;
    RefPointer<WindowObserver> windowEvents;
    RefPointer<UpdateObserver> heartbeat;
    // The frames the window had shown when the start-up finished, and when the next one came.
    std::optional<u64> framesAtFinish;
    std::optional<std::chrono::steady_clock::time_point> shownAt;
    bool soundOpening = false;
};

} // namespace VARO
