// Merging 2,000 placed bricks of one design into one material batch: the
// selection (Add) and the write into the batch's arrays. The design is a
// synthetic mesh of brick size (about 1,000 vertices) in eight patches, each
// with one test, so every patch asks its field once.

#include "Render/OpenGLRender/GeometryAccum.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

using namespace VARO;

namespace {

// One design has 8 × 128 = 1,024 vertices and 8 × 192 = 1,536 indices, which is 512 triangles.
constexpr u32 kBricks = 2000;
constexpr u32 kPatches = 8;
constexpr u32 kVerticesPerPatch = 128;
constexpr u32 kIndicesPerPatch = 192;

// Answers every query with a constant, so all bricks take the same course through the selection
// and the element itself adds almost no work.
class VisibleElement : public GeometryAccum::Element
{
public:
    bool IsExcluded() const override { return false; }
    unsigned long GetDesignKey() const override { return 1; }
    u32 GetMaterial(u32) const override { return 1; }
    u32 GetDecoration(u32) const override { return 0; }
    u32 GetFieldCount() const override { return 1; }
    int GetPatchVisibility(u32, bool, u32, const void*) const override { return 2; }
};

// Owns the arrays that the import geometry points into, so it has to stay alive and unchanged
// while that geometry is in use.
struct Design
{
    std::vector<Vector3> positions;
    std::vector<Vector3> normals;
    std::vector<u32> indices;
    std::vector<u32> table;
};

Design MakeDesign()
{
    Design design;
    for (u32 v = 0; v < kPatches * kVerticesPerPatch; ++v)
    {
        design.positions.push_back(Vector3(static_cast<float>(v % 7), static_cast<float>(v % 5), 0.0f));
        design.normals.push_back(Vector3(0.0f, 0.0f, 1.0f));
    }
    for (u32 p = 0; p < kPatches; ++p)
    {
        // The indices wrap within their own patch: patch 1 runs through 128 to 255, then again
        // through 128 to 191. None reaches into a neighbouring patch.
        for (u32 i = 0; i < kIndicesPerPatch; ++i)
            design.indices.push_back(p * kVerticesPerPatch + i % kVerticesPerPatch);
        // One record of 13 values, 52 bytes, for each patch. The third to sixth values are its
        // first vertex, vertex count, first index and index count; for patch 2 they are 256, 128,
        // 384 and 192.
        design.table.insert(design.table.end(), {52, 1, p * kVerticesPerPatch, kVerticesPerPatch,
                                                 p * kIndicesPerPatch, kIndicesPerPatch, 0, 1, 20, 1, 12, 0, 0});
    }
    return design;
}

void GeometryAccumulation(benchmark::State& state)
{
    const Design design = MakeDesign();
    GeometryAccum accum;
    GeometryAccum::ImportGeometry mesh;
    mesh.positions = design.positions.data();
    mesh.normals = design.normals.data();
    mesh.vertexCount = static_cast<u32>(design.positions.size());
    mesh.indices = design.indices.data();
    mesh.indexCount = static_cast<u32>(design.indices.size());
    mesh.patchBlock = reinterpret_cast<const u8*>(design.table.data());
    // The size is in bytes, four for each value: 8 × 13 × 4 = 416.
    mesh.patchBlockSize = static_cast<u32>(design.table.size() * 4);
    mesh.patchCount = kPatches;
    String error;
    if (!accum.AddImport(1, 1, {mesh}, 1, error))
    {
        state.SkipWithError("the design's patch table was refused");
        return;
    }
    std::vector<std::unique_ptr<VisibleElement>> bricks;
    std::vector<Matrix3D> placements(kBricks);
    for (u32 b = 0; b < kBricks; ++b)
    {
        bricks.push_back(std::make_unique<VisibleElement>());
        // Fifty bricks a row, 8 units apart: brick 123 lands at x = 184, z = 16.
        placements[b].SetTranslation(Vector3(static_cast<float>(b % 50) * 8.0f, 0.0f, static_cast<float>(b / 50) * 8.0f));
    }
    for (auto _ : state)
    {
        // A new target for each pass, so the patches of earlier passes don't pile up in the batch.
        GeometryAccum::Target target;
        for (u32 b = 0; b < kBricks; ++b)
            accum.Add(*bricks[b], 1, placements[b], target);
        // The batch is looked up under 1, the material that VisibleElement gives for its patches.
        const GeometryAccum::AccumulatedPatch& batch = target.materials[1];
        // The arrays are sized from the totals gathered by Add, so this must follow the selection.
        // Their allocation is part of the measured time. They must not be resized afterwards, as
        // the cursor holds plain pointers into them.
        std::vector<Vector3> positions(batch.vertexCount);
        std::vector<Vector3> normals(batch.vertexCount);
        std::vector<u32> indices(batch.indexCount);
        GeometryAccum::WriteCursor cursor;
        cursor.position = positions.data();
        cursor.normal = normals.data();
        cursor.index = indices.data();
        // Taken once for each pass and shared by all writes of the batch.
        const u32 id = accum.NextId();
        for (const GeometryAccum::Patch& patch : batch.patches)
            accum.Write(patch, cursor, id);
        benchmark::DoNotOptimize(positions.data());
        state.counters["vertices"] = batch.vertexCount;
    }
}

} // namespace

BENCHMARK(GeometryAccumulation)->Unit(benchmark::kMillisecond);
