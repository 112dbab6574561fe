#include "Base/Geometry/BoundingBox.h"
#include "BrickDrawSupport.h"
#include "ModelIO/ModelLoaderHandler.h"
#include "ModelIO/ModelLoaderProgressBarThread.h"
#include "ModelIO/ModelLoaderQBZML5.h"
#include "ModelIO/ModelSaverQBZML5.h"
#include "OpenGLTestContext.h"
#include "Physics/BulletBrickPhysics.h"
#include "Physics/Kit/KitMessages.h"
#include "Render/OpenGLRender/Camera.h"
#include "Render/OpenGLRender/OpenGLRender.h"
#include "Storage/Path.h"

#include "BenchmarkModelMaker.h"
#include "SceneLoadHandler.h"
#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <thread>

// Time to picture: from opening a model file to the first frame with the whole model
// drawn, as the application opens a model: the file read, every brick placed in a scene
// on the real physics with its connection and collision tests on the loading thread, the
// merged buffers built and one frame drawn at 1280 × 800. The models are made here and
// written to a temporary folder first. The processor time is of all the process's threads.
// Peak memory is the process's (getrusage): for one model's figure, run each model in a
// process of its own, e.g. --benchmark_filter='TimeToPicture/Beams/10000'. The whole
// program's start, picture and peak memory are ProgramStartBenchmark's.

using namespace VARO;
using namespace VARO::Testing;
using namespace VARO::Testing::BenchmarkModels;

namespace {

constexpr int Width = 1280;
constexpr int Height = 800;

// A folder of this run's model files, removed at exit.
struct ModelFolder
{
    ModelFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "kivmaker-picture-XXXXXX").string();
        if (mkdtemp(pattern.data()))
            native = pattern;
    }
    ~ModelFolder()
    {
        std::error_code ignored;
        if (!native.empty())
            std::filesystem::remove_all(native, ignored);
    }
    std::string native;
};

Path ModelFile(BrickDatabase* library, Model model, u32 bricks)
{
    static ModelFolder folder;
    Path path;
    RefPointer<Directory> directory =
        RootDirectory::Get()->OpenDirectory(Platform::NativePathToPath(String(folder.native.c_str())), false);
    if (folder.native.empty() || !directory)
        return path;
    path.SetFromElement(directory.Get());
    path.Append(
        String(("model-" + std::to_string(static_cast<int>(model)) + "-" + std::to_string(bricks) + ".qbzml")
                   .c_str()));
    if (!path.FileExists())
    {
        RefPointer<StorageScene2> tree = ModelMaker(library, bricks).Make(model);
        RefPointer<ModelSaverQBZML5> saver(new ModelSaverQBZML5);
        if (!saver->Save(path, *tree))
            return Path();
    }
    return path;
}

bool HasDisplay()
{
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    return std::getenv("DISPLAY") != nullptr || std::getenv("WAYLAND_DISPLAY") != nullptr ||
           (platform != nullptr && std::string(platform) != "");
}

// The application and the context, made once and gone at exit before the statics their
// making started.
struct Window
{
    std::unique_ptr<QGuiApplication> application;
    std::unique_ptr<OpenGLTestContext> context;
};

Window& GetWindow()
{
    static Window* window = [] {
        static int argc = 1;
        static char name[] = "TimeToPictureBenchmark";
        static char* argv[] = {name, nullptr};
        auto* made = new Window;
        if (QGuiApplication::instance() == nullptr)
            made->application = std::make_unique<QGuiApplication>(argc, argv);
        made->context = std::make_unique<OpenGLTestContext>();
        std::atexit([] {
            GetWindow().context.reset();
            GetWindow().application.reset();
        });
        return made;
    }();
    return *window;
}

// The process's processor time so far, of all its threads (the loader's, llvmpipe's).
double ProcessCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& time) {
        return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double PeakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// Everything of one opening; gone before the next one starts.
struct Opening
{
    InterfacePointer<BaseBrickPhysics> physics =
        InterfacePointer<BaseBrickPhysics>::Adopt(BulletBrickPhysics::GetInstance());
    RefPointer<BrickConnect> creator;
    RefPointer<Scene> scene;
    RefPointer<OpenGLRender> render;
    std::unique_ptr<BrickBatches> batches;
    std::vector<std::unique_ptr<GeometryAccumPrimitiveElement>> elements;

    ~Opening()
    {
        batches.reset();
        elements.clear();
        if (render)
            render->Shutdown();
        render = nullptr;
        if (scene)
            scene->Clear();
    }

    // The error, or empty.
    std::string Open(const Path& path, BrickDatabase* library, u32& refused)
    {
        creator = new BrickConnect(physics.Get(), library);
        scene = creator->CreateSceneWithPhysics(nullptr);
        RefPointer<StorageScene2> tree(new StorageScene2);
        RefPointer<ModelLoaderQBZML5> loader(new ModelLoaderQBZML5(library));
        if (!loader->Load(path, *tree, 0))
            return "the model file could not be read";
        SceneLoadHandler handler(scene.Get());
        handler.OnLoadStarted(tree.Get());
        while (handler.IsLoading())
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        handler.OnLoadFinished();
        refused = handler.GetMissingBrickCount() + handler.GetUnplaceableBrickCount();
        // The application lets the stored tree go once the scene is built.
        tree = nullptr;
        return Draw(library);
    }

    std::string Draw(BrickDatabase* library)
    {
        Window& window = GetWindow();
        render = new OpenGLRender(0, window.context->GetProcAddress());
        if (!render->Initialize())
            return "the renderer does not start";
        batches = std::make_unique<BrickBatches>(render.Get(), library);
        if (!batches->SetShader("ShinyPlastic.sh"))
            return "no shipped ShinyPlastic.sh";
        std::set<u32> designs;
        for (const RefPointer<PrimitiveElement>& element : scene->GetPrimitiveElements())
        {
            const u32 design = element->GetPrimitive()->GetDesignID();
            if (designs.insert(design).second && !batches->Import(design))
                return "a design has no geometry";
            elements.emplace_back(std::make_unique<GeometryAccumPrimitiveElement>(element.Get()));
        }
        if (!batches->Build(elements))
            return "the merged buffers could not be made";
        BoundingBox box;
        scene->GetBoundingBox(box, true);
        const Vector3 center = (box.min + box.max) * 0.5f;
        const float reach = std::max(1.0f, (box.max - box.min).GetLength());
        RefPointer<Camera> camera(new Camera(0.9f, 4.0f * reach, 1.0f, 4.0f * reach, Camera::kUprightOrbit));
        camera->SetView(center + Vector3(0.8f, 0.4f, 0.6f) * reach, center, Vector3(0.0f, 1.0f, 0.0f));
        camera->UpdateProjection(static_cast<float>(Width), static_cast<float>(Height));
        auto finish = reinterpret_cast<void (*)()>(window.context->GetProcAddress()("glFinish"));
        if (finish == nullptr)
            return "no glFinish";
        window.context->BindFramebuffer(Width, Height);
        const Vector2 size(static_cast<float>(Width), static_cast<float>(Height));
        render->OnResize(size, size);
        render->BeginFrame();
        render->SetViewport(Rect(0.0f, 0.0f, size.x, size.y));
        render->SetProjectionMatrix(camera->GetProjectionMatrix());
        render->SetViewMatrix(camera->GetViewMatrix());
        render->SetClearColor(Color(0.8f, 0.85f, 0.9f, 1.0f));
        render->Clear(Render::kClearColor | Render::kClearDepth);
        batches->Draw(render.Get());
        render->EndFrame();
        // llvmpipe draws on its own threads: the picture is there once it is finished.
        finish();
        return std::string();
    }
};

void TimeToPicture(benchmark::State& state, Model model)
{
    KitMessages::SilenceAll();
    if (!HasDisplay())
    {
        state.SkipWithError("no display (run under xvfb-run)");
        return;
    }
    if (!GetWindow().context->IsCurrent())
    {
        state.SkipWithError("no OpenGL context");
        return;
    }
    BrickDatabase* library = GetShippedLibrary();
    if (library == nullptr)
    {
        state.SkipWithError("no brick library: build the BrickLibraryAsset target first");
        return;
    }
    const u32 bricks = static_cast<u32>(state.range(0));
    const Path path = ModelFile(library, model, bricks);
    if (!path.FileExists())
    {
        state.SkipWithError("the model file could not be written");
        return;
    }
    u32 refused = 0;
    u32 placed = 0;
    u32 triangles = 0;
    double cpuSeconds = 0.0;
    for (auto _ : state)
    {
        const double cpuBefore = ProcessCpuSeconds();
        auto opening = std::make_unique<Opening>();
        const std::string error = opening->Open(path, library, refused);
        state.PauseTiming();
        cpuSeconds += ProcessCpuSeconds() - cpuBefore;
        if (!error.empty())
        {
            state.SkipWithError(error.c_str());
            return;
        }
        placed = opening->scene->GetBricks().GetSize();
        triangles = opening->batches->GetTriangleCount();
        opening.reset();
        state.ResumeTiming();
    }
    state.counters["bricks"] = placed;
    state.counters["refused"] = refused;
    state.counters["triangles"] = triangles;
    state.counters["peak_MB"] = PeakMegabytes();
    state.counters["cpuAllThreadsSeconds"] = cpuSeconds / static_cast<double>(state.iterations());
    state.SetComplexityN(state.range(0));
}

} // namespace

BENCHMARK_CAPTURE(TimeToPicture, Wall, Model::Wall)
    ->Arg(10000)
    ->Arg(30000)
    ->Arg(100000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();
BENCHMARK_CAPTURE(TimeToPicture, Plates, Model::Plates)
    ->Arg(10000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(TimeToPicture, Beams, Model::Beams)
    ->Arg(10000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
