// Drawing placed bricks of the shipped library at 1280 x 800 into a framebuffer
// object, merged per material as the building view merges them (one vertex buffer
// and one shaded mesh per material, the shipped "ShinyPlastic.sh" shader, opaque
// bricks with back faces culled, covered studs and undersides left out), on
// whatever OpenGL the display offers (llvmpipe under xvfb-run). Models: 2,000
// loose bricks; running-bond walls of 2,000 and 10,000 2x4 bricks; 2,000 plates
// in towers. OffscreenBrickDrawFrame reports frames per second drawn off-screen
// ("fps", the renderer's ceiling for the live window, whose own rate is
// LiveViewBenchmark's) and the triangles drawn per frame; its CPU time is the main
// thread's time per frame. BrickBatchRebuild is the rebuild of the
// merged buffers after the model changed. Both skip themselves without a display.

#include "BrickDrawSupport.h"
#include "OpenGLTestContext.h"
#include "Render/OpenGLRender/Camera.h"
#include "Render/OpenGLRender/OpenGLRender.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <string>

using namespace VARO;
using namespace VARO::Testing;

namespace {

constexpr u32 kBricks = 2000;
constexpr u32 kColumns = 50;
constexpr float kSpacing = 4.0f;
constexpr float kPitch = 0.8f;
constexpr float kBrickHeight = 0.96f;
constexpr float kPlateHeight = 0.32f;

enum class Model
{
    LooseBricks,
    Wall2000,
    Wall10000,
    PlateTowers,
};
constexpr int kWidth = 1280;
constexpr int kHeight = 800;

// Common designs of the library (bricks, plates, tiles, slopes, a beam) in common colours.
constexpr u32 kDesigns[] = {3001, 3003, 3004, 3010, 3009, 3020, 3022, 3023, 3024, 3039, 3040, 3068, 32316};
constexpr u32 kMaterials[] = {21, 23, 24, 1, 26, 28, 102, 119, 106, 41};

bool HasDisplay()
{
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    return std::getenv("DISPLAY") != nullptr || std::getenv("WAYLAND_DISPLAY") != nullptr ||
           (platform != nullptr && std::string(platform) != "");
}

// One application for every model, made before the first and gone after the last.
std::unique_ptr<QGuiApplication>& Application()
{
    static std::unique_ptr<QGuiApplication> application;
    return application;
}

void StartApplication()
{
    static int argc = 1;
    static char name[] = "BrickDrawBenchmark";
    static char* argv[] = {name, nullptr};
    if (QGuiApplication::instance() == nullptr)
        Application() = std::make_unique<QGuiApplication>(argc, argv);
}

// Everything one drawing of a model needs, made once for the process.
struct BrickScene
{
    std::unique_ptr<OpenGLTestContext> context;
    RefPointer<OpenGLRender> render;
    std::unique_ptr<PlacedBricks> placed;
    std::unique_ptr<BrickBatches> batches;
    RefPointer<Camera> camera;
    // How the merged buffers were built last.
    bool builtCulled = true;
    void (*finish)() = nullptr;
    std::string error;

    explicit BrickScene(Model model)
    {
        if (!HasDisplay())
        {
            error = "no display (run under xvfb-run)";
            return;
        }
        StartApplication();
        context = std::make_unique<OpenGLTestContext>();
        if (!context->IsCurrent())
        {
            error = "no OpenGL context";
            return;
        }
        BrickDatabase* library = GetShippedLibrary();
        if (library == nullptr)
        {
            error = std::string("no db.zok in ") + KIVMAKER_ASSETS_FOLDER;
            return;
        }
        render = new OpenGLRender(0, context->GetProcAddress());
        if (!render->Initialize())
        {
            error = "the renderer does not start";
            return;
        }
        batches = std::make_unique<BrickBatches>(render.Get(), library);
        if (!batches->SetShader("ShinyPlastic.sh"))
        {
            error = "no shipped ShinyPlastic.sh";
            return;
        }
        placed = std::make_unique<PlacedBricks>(library);
        Vector3 center;
        Vector3 eyeOffset;
        switch (model)
        {
        case Model::LooseBricks: {
            PlaceBricks(library);
            const float rows = static_cast<float>(kBricks / kColumns);
            center = Vector3(kColumns * kSpacing * 0.5f, 0.0f, rows * kSpacing * 0.5f);
            eyeOffset = Vector3(0.0f, 280.0f, 340.0f);
            break;
        }
        case Model::Wall2000:
            PlaceWall(40, 50);
            center = Vector3(0.0f, 25.0f * kBrickHeight, 40.0f * 2.0f * kPitch);
            eyeOffset = Vector3(120.0f, 30.0f, 40.0f);
            break;
        case Model::Wall10000:
            PlaceWall(100, 100);
            center = Vector3(0.0f, 50.0f * kBrickHeight, 100.0f * 2.0f * kPitch);
            eyeOffset = Vector3(280.0f, 70.0f, 90.0f);
            break;
        case Model::PlateTowers:
            PlacePlateTowers(20, 100);
            center = Vector3(10.0f * kPitch * 3.0f, 50.0f * kPlateHeight, 10.0f * kPitch * 3.0f);
            eyeOffset = Vector3(40.0f, 30.0f, 50.0f);
            break;
        }
        if (!error.empty())
            return;
        if (!batches->Build(*placed))
        {
            error = "the merged buffers could not be made";
            return;
        }
        camera = new Camera(0.9f, 1500.0f, 1.0f, 1400.0f, Camera::kUprightOrbit);
        camera->SetView(center + eyeOffset, center, Vector3(0.0f, 1.0f, 0.0f));
        camera->UpdateProjection(static_cast<float>(kWidth), static_cast<float>(kHeight));
        finish = reinterpret_cast<void (*)()>(context->GetProcAddress()("glFinish"));
        if (finish == nullptr)
        {
            error = "no glFinish";
            return;
        }
        context->BindFramebuffer(kWidth, kHeight);
    }

    ~BrickScene()
    {
        batches.reset();
        placed.reset();
        if (render)
            render->Shutdown();
        render = nullptr;
    }

    void PlaceBricks(BrickDatabase* library)
    {
        u32 made = 0;
        for (u32 slot = 0; made < kBricks && slot < 2 * kBricks; ++slot)
        {
            const u32 design = kDesigns[slot % std::size(kDesigns)];
            const u32 material = kMaterials[(slot / 3) % std::size(kMaterials)];
            Matrix3D placement;
            placement.SetRotationY(slot % 2 == 0 ? 0.0f : 1.5707964f);
            placement.SetTranslation(Vector3(static_cast<float>(made % kColumns) * kSpacing, 0.0f,
                                             static_cast<float>(made / kColumns) * kSpacing));
            if (library->GetPrimitive(design) == nullptr || !batches->Import(design))
                continue;
            if (placed->Place(design, material, placement) != nullptr)
                ++made;
        }
    }

    // A running-bond wall of 2x4 bricks along z, each connected to the course below.
    void PlaceWall(u32 perCourse, u32 courses)
    {
        const u32 colours[] = {21, 23, 24, 1};
        if (!batches->Import(3001))
        {
            error = "no 2x4 brick";
            return;
        }
        for (u32 course = 0; course < courses; ++course)
        {
            const float offset = course % 2 ? 2.0f * kPitch : 0.0f;
            for (u32 k = 0; k < perCourse; ++k)
            {
                Matrix3D placement;
                placement.SetTranslation(Vector3(0.0f, course * kBrickHeight, offset + 4.0f * kPitch * k));
                if (placed->PlaceConnected(3001, colours[(course + k) % 4], placement) == nullptr)
                {
                    error = "a wall brick does not fit";
                    return;
                }
            }
        }
    }

    // Towers of 2x4 plates on a square grid, each plate on the one below.
    void PlacePlateTowers(u32 towers, u32 height)
    {
        const u32 colours[] = {21, 23, 24, 1, 26};
        if (!batches->Import(3020))
        {
            error = "no 2x4 plate";
            return;
        }
        const u32 side = 5;
        for (u32 tower = 0; tower < towers; ++tower)
            for (u32 level = 0; level < height; ++level)
            {
                Matrix3D placement;
                placement.SetTranslation(Vector3(static_cast<float>(tower % side) * 6.0f * kPitch,
                                                 level * kPlateHeight,
                                                 static_cast<float>(tower / side) * 8.0f * kPitch));
                if (placed->PlaceConnected(3020, colours[(tower + level) % 5], placement) == nullptr)
                {
                    error = "a plate does not fit";
                    return;
                }
            }
    }

    void DrawFrame()
    {
        const Vector2 size(static_cast<float>(kWidth), static_cast<float>(kHeight));
        render->OnResize(size, size);
        render->BeginFrame();
        render->SetViewport(Rect(0.0f, 0.0f, size.x, size.y));
        render->SetProjectionMatrix(camera->GetProjectionMatrix());
        render->SetViewMatrix(camera->GetViewMatrix());
        render->SetClearColor(Color(0.8f, 0.85f, 0.9f, 1.0f));
        render->Clear(Render::kClearColor | Render::kClearDepth);
        batches->Draw(render.Get());
        render->EndFrame();
        // llvmpipe draws on its own threads: the frame counts once it is finished.
        finish();
    }
};

std::map<Model, std::unique_ptr<BrickScene>>& Scenes()
{
    static std::map<Model, std::unique_ptr<BrickScene>> scenes;
    return scenes;
}

void DestroyScenes()
{
    Scenes().clear();
    Application().reset();
}

BrickScene& GetScene(Model model)
{
    // Made before the scenes, so that it goes after them.
    if (HasDisplay())
        StartApplication();
    std::unique_ptr<BrickScene>& scene = Scenes()[model];
    if (!scene)
    {
        scene = std::make_unique<BrickScene>(model);
        // The scenes and the application go at exit before everything their making
        // started (the library, the scene's samplers, Qt's own statics), which statics of
        // their own would outlive.
        std::atexit(DestroyScenes);
    }
    return *scene;
}

// Rebuilds the merged buffers when the model was built the other way: covered patches
// left out (as the building view draws) or every patch drawn (as before patch culling).
bool BuildAs(BrickScene& scene, bool culled)
{
    if (scene.builtCulled == culled)
        return true;
    const u32 flags = BrickBatches::kViewPatches | (culled ? 0u : GeometryAccum::kSkipTests);
    scene.builtCulled = culled;
    return scene.batches->Build(*scene.placed, flags);
}

void OffscreenBrickDrawFrame(benchmark::State& state, Model model, bool culled)
{
    BrickScene& scene = GetScene(model);
    if (!scene.error.empty() || !BuildAs(scene, culled))
    {
        state.SkipWithError(scene.error.empty() ? "the merged buffers could not be made"
                                                : scene.error.c_str());
        return;
    }
    scene.DrawFrame();
    for (auto _ : state)
        scene.DrawFrame();
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["vertices"] = scene.batches->GetVertexCount();
    state.counters["triangles"] = scene.batches->GetTriangleCount();
    state.counters["batches"] = static_cast<double>(scene.batches->GetBatchCount());
}

void BrickBatchRebuild(benchmark::State& state, Model model, bool culled)
{
    BrickScene& scene = GetScene(model);
    if (!scene.error.empty())
    {
        state.SkipWithError(scene.error.c_str());
        return;
    }
    const u32 flags = BrickBatches::kViewPatches | (culled ? 0u : GeometryAccum::kSkipTests);
    scene.builtCulled = culled;
    for (auto _ : state)
    {
        if (!scene.batches->Build(*scene.placed, flags))
        {
            state.SkipWithError("the merged buffers could not be made");
            return;
        }
    }
    state.counters["vertices"] = scene.batches->GetVertexCount();
    state.counters["triangles"] = scene.batches->GetTriangleCount();
}

} // namespace

// "Whole" draws every patch, as the building view did before covered patches were left out.
BENCHMARK_CAPTURE(OffscreenBrickDrawFrame, LooseBricks2000, Model::LooseBricks, true)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(3.0);
BENCHMARK_CAPTURE(OffscreenBrickDrawFrame, Wall2000, Model::Wall2000, true)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(3.0);
BENCHMARK_CAPTURE(OffscreenBrickDrawFrame, Wall2000Whole, Model::Wall2000, false)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(3.0);
BENCHMARK_CAPTURE(OffscreenBrickDrawFrame, Wall10000, Model::Wall10000, true)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(3.0);
BENCHMARK_CAPTURE(OffscreenBrickDrawFrame, Wall10000Whole, Model::Wall10000, false)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(3.0);
BENCHMARK_CAPTURE(OffscreenBrickDrawFrame, PlateTowers2000, Model::PlateTowers, true)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(3.0);
BENCHMARK_CAPTURE(OffscreenBrickDrawFrame, PlateTowers2000Whole, Model::PlateTowers, false)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(3.0);
BENCHMARK_CAPTURE(BrickBatchRebuild, LooseBricks2000, Model::LooseBricks, true)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BrickBatchRebuild, Wall10000, Model::Wall10000, true)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BrickBatchRebuild, Wall10000Whole, Model::Wall10000, false)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
