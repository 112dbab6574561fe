/*
 * Measures the processor cost of filling, drawing and clearing a render queue, without a graphics
 * driver. Every OpenGL entry point on the renderer's list is replaced by a stub that returns at
 * once, and the materials do nothing when applied. Meshes, materials and depths are prepared
 * before the timed loop, so a pass contains queue work only.
 */
#include "Render/OpenGLRender/Material.h"
#include "Render/OpenGLRender/OpenGLRender.h"
#include "Render/OpenGLRender/RenderQueue.h"

#include <benchmark/benchmark.h>

#include <random>
#include <type_traits>
#include <vector>

using namespace VARO;

namespace {

template <class Result>
Result Nothing()
{
    // Stubs with a result return a zero value, such as 0 or a null pointer; for void the branch is
    // dropped at compile time.
    if constexpr (!std::is_void_v<Result>)
        return Result{};
}

// Entry points that do nothing, so that only the renderer's and the queue's own work is measured.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
#define NOTHING_ENTRY(Result, Name, Parameters, Arguments) \
    Result GLAPIENTRY Nothing##Name Parameters \
    { \
        return Nothing<Result>(); \
    }
VARO_OPENGL_ENTRY_POINTS(NOTHING_ENTRY)
#undef NOTHING_ENTRY
#pragma GCC diagnostic pop

OpenGLDispatch MakeNothingDispatch()
{
    OpenGLDispatch dispatch;
#define FILL_ENTRY(Result, Name, Parameters, Arguments) dispatch.Name = &Nothing##Name;
    // The same list generates the stubs and fills the table, so an entry added to it gets both.
    VARO_OPENGL_ENTRY_POINTS(FILL_ENTRY)
#undef FILL_ENTRY
    return dispatch;
}

class PlainMaterial : public Material
{
public:
    explicit PlainMaterial(bool opaque) : isOpaque(opaque) {}
    bool IsOpaque() const override { return isOpaque; }
    bool IsDecal() const override { return false; }
    void Apply(Render*) override {}
    void Unapply(Render*) override {}

private:
    bool isOpaque;
};

// Fills a queue with n meshes (one in four transparent, eight materials),
// sorts and draws it, and clears it, as the building view does every frame.
void BM_RenderQueueFillSortDraw(benchmark::State& state)
{
    const u32 count = static_cast<u32>(state.range(0));
    RefPointer<OpenGLRender> render(new OpenGLRender(100, MakeNothingDispatch()));
    std::vector<RefPointer<Material>> materials;
    // Materials 0 and 4 of the eight are transparent; as meshes take materials in turn, a quarter
    // of them are too.
    for (int i = 0; i < 8; ++i)
        materials.emplace_back(new PlainMaterial(i % 4 != 0));
    std::vector<RefPointer<Mesh>> meshes;
    std::vector<float> depths;
    // The fixed seed repeats the same depths in every run, so the sorting work stays comparable.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> depth(0.0f, 1000.0f);
    for (u32 i = 0; i < count; ++i)
    {
        meshes.emplace_back(new Mesh(materials[i % materials.size()].Get()));
        depths.push_back(depth(random));
    }
    RenderQueue* queue = render->GetRenderQueue(0);
    const Matrix3D world;
    for (auto _ : state)
    {
        for (u32 i = 0; i < count; ++i)
            queue->Add(meshes[i].Get(), world, depths[i], static_cast<s32>(i % 3), 1.0f);
        queue->Draw(0.1f, true, true);
        // Without this, the next pass would add its meshes on top of those already queued.
        queue->Clear();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * count);
    render->Shutdown();
}
BENCHMARK(BM_RenderQueueFillSortDraw)->Arg(100)->Arg(2000)->Arg(10000);

} // namespace
