#include "Kivmaker/StartupSequence.h"

#include "Base/ErrorRoot.h"
#include "Base/Guid.h"
#include "Base/MainUpdater.h"
#include "Base/Platform.h"
#include "Base/Thread.h"
#include "Base/TimeSampler.h"
#include "Base/TraceHook.h"
#include "Base/UpdateObserver.h"
#include "Base/ValueText.h"
#include "BrickDatabase/BrickGeometry.h"
#include "Connectivity/Scene.h"
#include "KIVLib/BuildingView/BackgroundControlObserver.h"
#include "KIVLib/BuildingView/BrickConnectSceneControl.h"
#include "KIVLib/BuildingView/BrickConnectSceneManager.h"
#include "KIVLib/BuildingInstructions/BI.h"
#include "KIVLib/Core/DefaultPreferences.h"
#include "KIVLib/Application/KIVApplication.h"
#include "KIVLib/Widgets/KIVCursor.h"
#include "KIVLib/Core/LuaBrickDatabase.h"
#include "KIVLib/Modes/LuaBrickMode.h"
#include "KIVLib/Application/MainWindow.h"
#include "KIVLib/Core/PreferencesStore.h"
#include "KIVLib/Application/SceneBindings.h"
#include "KIVLib/Application/StartupExtensions.h"
#include "KIVLib/Commands/DocumentCommands.h"
#include "KIVLib/Modes/ModeNavigationCommand.h"
#include "KIVLib/Modes/ShowStartHelpCommand.h"
#include "KIVLib/Modes/StartupDelayedCommand.h"
#include "KIVLib/Core/UndoManager.h"
#include "KIVLib/Modes/BrickModeGlobalObject.h"
#include "KIVLib/Modes/BGAutomaticMode.h"
#include "KIVLib/Modes/BGModeCommand.h"
#include "KIVLib/Modes/EditMode.h"
#include "KIVLib/Modes/StartMode.h"
#include "KIVLib/Modes/ViewMode.h"
#include "KIVLib/Web/StartModeWebSteps.h"
#include "KIVLib/Web/UploadWebServices.h"
#include "KIVLib/Commands/UploadModelCommand.h"
#include "KIVLib/Core/BrickPalette.h"
#include "KIVLib/Palettes/BrickReorientationControl.h"
#include "ModelIO/SnapshotDumpWriter.h"
#include "Physics/BulletBrickPhysics.h"
#include "Platform/Qt/KIVWindow.h"
#include "Platform/Qt/OpenGLDriverPreload.h"
#include "Platform/Qt/WindowObserver.h"
#include "Render/OpenGLRender/ImageFilePrefetch.h"
#include "Render/OpenGLRender/OpenGLCrashGuard.h"
#include "Render/OpenGLRender/OpenGLGraphicsCardInfo.h"
#include "Render/OpenGLRender/OpenGLRender.h"
#include "Resources/LocalizedString.h"
#include "Resources/SimpleSoundMixer.h"
#include "Script/LuaCommandAdapter.h"
#include "Script/LuaScriptManager.h"
#include "Script/LuaState.h"
#include "Storage/Directory.h"
#include "Storage/RegisterStorageFactories.h"
#include "UI/RenderControlManager.h"

#include <atomic>
#include <csignal>

namespace VARO {

namespace {

constexpr u32 kAssetsFolder = 9;
constexpr u16 kLoadingScriptsFailed = 3;
constexpr u16 kCreatingInterfaceFailed = 4;
constexpr u16 kApplicationSetupFailed = 6;
constexpr u16 kCursorFailed = 7;
constexpr u16 kStartScreenFailed = 9;
constexpr u16 kEditModeFailed = 10;
constexpr u16 kBuildingGuideModeFailed = 11;
constexpr u16 kViewModeFailed = 12;
constexpr u16 kTooltipFailed = 13;
constexpr const char* kSupportPage = "http://service.kivmaker.invalid/support/";
// The building view's cursor: the plain arrow.
constexpr u32 kViewCursorShape = 5;

// Set from the signal handler; the start-up checks it between its steps, and the heartbeat
// tick quits as the window's close does.
std::atomic<bool> terminationRequested{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

void RequestTermination(int)
{
    terminationRequested.store(true);
}

void ClearTerminationRequest()
{
    terminationRequested.store(false);
}

// Trace lines (the timing samplers' reports at exit among them) are for the log file; a
// developer sees them on stderr as well.
void RouteTrace(bool developerMode)
{
    u32 flags = GetTraceFlags() | kTraceToFile;
    if (!developerMode)
        flags &= ~static_cast<u32>(kTraceToConsole);
    SetTraceFlags(flags);
}

// A value that is no boolean text reads false, as a missing one does.
bool ReadVerbose(PreferencesStore& store)
{
    String text;
    bool verbose = false;
    if (!store.GetPreference(String("verbose"), text))
        return false;
    return FromString(verbose, text) && verbose;
}

class WindowEvents : public WindowObserver
{
public:
    explicit WindowEvents(StartupSequence& owner) : startup(owner) {}

    void OnResize(const Vector2&, const Vector2&) override { startup.OnWindowResized(); }
    void OnClose() override { startup.OnWindowClosed(); }

private:
    StartupSequence& startup;
};

class Heartbeat : public UpdateObserver
{
public:
    explicit Heartbeat(StartupSequence& owner) : startup(owner) {}

    void Update() override { startup.Tick(); }

private:
    StartupSequence& startup;
};

} // namespace

void StartupSequence::HandleTerminationRequests()
{
    struct sigaction action = {};
    action.sa_handler = &RequestTermination;
    sigemptyset(&action.sa_mask);
    // Blocking reads and waits carry on after the handler.
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

bool StartupSequence::IsTerminationRequested()
{
    return terminationRequested.load();
}

StartupSequence::StartupSequence(const BasicArray<String>& arguments) : commandLine(arguments) {}

StartupSequence::~StartupSequence()
{
    // A start that ended before its window waits for the driver's loading here.
    OpenGLDriverPreload::Finish();
    TearDown();
    UnregisterErrorHandler();
}

void StartupSequence::LoadPreferences(const String& applicationName, const BasicArray<String>& arguments)
{
    PreferencesStore::InstallInstantiator();
    PreferenceValueMap defaults;
    SetDefaultPreferences(defaults);
    remainingArguments = arguments;
    if (const RefPointer<PreferencesStore> store = PreferencesStore::Get())
    {
        store->Initialize(applicationName, remainingArguments, defaults);
        RouteTrace(store->GetPreferenceAsBool(String("DeveloperMode"), false));
    }
}

// The application object sets the text tables' language itself.
void StartupSequence::SetLanguage(const String&) {}

RefPointer<Directory> StartupSequence::GetUserDataDirectory()
{
    return application ? application->GetUserDataDirectory() : nullptr;
}

bool StartupSequence::GetUseShadersInScene() const
{
    return application && application->GetUseShadersInScene();
}

bool StartupSequence::GetUseShadersInPalette() const
{
    return application && application->GetUseShadersInPalette();
}

BaseBrickPhysics* StartupSequence::GetBrickPhysics()
{
    return BulletBrickPhysics::GetInstance();
}

bool StartupSequence::Report(u16 value, const char* key)
{
    ReportError(
        MakeErrorCode(errSeverityError, errTypeApplication, KIVErrorHandler::kApplicationFacility, value),
        LocalizedString(String(key)).GetText());
    return false;
}

int StartupSequence::Run()
{
    // A build's additions (the test executable's hooks) come before any alert can show.
    StartupExtensions::StartAll();
    // The trace log lies in the user data folder, which is named after the application: name
    // it before the first line is written, not only when the application object exists.
    Platform::Get().SetApplicationName(String(kApplicationName));
    SetTraceFlags(GetTraceFlags() | kTraceToFile);
    OpenGLDriverPreload::Start();
    if (!CreateApplication())
        return kStartFailed;
    ApplyVerbose();
    if (!CheckAssetFolder())
        return kStartFailed;
    RegisterErrorHandler();
    KeepApplicationID();
    bool (StartupSequence::*const beforeStartScreen[])() = {
        &StartupSequence::OpenWindow,
        &StartupSequence::SetUpApplication,
        &StartupSequence::StartScripts,
        &StartupSequence::StartCursor,
    };
    for (const auto step : beforeStartScreen)
    {
        // A request to quit during the start-up ends it before the next step.
        if (IsTerminationRequested())
            return QuitDuringStartUp();
        if (!(this->*step)())
            return kStartFailed;
    }
    switch (RunStartScreen())
    {
    case Outcome::Quit:
        return QuitDuringStartUp();
    case Outcome::Fail:
        return kStartFailed;
    case Outcome::Next:
        break;
    }
    bool (StartupSequence::*const afterStartScreen[])() = {
        &StartupSequence::StartSceneManager,
        &StartupSequence::StartReadingModel,
        &StartupSequence::StartView,
        &StartupSequence::StartInterface,
    };
    for (const auto step : afterStartScreen)
    {
        if (IsTerminationRequested())
            return QuitDuringStartUp();
        if (!(this->*step)())
            return kStartFailed;
    }
    FinishStartUp();
    if (IsTerminationRequested())
        return QuitDuringStartUp();

    // However the run loop was asked to end, a run that got this far ends normally.
    application->Run();
    // The shown scene stops drawing debug shapes before anything is torn down.
    if (view && view->GetScene())
        view->GetScene()->SetVisualDebugger(nullptr);
    TearDown();
    return 0;
}

bool StartupSequence::CreateApplication()
{
    RegisterStorageFactories();
    BI::RegisterWithBuildingView();
    application = Make<KIVApplication>(String(kApplicationName), commandLine, this);
    application->SetVersionText(String(KIVMAKER_VERSION));
    const RefPointer<PreferencesStore> store = PreferencesStore::Get();
    if (!store)
        return false;
    // Nothing reads it any longer; it goes from the user's file.
    store->RemovePreference(String("UserBrickVersion"));
    return true;
}

void StartupSequence::ApplyVerbose()
{
    const RefPointer<PreferencesStore> store = PreferencesStore::Get();
    const bool verbose = store && ReadVerbose(*store);
    TimeSampler::SetReportingEnabled(verbose);
    TimeSampler::SetSamplingEnabled(verbose);
    if (verbose)
        SetTraceFlags(GetTraceFlags() | kTraceVerbose);
}

// Before any window: without the assets there is nothing to show.
bool StartupSequence::CheckAssetFolder()
{
    if (Platform::Get().GetSpecialDirectory(kAssetsFolder, true))
        return true;
    String message("Try reinstall KIV.\nSee the read me file for help, or go to\n");
    message += kSupportPage;
    const String title("Cannot load KIV assets");
    application->MessageBox(0, message, &title, nullptr, nullptr, nullptr);
    return false;
}

// The start-up's reports are shown before the trace log writes them.
void StartupSequence::RegisterErrorHandler()
{
    errorRoot = GetErrorRoot();
    if (!errorRoot)
        return;
    errorRoot->AddHandler(&errorHandler);
    errorRoot->AddTraceHandler();
}

// The handler lives in this frame; the root outlives it.
void StartupSequence::UnregisterErrorHandler()
{
    if (errorRoot)
        errorRoot->RemoveHandler(&errorHandler);
    errorRoot = nullptr;
}

// The installation's identifier for the web service, made once and kept across runs.
void StartupSequence::KeepApplicationID()
{
    const RefPointer<PreferencesStore> store = PreferencesStore::Get();
    if (!store)
        return;
    const String key("ApplicationID");
    String text;
    Guid identifier;
    u32 position = 0;
    if (store->GetPreference(key, text) && text.GetLength() == 36 && FromString(identifier, text, position))
        return;
    identifier.Generate();
    text.Clear();
    identifier.ToString(text);
    store->SetPreference(key, text);
    store->Save();
}

bool StartupSequence::OpenWindow()
{
    // A run that died inside the graphics driver makes this one start on the simplest path.
    HandleGraphicsCrashMarker(GetGraphicsCrashMarkerPath());
    const bool created = CreateMainWindow(window, render, controls);
    OpenGLDriverPreload::Finish();
    if (!created)
        return false;
    // The driver stays loaded until the process ends, so that a leak checker can still name
    // (and leave out) what the driver keeps until then.
    OpenGLDriverPreload::PinLoadedDrivers();
    windowEvents = Make<WindowEvents>(*this);
    windowEvents->Connect(window.Get());
    SetGraphicsFailureHandler([](const char*, u32) { HandleGraphicsFailure(); });
    window->ShowApplicationMenu();
    cardInfo = Make<OpenGLGraphicsCardInfo>(render.Get());
    return true;
}

bool StartupSequence::SetUpApplication()
{
    if (!application->Setup(window.Get(), controls.Get(), cardInfo.Get()))
        return Report(kApplicationSetupFailed, "SETUPERRORGENERIC");
    roundEdges = application->GetUseRoundEdges();
    return true;
}

// The interface scripts are parsed off the main thread from here on.
bool StartupSequence::StartScripts()
{
    if (!interfaceScripts.StartScriptManager(controls.Get(), application->GetClickSound()) ||
        !interfaceScripts.QueueInterface())
        return Report(kLoadingScriptsFailed, "SETUPLUAGENERIC");
    return true;
}

bool StartupSequence::StartCursor()
{
    cursor = Make<KIVCursor>(controls.Get());
    if (!cursor->OnCreate() || !cursor->ActivateCursor())
        return Report(kCursorFailed, "SETUPERRORGENERIC");
    controls->SelectCursor(cursor.Get());
    controls->SetCursorVisible(true);
    reorientation = Make<BrickReorientationControl>(controls.Get(), cursor.Get());
    if (!reorientation->Create(cursor->GetParent()))
        return Report(kCursorFailed, "SETUPERRORGENERIC");
    // Nothing modal may start (quit, preferences, drops) until the start-up is over.
    window->SetModal(true);
    modalRaised = true;
    return true;
}

// The start screen puts the content into place in a run of its own.
StartupSequence::Outcome StartupSequence::RunStartScreen()
{
    const RefPointer<PreferencesStore> store = PreferencesStore::Get();
    if (!store || !store->GetPreferenceAsBool(String("DoStartupChecks"), true))
        return Outcome::Next;
    startMode = Make<StartMode>(controls.Get(), window.Get());
    startMode->SetOnlineSteps(Make<StartModeWebSteps>());
    if (!startMode->Initialize(controls->GetBackground(), nullptr))
    {
        Report(kStartScreenFailed, "SETUPERRORGENERIC");
        return Outcome::Fail;
    }
    startMode->Enter();
    window->SetHidden(false);
    // A request to quit while the screen shows ends its run as its own abort does.
    heartbeat = Make<Heartbeat>(*this);
    heartbeat->Connect(MainUpdater::Get().Get());
    application->Run();
    heartbeat->Disconnect();
    heartbeat = nullptr;
    startMode->ReleaseResources();
    Thread::ReleaseKeptObjects();
    if (!startMode->IsAborted())
        return Outcome::Next;
    startMode->Exit();
    startMode = nullptr;
    return Outcome::Quit;
}

bool StartupSequence::StartSceneManager()
{
    sceneManager = Make<BrickConnectSceneManager>(this);
    if (!sceneManager->Initialize(controls.Get()))
        return Report(KIVErrorHandler::kSceneManagerFailed, "SETUPERRORGENERIC");
    // Chosen once, before any brick geometry is read: the scene manager may have found
    // its round-edge shaders wanting.
    BrickGeometry::SetLoadRoundEdges(GetUseRoundEdges());
    application->SetBrickDatabase(sceneManager->GetBrickDatabase());
    // The palettes' main-group map joins here with the palettes.
    InstallSnapshotDumpWriter();
    return true;
}

bool StartupSequence::StartView()
{
    undo = Make<UndoManager>();
    view = Make<BrickConnectSceneControl>(controls.Get(), sceneManager.Get(), undo.Get(),
                                          application->GetBrickPalette());
    view->SetRenderOptions(application->GetViewRenderOptions());
    const Rect whole(window->GetContentSize());
    const u32 style = Control::StyleVisible | Control::StyleEnabled | Control::StyleActive;
    if (!view->Create(controls->GetBackground(), nullptr, style, whole, 0, true))
        return false;
    view->SetMarginAnchors(0.0f, 0.0f, 0.0f, 0.0f, nullptr);
    // The application follows the view's model for its documents.
    application->BrickConnectSceneControlObserver::Connect(view.Get());
    if (!view->Initialize(nullptr))
        return false;
    view->SetCursorShape(kViewCursorShape, false);
    sceneManager->SetSceneControl(view.Get());
    backgroundObserver = Make<BackgroundControlObserver>(view.Get());
    backgroundObserver->Connect(controls->GetBackground());
    controls->SetFocus(view.Get());
    return true;
}

bool StartupSequence::StartInterface()
{
    if (!InterfaceScripts::MakeSharedTooltip(controls.Get()))
        return Report(kTooltipFailed, "Could not create control, try restarting KIV");
    application->LoadPalettesAndModules();
    // The building-guide mode comes right after the edit mode, which takes it.
    editMode = Make<EditMode>(controls.Get(), window.Get(), view.Get());
    bgAutomaticMode = Make<BGAutomaticMode>(controls.Get(), window.Get(), view.Get());
    viewMode = Make<ViewMode>(controls.Get(), window.Get(), view.Get());
    PublishSceneAndModes();
    interfaceScripts.PublishCommonCommands();
    RegisterCommonCommands(interfaceScripts.GetScriptManager()->GetLuaState(), window.Get(), view.Get());
    StartupExtensions::PublishAllToScripts(*interfaceScripts.GetScriptManager()->GetLuaState());
    if (!interfaceScripts.MakeConsole(controls.Get()))
        return Report(kCreatingInterfaceFailed, "SETUPLUAGENERIC");
    if (!interfaceScripts.WaitForInterface())
        return Report(kLoadingScriptsFailed, "SETUPLUAGENERIC");
    if (!interfaceScripts.CreateInterface())
        return Report(kCreatingInterfaceFailed, "SETUPLUAGENERIC");
    return StartModes();
}

void StartupSequence::PublishSceneAndModes()
{
    LuaPlus::LuaState* state = interfaceScripts.GetScriptManager()->GetLuaState();
    RegisterSceneBindings(state, controls.Get(), sceneManager.Get(), view.Get());
    LuaMode::RegisterLuaClass(state);
    LuaBrickMode::RegisterLuaClass(state);
    LuaBrickDatabase::RegisterLuaClass(state);
    LuaPlus::LuaObject kiv = state->GetGlobal("KIV");
    kiv.SetObject("brickDatabase", LuaBrickDatabase::GetLuaObject(state, sceneManager->GetBrickDatabase()));
    LuaPlus::LuaObject common = kiv.GetByName("commands").GetByName("common");
    const RefPointer<Command> enterEditMode = Make<ModeNavigationCommand>(editMode.Get());
    common.SetObject("editMode", LuaCommandAdapter::GetLuaObject(state, enterEditMode.Get()));
    const RefPointer<Command> enterViewMode = Make<ModeNavigationCommand>(viewMode.Get());
    common.SetObject("viewMode", LuaCommandAdapter::GetLuaObject(state, enterViewMode.Get()));
    UploadServices::Install(Make<UploadWebServices>().Get());
    const RefPointer<Command> upload = Make<UploadModelCommand>(view.Get(), enterEditMode.Get());
    common.SetObject("uploadToSempra", LuaCommandAdapter::GetLuaObject(state, upload.Get()));
    const RefPointer<Command> enterGuide = Make<BGModeCommand>(bgAutomaticMode.Get(), view.Get());
    common.SetObject("bgAutomaticMode", LuaCommandAdapter::GetLuaObject(state, enterGuide.Get()));
}

// The shared objects of the brick modes, then each mode's own set-up.
bool StartupSequence::StartModes()
{
    if (!BrickModeGlobalObject::Create(controls.Get(), view.Get()))
        return false;
    BrickModeGlobalObject::GetSharedControl()->SetMinSize(Vector2(350.0f, 0.0f));
    if (!editMode->Initialize(bgAutomaticMode.Get(), viewMode.Get(), controls->GetBackground(), nullptr))
        return Report(kEditModeFailed, "Could not load assets, try restarting KIV");
    if (!bgAutomaticMode->Create(editMode.Get(), viewMode.Get(), controls->GetBackground(), nullptr))
        return Report(kBuildingGuideModeFailed, "Could not load assets, try restarting KIV");
    if (!viewMode->Initialize(editMode.Get(), bgAutomaticMode.Get(), controls->GetBackground(), nullptr))
        return Report(kViewModeFailed, "Could not load assets, try restarting KIV");
    return true;
}

bool StartupSequence::HasModelArgument() const
{
    return remainingArguments.GetSize() > 1;
}

void StartupSequence::FinishStartUp()
{
    window->SetHidden(false);
    interfaceScripts.AttachConsole(controls.Get());
    if (startMode)
    {
        startMode->Exit();
        startMode = nullptr;
    }
    // The first tick of the run loop enters the edit mode and starts the first model.
    RefPointer<Command> startHelp;
    if (editMode)
        startHelp = Make<ShowStartHelpCommand>(editMode.Get());
    startupCommand = Make<StartupDelayedCommand>(true, editMode.Get(), nullptr, startHelp.Get());
    if (HasModelArgument())
        startupCommand->SetFileToOpen(modelFile);
    // Quit, the About box, the preferences and drops work from now on.
    if (modalRaised)
        window->SetModal(false);
    modalRaised = false;
    if (!heartbeat)
    {
        heartbeat = Make<Heartbeat>(*this);
        heartbeat->Connect(MainUpdater::Get().Get());
    }
    framesAtFinish = window->GetPresentedFrameCount();
}

int StartupSequence::QuitDuringStartUp()
{
    Trace(String("Quit during start-up"));
    TearDown();
    return 0;
}

void StartupSequence::Tick()
{
    if (IsTerminationRequested())
    {
        ClearTerminationRequest();
        if (startMode)
            startMode->SetAborted(true);
        // A load stops at once rather than being waited for.
        if (application->IsLoadRunning())
        {
            Trace(String("Model load: stopping"));
            application->StopLoad();
        }
        application->Quit(0);
        return;
    }
    OpenSoundOnceShown();
}

// The sound library and the device wait for the edit mode's first frame and a moment more: their
// loading took a tenth of the time to the first window, and no sound plays before it. A sound
// played sooner opens them itself.
void StartupSequence::OpenSoundOnceShown()
{
    constexpr std::chrono::milliseconds kAfterFirstFrame(250);
    if (soundOpening || !framesAtFinish || !window)
        return;
    const auto now = std::chrono::steady_clock::now();
    if (!shownAt)
    {
        if (window->GetPresentedFrameCount() > *framesAtFinish)
            shownAt = now;
        return;
    }
    if (now - *shownAt < kAfterFirstFrame)
        return;
    soundOpening = true;
    SimpleSoundMixer::Get().StartOpening();
}

void StartupSequence::OnWindowResized()
{
    if (render && window)
        render->OnResize(window->GetStyle().size, window->GetContentSize());
}

void StartupSequence::OnWindowClosed()
{
    if (startMode)
        startMode->SetAborted(true);
    if (application)
        application->Quit(0);
}

void StartupSequence::TearDown()
{
    // The reading threads use the brick library and the platform's image readers, which go
    // below; a quit before the first tick leaves the command line's read unused. Its path
    // holds folders of the storage, which goes below too.
    if (application)
        application->DropModelFileReadAhead();
    modelFile = Path();
    ImageFilePrefetch::Get().Clear();
    if (!application)
        return;
    // A quit before the first tick leaves the start-up command unrun.
    startupCommand = nullptr;
    if (heartbeat)
        heartbeat->Disconnect();
    heartbeat = nullptr;
    application->StopLoad();
    if (windowEvents)
        windowEvents->Disconnect();
    windowEvents = nullptr;
    SetGraphicsFailureHandler(nullptr);

    // OpenGL objects go while their context is current.
    const bool current = window && window->MakeRenderContextCurrent();
    if (startMode)
        startMode->Exit();
    startMode = nullptr;
    if (backgroundObserver && controls)
        backgroundObserver->Disconnect(controls->GetBackground());
    backgroundObserver = nullptr;
    // The modes leave the view to no tool before the scripts, which hold the modes, go.
    if (viewMode && viewMode->IsCurrent())
        viewMode->Exit();
    if (bgAutomaticMode && bgAutomaticMode->IsCurrent())
        bgAutomaticMode->Exit();
    if (editMode && editMode->IsCurrent())
        editMode->Exit();
    if (sceneManager)
    {
        sceneManager->SetDefaultTool(nullptr);
        sceneManager->SetCurrentTool(nullptr);
    }
    viewMode = nullptr;
    bgAutomaticMode = nullptr;
    editMode = nullptr;
    // The scripted controls go with the script state.
    interfaceScripts.Stop();
    // The upload dialog is a control: it lets go of its parts before the control manager goes.
    UploadServices::Install(nullptr);
    // The brick modes' shared control goes with the controls.
    BrickModeGlobalObject::ShutdownShared();
    view = nullptr;
    undo = nullptr;
    // The dialogs are controls: they go before the control manager.
    application->ReleaseResources();
    reorientation = nullptr;
    // A control goes with its last reference; its teardown is not for calling early.
    if (cursor)
        cursor->Deactivate();
    cursor = nullptr;
    if (controls)
        controls->Shutdown();
    controls = nullptr;
    if (sceneManager)
        sceneManager->Shutdown();
    sceneManager = nullptr;
    Thread::ReleaseKeptObjects();
    if (render)
        render->Shutdown();
    render = nullptr;
    if (current)
        window->DoneRenderContextCurrent();
    if (window)
        window->Destroy();
    window = nullptr;
    cardInfo = nullptr;
    application = nullptr;
}

} // namespace VARO
