/*
 * Checks the key by which batches are matched for sharing buffers. One batch of two patches is the
 * base; each case copies it, makes one change and states whether the key should stay the same.
 * Changes that leave the written buffers practically alike must keep the key, and the others must
 * alter it.
 */
#include "KIVLib/BuildingView/SharedBatchBuffers.h"

#include <gtest/gtest.h>

namespace VARO {
namespace {

// A batch of two patches of one design's arrays, the second placed 3 cm along x.
GeometryAccum::AccumulatedPatch TwoPatches(const Vector3* positions, const u32* indices)
{
    // The patches keep plain pointers, so the caller's arrays must outlive the batch. The totals
    // are set by hand and must match the patches: 2 × 4 vertices and 2 × 6 indices.
    GeometryAccum::AccumulatedPatch batch;
    GeometryAccum::Patch patch;
    patch.positions = positions;
    patch.indices = indices;
    patch.vertexCount = 4;
    patch.indexCount = 6;
    batch.patches.push_back(patch);
    patch.transformation.SetTranslation(Vector3(3.0f, 0.0f, 0.0f));
    batch.patches.push_back(patch);
    batch.vertexCount = 8;
    batch.indexCount = 12;
    return batch;
}

TEST(SharedBatchBuffersTest, BatchesWrittenAlikeShareAKeyAndOthersDoNot)
{
    // Eight positions, so that a patch of four can also start at the fifth.
    const Vector3 positions[8];
    const u32 indices[12] = {};
    const GeometryAccum::AccumulatedPatch original = TwoPatches(positions, indices);
    const std::string key = SharedBatchBuffers::KeyOf(original, false, false);

    struct Case
    {
        const char* change;
        // A plain function pointer takes only lambdas without captures, so the position array is
        // passed in.
        void (*apply)(GeometryAccum::AccumulatedPatch&, const Vector3*);
        bool sameKey;
    };
    const Case cases[] = {
        {"nothing", [](GeometryAccum::AccumulatedPatch&, const Vector3*) {}, true},
        {"a placement off by rounding",
         [](GeometryAccum::AccumulatedPatch& batch, const Vector3*) {
             // Floats near 3 lie about 2.4e-7 apart, so this does change the stored value and the
             // key has to round it away.
             batch.patches[1].transformation.m[12] += 1e-6f;
         },
         true},
        {"an emptied patch added",
         [](GeometryAccum::AccumulatedPatch& batch, const Vector3*) {
             // With both counts zero the patch writes nothing, though it still has arrays and a
             // placement; the key must skip it.
             GeometryAccum::Patch emptied = batch.patches[0];
             emptied.vertexCount = 0;
             emptied.indexCount = 0;
             batch.patches.push_back(emptied);
         },
         true},
        {"a placement a tenth of a millimetre off",
         [](GeometryAccum::AccumulatedPatch& batch, const Vector3*) {
             batch.patches[1].transformation.m[12] += 0.01f;
         },
         false},
        {"a turned patch",
         [](GeometryAccum::AccumulatedPatch& batch, const Vector3*) {
             batch.patches[0].transformation.SetRotation(Vector3(0.0f, 1.0f, 0.0f), 1.5707964f);
         },
         false},
        {"other arrays",
         [](GeometryAccum::AccumulatedPatch& batch, const Vector3* arrays) {
             batch.patches[1].positions = arrays + 4;
         },
         false},
        {"another range",
         [](GeometryAccum::AccumulatedPatch& batch, const Vector3*) { batch.patches[1].firstVertex = 4; },
         false},
        {"a patch left out",
         [](GeometryAccum::AccumulatedPatch& batch, const Vector3*) {
             // The totals are lowered with the patch, so the batch stays consistent.
             batch.patches.pop_back();
             batch.vertexCount = 4;
             batch.indexCount = 6;
         },
         false},
    };
    for (const Case& test : cases)
    {
        // A fresh copy for each case keeps the changes from adding up.
        GeometryAccum::AccumulatedPatch changed = original;
        test.apply(changed, positions);
        EXPECT_EQ(SharedBatchBuffers::KeyOf(changed, false, false) == key, test.sameKey) << test.change;
    }
    EXPECT_NE(SharedBatchBuffers::KeyOf(original, true, false), key) << "texture coordinates";
    EXPECT_NE(SharedBatchBuffers::KeyOf(original, false, true), key) << "round edges";
}

} // namespace
} // namespace VARO
