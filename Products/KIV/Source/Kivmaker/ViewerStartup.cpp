#include "Kivmaker/ViewerStartup.h"

#include "Base/AString.h"
#include "Base/Geometry/Rect.h"
#include "Base/MainUpdater.h"
#include "Base/Platform.h"
#include "Base/TextEncoding.h"
#include "Base/TraceHook.h"
#include "Base/UpdateObserver.h"
#include "BrickDatabase/BrickGeometry.h"
#include "Connectivity/StorageScene2.h"
#include "KIVLib/Application/BrickConnectSceneControl.h"
#include "KIVLib/Application/BrickConnectSceneManager.h"
#include "KIVLib/Application/DefaultPreferences.h"
#include "KIVLib/Application/KIVApplication.h"
#include "KIVLib/Application/KIVCursor.h"
#include "KIVLib/Application/KIVUtilities.h"
#include "KIVLib/Application/MainWindow.h"
#include "KIVLib/Application/PreferencesStore.h"
#include "KIVLib/Commands/UndoManager.h"
#include "KIVLib/Palettes/BrickPalette.h"
#include "ModelIO/ModelLoaderAbstract.h"
#include "ModelIO/ModelLoaderError.h"
#include "ModelIO/SnapshotDumpWriter.h"
#include "Physics/BulletBrickPhysics.h"
#include "Platform/Qt/KIVWindow.h"
#include "Platform/Qt/SpecialDirectories.h"
#include "Platform/Qt/WindowObserver.h"
#include "Render/OpenGLRender/CompatibilityModeLevel.h"
#include "Render/OpenGLRender/OpenGLCrashGuard.h"
#include "Render/OpenGLRender/OpenGLRender.h"
#include "Storage/Directory.h"
#include "Storage/Path.h"
#include "Storage/RegisterStorageFactories.h"
#include "Storage/RootDirectory.h"
#include "UI/RenderControlManager.h"

#include <dlfcn.h>
#include <link.h>

#include <atomic>
#include <cctype>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

namespace VARO {

namespace {

constexpr u32 kApplicationFolder = 0;
constexpr const char* kModelInsideQBZ = "IMAGE100.QBZML";

// Set from the signal handler; the start-up checks it between its steps, and the heartbeat
// tick quits as the window's close does.
std::atomic<bool> terminationRequested{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

void RequestTermination(int)
{
    terminationRequested.store(true);
}

bool IsTerminationRequested()
{
    return terminationRequested.load();
}

void ClearTerminationRequest()
{
    terminationRequested.store(false);
}

// The load's progress, for developers and for tests that stop a load in a given phase.
void TraceLoadPhase(const char* phase)
{
    Trace(String(phase));
}

void InstallTerminationHandlers()
{
    struct sigaction action = {};
    action.sa_handler = &RequestTermination;
    sigemptyset(&action.sa_mask);
    // Blocking reads and waits carry on after the handler.
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

std::string ToNative(const String& text)
{
    const AString utf8 = text.ToUTF8();
    return std::string(utf8.GetData(), utf8.GetLength());
}

String FromNative(const std::string& text)
{
    return DecodeString(TextEncoding::UTF8, text.data(), static_cast<u32>(text.size()));
}

void Report(const std::string& message)
{
    std::fprintf(stderr, "Kivmaker: %s\n", message.c_str());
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

bool EndsWithNoCase(const std::string& text, const std::string& ending)
{
    if (text.size() < ending.size())
        return false;
    for (std::size_t i = 0; i < ending.size(); ++i)
    {
        const char a = text[text.size() - ending.size() + i];
        if (std::tolower(static_cast<unsigned char>(a)) !=
            std::tolower(static_cast<unsigned char>(ending[i])))
            return false;
    }
    return true;
}

// The system's OpenGL driver stays loaded until the process ends, so that a leak checker
// can still name (and leave out) what the driver keeps until then.
void PinLoadedOpenGLDrivers()
{
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void*) {
            const char* name = info->dlpi_name;
            if (name != nullptr && (std::strstr(name, "_dri.so") || std::strstr(name, "libgallium") ||
                                    std::strstr(name, "libGLX_mesa") || std::strstr(name, "libLLVM")))
                dlopen(name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
}

class WindowEvents : public WindowObserver
{
public:
    explicit WindowEvents(ViewerStartup& owner) : startup(owner) {}

    void OnResize(const Vector2&, const Vector2&) override { startup.OnWindowResized(); }
    void OnClose() override { startup.OnWindowClosed(); }

private:
    ViewerStartup& startup;
};

class Heartbeat : public UpdateObserver
{
public:
    explicit Heartbeat(ViewerStartup& owner) : startup(owner) {}

    void Update() override { startup.Tick(); }

private:
    ViewerStartup& startup;
};

} // namespace

void ViewerStartup::HandleTerminationRequests()
{
    InstallTerminationHandlers();
}

int ViewerStartup::Main(const BasicArray<String>& arguments)
{
    ViewerStartup startup(arguments);
    return startup.Run();
}

ViewerStartup::ViewerStartup(const BasicArray<String>& arguments) : commandLine(arguments) {}

ViewerStartup::~ViewerStartup()
{
    TearDown();
}

void ViewerStartup::LoadPreferences(const String& applicationName, const BasicArray<String>& arguments)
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

// The text tables come with the application's start-up proper; nothing is shown in words yet.
void ViewerStartup::SetLanguage(const String&) {}

RefPointer<Directory> ViewerStartup::GetUserDataDirectory()
{
    // The brick library tool writes the shipped library as a database folder into the
    // build; its place is known relative to the application's folder.
    const std::filesystem::path applicationFolder =
        ToNative(SpecialDirectories::GetNativePath(kApplicationFolder, true));
    std::error_code error;
    const std::filesystem::path library =
        std::filesystem::weakly_canonical(applicationFolder / KIVMAKER_SHIPPED_LIBRARY, error);
    if (error)
        return nullptr;
    return RootDirectory::Get()->OpenDirectory(
        Platform::NativePathToPath(FromNative(library.parent_path().string())), false);
}

bool ViewerStartup::GetUseShadersInScene() const
{
    return application && application->GetUseShadersInScene();
}

bool ViewerStartup::GetUseShadersInPalette() const
{
    return application && application->GetUseShadersInPalette();
}

BaseBrickPhysics* ViewerStartup::GetBrickPhysics()
{
    return BulletBrickPhysics::GetInstance();
}

void ViewerStartup::Fail(const char* what)
{
    Report(std::string("cannot start: ") + what);
}

int ViewerStartup::Run()
{
    RegisterStorageFactories();
    application = Make<KIVApplication>(String(kApplicationName), commandLine, this);
    application->SetVersionText(String(KIVMAKER_VERSION));
    const struct
    {
        bool (ViewerStartup::*start)();
        const char* failure;
    } steps[] = {
        {&ViewerStartup::OpenWindow,
         "no window with an OpenGL view, the renderer does not run on its context, or the image "
         "descriptions cannot be read"},
        {&ViewerStartup::SetUpApplication, "the application's fonts, dialogs or pictures cannot be made, or "
                                           "its user data folder cannot be had"},
        {&ViewerStartup::StartCursor, "the application cursor cannot be made"},
        {&ViewerStartup::StartSceneManager, "the shaders or the shipped brick library cannot be read"},
        {&ViewerStartup::StartView, "the building view cannot be made"},
        {&ViewerStartup::StartInterface,
         "the interface scripts cannot be loaded or cannot create the interface"},
    };
    for (const auto& step : steps)
    {
        // A request to quit during the start-up ends it before the next step.
        if (IsTerminationRequested())
            return QuitDuringStartUp();
        if (!(this->*step.start)())
        {
            Fail(step.failure);
            return kStartFailed;
        }
    }
    if (remainingArguments.GetSize() > 1 && !IsTerminationRequested())
        LoadModel(remainingArguments[1]);
    if (IsTerminationRequested())
        return QuitDuringStartUp();

    heartbeat = new Heartbeat(*this);
    heartbeat->Connect(MainUpdater::Get().Get());
    // However the run loop was asked to end, a run that got this far ends normally.
    application->Run();
    TearDown();
    return 0;
}

int ViewerStartup::QuitDuringStartUp()
{
    TraceLoadPhase("Quit during start-up");
    TearDown();
    return 0;
}

bool ViewerStartup::OpenWindow()
{
    // A run that died inside the graphics driver makes this one start on the simplest path.
    HandleGraphicsCrashMarker(GetGraphicsCrashMarkerPath());
    if (!CreateMainWindow(window, render, controls))
        return false;
    PinLoadedOpenGLDrivers();
    windowEvents = new WindowEvents(*this);
    windowEvents->Connect(window.Get());
    SetGraphicsFailureHandler([](const char*, u32) { HandleGraphicsFailure(); });
    return true;
}

bool ViewerStartup::SetUpApplication()
{
    if (!application->Setup(window.Get(), controls.Get(), nullptr))
        return false;
    roundEdges = application->GetUseRoundEdges();
    return true;
}

bool ViewerStartup::StartCursor()
{
    cursor = new KIVCursor(controls.Get());
    if (!cursor->OnCreate() || !cursor->ActivateCursor())
        return false;
    controls->SelectCursor(cursor.Get());
    controls->SetCursorVisible(true);
    return true;
}

bool ViewerStartup::StartSceneManager()
{
    sceneManager = new BrickConnectSceneManager(this);
    if (!sceneManager->Initialize(controls.Get()))
        return false;
    // Chosen once, before any brick geometry is read: the scene manager may have found
    // its round-edge shaders wanting.
    BrickGeometry::SetLoadRoundEdges(GetUseRoundEdges());
    application->SetBrickDatabase(sceneManager->GetBrickDatabase());
    InstallSnapshotDumpWriter();
    return true;
}

bool ViewerStartup::StartView()
{
    palette = new BrickPalette(KIVBrand);
    undo = new UndoManager();
    view = new BrickConnectSceneControl(controls.Get(), sceneManager.Get(), undo.Get(), palette.Get());
    const Rect whole(window->GetContentSize());
    const u32 style = Control::StyleVisible | Control::StyleEnabled | Control::StyleActive;
    if (!view->Create(controls->GetBackground(), nullptr, style, whole, 0, true))
        return false;
    view->SetMarginAnchors(0.0f, 0.0f, 0.0f, 0.0f, nullptr);
    // The application follows the view's model for its documents.
    application->BrickConnectSceneControlObserver::Connect(view.Get());
    if (!view->Initialize(nullptr))
        return false;
    controls->SetFocus(view.Get());
    return true;
}

bool ViewerStartup::StartInterface()
{
    return interfaceScripts.Start(controls.Get(), application->GetClickSound());
}

RefPointer<StorageScene2> ViewerStartup::ReadModel(const String& nativePath)
{
    const std::string native = ToNative(nativePath);
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(native, error);
    if (error || !std::filesystem::is_regular_file(absolute, error))
    {
        Report("cannot open the model \"" + native + "\": no such file");
        return nullptr;
    }
    Path path;
    path.Append(Platform::NativePathToPath(FromNative(absolute.string())));
    // A QBZ file is a zip archive; the model is one of its members.
    if (EndsWithNoCase(native, ".qbz"))
        path.Append(String(kModelInsideQBZ));

    RefPointer<StorageScene2> model(new StorageScene2());
    RefPointer<ModelLoaderAbstract> loader(new ModelLoaderAbstract(sceneManager->GetBrickDatabase()));
    if (loader->Load(path, *model, 0))
        return model;
    std::string reasons;
    for (const RefPointer<ModelLoader::Error>& record : loader->GetErrors())
    {
        String text;
        record->AppendDescription(text);
        reasons += "\n  " + ToNative(text);
    }
    Report("cannot read the model \"" + native + "\"" + (reasons.empty() ? std::string(".") : ":" + reasons));
    return nullptr;
}

bool ViewerStartup::FillPaletteFromModel(const StorageScene2& model)
{
    BrickDatabase* database = sceneManager->GetBrickDatabase();
    KIVUtilities* utilities = KIVUtilities::Get();
    if (!database || !utilities)
        return true;
    RefPointer<BrickPalette::Bag> bag(new BrickPalette::Bag());
    bag->brand = KIVBrand;
    for (const RefPointer<StorageScene2::Brick>& stored : model.bricks)
    {
        if (IsTerminationRequested())
            return false;
        if (RefPointer<BrickPalette::Brick> paletteBrick = utilities->CreatePaletteBrick(*stored, database))
            bag->AddBrick(*paletteBrick, 1, *database);
    }
    if (!bag->IsEmpty())
        palette->AddBag(*bag);
    return true;
}

void ViewerStartup::LoadModel(const String& nativePath)
{
    TraceLoadPhase("Model load: reading");
    RefPointer<StorageScene2> model = ReadModel(nativePath);
    if (!model || IsTerminationRequested())
        return;
    TraceLoadPhase("Model load: matching the bricks");
    if (!FillPaletteFromModel(*model))
        return;
    TraceLoadPhase("Model load: building the scene");
    view->OnLoadStarted(model.Get());
    loadRunning = true;
}

void ViewerStartup::FinishLoad()
{
    loadRunning = false;
    // The loaded bricks get their vertex buffers now, outside any paint.
    window->MakeRenderContextCurrent();
    view->OnLoadFinished();
    // Only a stopped load fails; the view then holds nothing.
    const bool loaded = view->HasLoadedModel();
    TraceLoadPhase(loaded ? "Model load: done" : "Model load: stopped, the scene is empty");
    const u32 missing = view->GetMissingBrickCount();
    const u32 unplaceable = view->GetUnplaceableBrickCount();
    if (loaded && (missing != 0 || unplaceable != 0))
        Report(std::to_string(missing) + " bricks of the model are not in the brick library and " +
               std::to_string(unplaceable) + " could not be placed.");
    view->RequestRedraw(true);
}

void ViewerStartup::Tick()
{
    if (IsTerminationRequested())
    {
        ClearTerminationRequest();
        // A load stops at once rather than being waited for.
        if (loadRunning)
        {
            TraceLoadPhase("Model load: stopping");
            view->AbortLoad();
        }
        application->Quit(0);
        return;
    }
    if (loadRunning && !view->IsLoading())
        FinishLoad();
    else if (loadRunning)
        TraceScenePhase(view->GetLoadState());
}

void ViewerStartup::TraceScenePhase(u32 progress)
{
    // The load reports 0 to 25 while it makes the bricks, then the batch insertion's phases.
    const char* phase = progress < 25   ? "Model load: making the bricks"
                        : progress < 50 ? "Model load: testing for collisions"
                        : progress < 75 ? "Model load: connecting the bricks"
                                        : "Model load: building the physics";
    if (phase != lastScenePhase)
        TraceLoadPhase(phase);
    lastScenePhase = phase;
}

void ViewerStartup::OnWindowResized()
{
    if (render && window)
        render->OnResize(window->GetStyle().size, window->GetContentSize());
}

void ViewerStartup::OnWindowClosed()
{
    if (application)
        application->Quit(0);
}

void ViewerStartup::TearDown()
{
    if (!application)
        return;
    if (heartbeat)
        heartbeat->Disconnect();
    heartbeat = nullptr;
    if (view && loadRunning)
    {
        view->AbortLoad();
        // OnLoadFinished waits for the thread, which stops at its next check.
        FinishLoad();
    }
    if (windowEvents)
        windowEvents->Disconnect();
    windowEvents = nullptr;
    SetGraphicsFailureHandler(nullptr);

    // OpenGL objects go while their context is current.
    const bool current = window && window->MakeRenderContextCurrent();
    // The scripted controls go with the script state.
    interfaceScripts.Stop();
    view = nullptr;
    // The dialogs are controls: they go before the control manager.
    application->ReleaseResources();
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
    palette = nullptr;
    undo = nullptr;
    if (render)
        render->Shutdown();
    render = nullptr;
    if (current)
        window->DoneRenderContextCurrent();
    if (window)
        window->Destroy();
    window = nullptr;
    application = nullptr;
}

} // namespace VARO
