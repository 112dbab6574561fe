#pragma once

#include "Base/BasicArray.h"
#include "Base/RefPointer.h"
#include "Base/String.h"
#include "KIVLib/Application/BrickConnectSceneManagerHost.h"
#include "KIVLib/Application/InterfaceScripts.h"
#include "Platform/Qt/ApplicationStartup.h"

namespace VARO {

class KIVApplication;
class BrickConnectSceneControl;
class BrickConnectSceneManager;
class BrickPalette;
class Directory;
class KIVCursor;
class KIVWindow;
class OpenGLRender;
class RenderControlManager;
class StorageScene2;
class UndoManager;
class UpdateObserver;
class WindowObserver;

// The program's start-up for now: one window showing the building view over the shipped
// brick library, with the model named on the command line loaded into it. Everything is
// made in order by Run and torn down in reverse when the window closes.
class ViewerStartup : public ApplicationStartup, public BrickConnectSceneManagerHost
{
public:
    static constexpr const char* kApplicationName = "VARO Kivmaker";
    // Exit codes besides 0 (a clean quit).
    static constexpr int kStartFailed = 2;

    // SIGTERM and SIGINT, from now on, quit cleanly: during the start-up after its current
    // step, during a load at once. Called first thing in main.
    static void HandleTerminationRequests();
    // The main body handed to RunMain.
    static int Main(const BasicArray<String>& arguments);

    explicit ViewerStartup(const BasicArray<String>& arguments);
    ~ViewerStartup() override;
    ViewerStartup(const ViewerStartup&) = delete;
    ViewerStartup& operator=(const ViewerStartup&) = delete;

    // Builds everything, runs the main loop until the window closes (or the process is
    // asked to terminate) and tears down; the process exit code.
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
    bool OpenWindow();
    bool SetUpApplication();
    bool StartCursor();
    bool StartSceneManager();
    bool StartView();
    bool StartInterface();
    // Reads the file into a stored model; null, with the reason on stderr, when it cannot.
    RefPointer<StorageScene2> ReadModel(const String& nativePath);
    // Puts every brick of the model into the palette, so the load finds each of them there;
    // false when the program is asked to quit meanwhile.
    bool FillPaletteFromModel(const StorageScene2& model);
    void LoadModel(const String& nativePath);
    void FinishLoad();
    void TraceScenePhase(u32 progress);
    int QuitDuringStartUp();
    void TearDown();
    void Fail(const char* what);

    const BasicArray<String>& commandLine;
    // The command line less the option pairs the preferences took.
    BasicArray<String> remainingArguments;
    bool roundEdges = false;
    bool loadRunning = false;
    const char* lastScenePhase = nullptr;
    RefPointer<KIVApplication> application;
    RefPointer<KIVWindow> window;
    RefPointer<OpenGLRender> render;
    RefPointer<RenderControlManager> controls;
    RefPointer<KIVCursor> cursor;
    RefPointer<BrickConnectSceneManager> sceneManager;
    RefPointer<BrickPalette> palette;
    RefPointer<UndoManager> undo;
    RefPointer<BrickConnectSceneControl> view;
    InterfaceScripts interfaceScripts;
    RefPointer<WindowObserver> windowEvents;
    RefPointer<UpdateObserver> heartbeat;
};

} // namespace VARO
