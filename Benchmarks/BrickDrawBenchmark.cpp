// Drawing 2,000 placed bricks of the shipped library at 1280 x 800 into a
// framebuffer object, merged per material as the building view merges them
// (one vertex buffer and one shaded mesh per material, the shipped
// "ShinyPlastic.sh" shader, opaque bricks with back faces culled), on whatever
// OpenGL the display offers (llvmpipe under xvfb-run). BrickDrawFrame reports
// frames per second ("fps"); the goal is 30 or more. BrickBatchRebuild is the
// rebuild of the merged buffers after the model changed. Both skip themselves
// without a display.

#include "BrickDrawSupport.h"
#include "OpenGLTestContext.h"
#include "Render/OpenGLRender/Camera.h"
#include "Render/OpenGLRender/OpenGLRender.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

using namespace VARO;
using namespace VARO::Testing;

namespace {

constexpr u32 kBricks = 2000;
constexpr u32 kColumns = 50;
constexpr float kSpacing = 4.0f;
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

// Everything one drawing needs, made once for the process.
struct BrickScene
{
    std::unique_ptr<QGuiApplication> application;
    std::unique_ptr<OpenGLTestContext> context;
    RefPointer<OpenGLRender> render;
    std::unique_ptr<PlacedBricks> placed;
    std::unique_ptr<BrickBatches> batches;
    RefPointer<Camera> camera;
    void (*finish)() = nullptr;
    std::string error;

    BrickScene()
    {
        if (!HasDisplay())
        {
            error = "no display (run under xvfb-run)";
            return;
        }
        static int argc = 1;
        static char name[] = "BrickDrawBenchmark";
        static char* argv[] = {name, nullptr};
        if (QGuiApplication::instance() == nullptr)
            application = std::make_unique<QGuiApplication>(argc, argv);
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
        PlaceBricks(library);
        if (!batches->Build(*placed))
        {
            error = "the merged buffers could not be made";
            return;
        }
        const float rows = static_cast<float>(kBricks / kColumns);
        const Vector3 center(kColumns * kSpacing * 0.5f, 0.0f, rows * kSpacing * 0.5f);
        camera = new Camera(0.9f, 1500.0f, 80.0f, 1400.0f, Camera::kUprightOrbit);
        camera->SetView(center + Vector3(0.0f, 280.0f, 340.0f), center, Vector3(0.0f, 1.0f, 0.0f));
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
            render->FinalRelease();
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

BrickScene& GetScene()
{
    static BrickScene scene;
    return scene;
}

void BrickDrawFrame(benchmark::State& state)
{
    BrickScene& scene = GetScene();
    if (!scene.error.empty())
    {
        state.SkipWithError(scene.error.c_str());
        return;
    }
    scene.DrawFrame();
    for (auto _ : state)
        scene.DrawFrame();
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["vertices"] = scene.batches->GetVertexCount();
    state.counters["triangles"] = scene.batches->GetTriangleCount();
    state.counters["batches"] = static_cast<double>(scene.batches->GetBatchCount());
}

void BrickBatchRebuild(benchmark::State& state)
{
    BrickScene& scene = GetScene();
    if (!scene.error.empty())
    {
        state.SkipWithError(scene.error.c_str());
        return;
    }
    for (auto _ : state)
    {
        if (!scene.batches->Build(*scene.placed))
        {
            state.SkipWithError("the merged buffers could not be made");
            return;
        }
    }
    state.counters["vertices"] = scene.batches->GetVertexCount();
}

} // namespace

BENCHMARK(BrickDrawFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK(BrickBatchRebuild)->Unit(benchmark::kMillisecond)->UseRealTime();
