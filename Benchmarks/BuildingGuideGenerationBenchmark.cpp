#include "Base/Platform.h"
#include "Base/SystemUpdater.h"
#include "BrickDatabase/BrickDatabase.h"
#include "BrickDatabase/Primitive.h"
#include "Connectivity/Scene.h"
#include "KIVLib/BuildingInstructions/BI.h"
#include "KIVLib/BuildingInstructions/BuildingGuideGenerator.h"
#include "KIVLib/BuildingInstructions/BuildingGuideGeneratorObserver.h"
#include "KIVLib/BuildingView/BrickConnectSceneControl.h"
#include "KIVLib/BuildingView/BrickConnectSceneManager.h"
#include "KIVLib/BuildingView/BrickConnectSceneManagerHost.h"
#include "KIVLib/Core/UndoManager.h"
#include "Connectivity/StorageScene2.h"
#include "OpenGLTestContext.h"
#include "Physics/BulletBrickPhysics.h"
#include "Render/OpenGLRender/OpenGLRender.h"
#include "Storage/Directory.h"
#include "Storage/RegisterStorageFactories.h"
#include "Storage/RootDirectory.h"
#include "Support/MemoryPreferencesScope.h"
#include "UI/ControlTestSupport.h"
#include "UI/RenderControlManager.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>

// What the user waits for after asking for a building guide: the generator turns a model of
// 1,000 bricks (ten walls of 2x4 bricks, each row shifted by half a brick) into its
// instruction on its worker thread while the main thread ticks. With the renderer the camera
// finding tests on the main thread which bricks each camera sees; without it every step keeps
// the first camera, so the engine alone is timed and the difference is the camera finding.

using namespace VARO;
using namespace VARO::Testing;

namespace {

constexpr u32 kBrick2x4 = 3001;
constexpr float kBrickHeight = 0.96f;
constexpr float kBrickLength = 3.2f;
constexpr u32 kWalls = 10;
constexpr u32 kRows = 10;
constexpr u32 kBricksPerRow = 10;
constexpr float kWallSpacing = 20.0f;
constexpr int kWindowSide = 256;

bool HasDisplay()
{
    const char* display = std::getenv("DISPLAY");
    return display != nullptr && *display != '\0';
}

RefPointer<Directory> OpenNativeFolder(const std::string& native)
{
    return RootDirectory::Get()->OpenDirectory(Platform::NativePathToPath(String(native.c_str())), false);
}

class LibraryHost : public BrickConnectSceneManagerHost
{
public:
    bool GetUseShadersInScene() const override { return false; }
    bool GetUseShadersInPalette() const override { return false; }
    bool GetUseRoundEdges() const override { return false; }
    void SwitchOffRoundEdges() override {}
    RefPointer<Directory> GetUserDataDirectory() override { return OpenNativeFolder(KIVMAKER_LIBRARY_FOLDER); }
    BaseBrickPhysics* GetBrickPhysics() override { return BulletBrickPhysics::GetInstance(); }
};

struct GLWindow
{
    std::unique_ptr<QGuiApplication> application;
    std::unique_ptr<OpenGLTestContext> context;
};

GLWindow& GetGLWindow()
{
    static GLWindow* window = [] {
        static int argc = 1;
        static char name[] = "BuildingGuideGenerationBenchmark";
        static char* argv[] = {name, nullptr};
        auto* made = new GLWindow;
        if (QGuiApplication::instance() == nullptr)
            made->application = std::make_unique<QGuiApplication>(argc, argv);
        made->context = std::make_unique<OpenGLTestContext>();
        std::atexit([] {
            GetGLWindow().context.reset();
            GetGLWindow().application.reset();
        });
        return made;
    }();
    return *window;
}

RefPointer<StorageScene2> MakeWalls(BrickDatabase& database)
{
    RefPointer<StorageScene2> tree(new StorageScene2);
    const Primitive* primitive = database.GetPrimitive(kBrick2x4);
    if (!primitive)
        return nullptr;
    for (u32 wall = 0; wall < kWalls; ++wall)
    {
        for (u32 row = 0; row < kRows; ++row)
        {
            const float shift = row % 2 == 0 ? 0.0f : kBrickLength * 0.5f;
            for (u32 i = 0; i < kBricksPerRow; ++i)
            {
                Matrix3D placement;
                placement.SetTranslation(
                    Vector3(kWallSpacing * float(wall), kBrickHeight * float(row), shift + kBrickLength * float(i)));
                RefPointer<StorageScene2::Brick> brick(new StorageScene2::Brick);
                brick->designID = kBrick2x4;
                RefPointer<StorageScene2::Part> part(new StorageScene2::Part(kBrick2x4));
                part->materials.Append(21 + row % 4);
                part->brick = brick.Get();
                for (u32 k = 0; k < primitive->GetBoneCount(); ++k)
                {
                    RefPointer<StorageScene2::Bone> bone(new StorageScene2::Bone);
                    bone->transformation = placement * primitive->GetBone(k).transformation;
                    bone->part = part.Get();
                    part->bones.Append(bone);
                }
                brick->parts.Append(part);
                tree->bricks.Append(brick);
            }
        }
    }
    return tree;
}

struct GenerationEnd : BuildingGuideGeneratorObserver
{
    void OnGenerationFinished(bool success) override
    {
        ended = true;
        generated = success;
    }
    bool ended = false;
    bool generated = false;
};

// Ticks as the modal loop of a running generation does, without its 10 ms pause.
bool RunToEnd(BuildingGuideGenerator& generator, GenerationEnd& end)
{
    end.ended = false;
    if (!generator.Generate(true))
        return false;
    while (!end.ended)
    {
        SystemUpdater::ConnectQueued();
        SystemUpdater::Get()->Update();
        generator.Update();
        std::this_thread::yield();
    }
    return end.generated;
}

void BM_GenerateBuildingGuide(benchmark::State& state)
{
    const bool withCameras = state.range(0) != 0;
    if (!HasDisplay())
    {
        state.SkipWithError("no display (run under xvfb-run)");
        return;
    }
    GLWindow& glWindow = GetGLWindow();
    QOpenGLFramebufferObject& framebuffer = glWindow.context->BindFramebuffer(kWindowSide, kWindowSide);
    MemoryPreferencesScope preferences;
    RegisterStorageFactories();
    preferences->values["userBrickDBDirName"] = String("db");
    BI::RegisterWithBuildingView();
    Platform::Get().SetSpecialDirectoryProvider(
        [](u32 id, bool) { return id == 9 ? OpenNativeFolder(KIVMAKER_LIBRARY_FOLDER) : RefPointer<Directory>(); });
    LibraryHost host;
    const RefPointer<OpenGLRender> render = new OpenGLRender(0, glWindow.context->GetProcAddress());
    if (!render->Initialize())
    {
        state.SkipWithError("the renderer does not start");
        return;
    }
    render->SetWindowFramebufferSource([&framebuffer] { return framebuffer.handle(); });
    const Vector2 side(static_cast<float>(kWindowSide), static_cast<float>(kWindowSide));
    render->OnResize(side, side);
    const RefPointer<FakeWindow> window = Make<FakeWindow>();
    window->contentSize = side;
    // The generator finds its renderer through the view's control manager.
    RefPointer<ControlManager> controls = withCameras
                                              ? RefPointer<ControlManager>(new RenderControlManager(window.Get(), render.Get()))
                                              : RefPointer<ControlManager>(new ControlManager(window.Get()));
    RefPointer<BrickConnectSceneManager> scenes = Make<BrickConnectSceneManager>(&host);
    const RefPointer<UndoManager> undo = Make<UndoManager>();
    if (!controls->Initialize())
    {
        state.SkipWithError("the control manager does not start");
        return;
    }
    if (!scenes->InitializeWithRender(render.Get()))
    {
        state.SkipWithError("the shipped library does not load");
        return;
    }
    RefPointer<BrickConnectSceneControl> view =
        new BrickConnectSceneControl(controls.Get(), scenes.Get(), undo.Get(), nullptr);
    const RefPointer<StorageScene2> tree = MakeWalls(*scenes->GetBrickDatabase());
    if (!view->Initialize(nullptr) || !tree || !view->StartModelLoad(tree.Get()))
    {
        state.SkipWithError("the model does not load");
        return;
    }
    view->SetRectangle(Vector2(), side, false);
    while (view->IsLoading())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    view->OnLoadFinished();
    const RefPointer<BuildingGuideGenerator> generator = Make<BuildingGuideGenerator>(view.Get());
    const RefPointer<GenerationEnd> end = Make<GenerationEnd>();
    end->Connect(generator.Get());
    bool generated = true;
    for (auto _ : state)
        generated = RunToEnd(*generator, *end) && generated;
    if (!generated)
        state.SkipWithError("no guide was generated");
    state.counters["bricks"] = static_cast<double>(view->GetScene()->GetBricks().GetSize());
    end->Disconnect();
    BuildingInstructionHolder::SetMaker(nullptr);
}

} // namespace

BENCHMARK(BM_GenerateBuildingGuide)->ArgName("cameras")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);
