/*
 * Checks how GeometryAccum picks patches of an imported mesh, batches them by material and writes
 * them out as vertex and index data. Patch tables are built as raw words, registered with
 * AddImport under a design key, and then selected by Add, which asks a fake element how visible
 * the tested fields are. Write turns the collected patches into buffers through one cursor that
 * moves along from patch to patch. The meshes point into vectors owned by the fixture, so those
 * vectors must be filled before an import and left alone until the writing is done.
 */
#include "Render/OpenGLRender/GeometryAccum.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

using namespace VARO;

namespace {

// Builds patch tables word by word.
struct TestPatch
{
    // Add considers a patch when this shares a bit with its flags; a mask of 1 against flags of 4
    // leaves the patch out.
    u32 mask = 1;
    u32 firstVertex = 0;
    u32 vertexCount = 0;
    // The index values in this range count from the start of the mesh, not from firstVertex: a
    // patch with firstVertex 4 has indices 4 to 7.
    u32 firstIndex = 0;
    u32 indexCount = 0;
    // Each group a list of field indices, one test each with no points.
    std::vector<std::vector<u32>> groups;
    // Vertices of a replacement mesh of one triangle, none when 0.
    u32 replacementVertices = 0;
};

// Lays records out back to back: eight header words, then the groups, then the optional
// replacement mesh. Sizes and the replacement offset are in bytes, counts are plain numbers. For
// one group with one test and a three-vertex replacement, the group fills words 8 to 12 (20
// bytes), the replacement starts at byte 13 * 4 = 52, and the record is 27 words, or 108 bytes,
// long.
std::vector<u32> BuildTable(const std::vector<TestPatch>& patches)
{
    std::vector<u32> words;
    for (const TestPatch& patch : patches)
    {
        const size_t start = words.size();
        // Word 0 (record size) and word 6 (replacement offset) start as zero because neither is
        // known until the groups have been appended. A zero left in word 6 means the patch has no
        // replacement.
        words.insert(words.end(), {0, patch.mask, patch.firstVertex, patch.vertexCount, patch.firstIndex,
                                   patch.indexCount, 0, static_cast<u32>(patch.groups.size())});
        for (const std::vector<u32>& group : patch.groups)
        {
            // A group's size counts its own two header words (8 bytes) plus 12 bytes for each
            // test, so two tests give 32.
            words.insert(words.end(), {8 + 12 * static_cast<u32>(group.size()), static_cast<u32>(group.size())});
            for (u32 field : group)
                words.insert(words.end(), {12, field, 0});
        }
        if (patch.replacementVertices)
        {
            // The offset is measured from the start of this record, not of the table, so it must
            // be taken after the groups and before the replacement is appended.
            words[start + 6] = static_cast<u32>((words.size() - start) * 4);
            words.insert(words.end(), {patch.replacementVertices, 3});
            for (u32 v = 0; v < patch.replacementVertices * 3; ++v)
                words.push_back(0);
            // The single triangle names vertices 0 to 2, so a replacement needs at least three
            // vertices for its indices to be valid.
            words.insert(words.end(), {0, 1, 2});
        }
        words[start] = static_cast<u32>((words.size() - start) * 4);
    }
    return words;
}

// An element whose fields answer from a table.
class TestElement : public GeometryAccum::Element
{
public:
    bool IsExcluded() const override { return excluded; }
    unsigned long GetDesignKey() const override { return key; }
    // Surfaces get different materials, so surface 0 lands in batch 100, the one Collect reads.
    u32 GetMaterial(u32 surface) const override { return 100 + surface; }
    u32 GetDecoration(u32 surface) const override { return surface == 1 ? decoration : 0; }
    u32 GetFieldCount() const override { return 4; }
    // Answers 0 for covered, 1 for partly covered and 2 for visible. A field missing from the
    // table counts as visible, so a test lists just the fields it wants hidden.
    int GetPatchVisibility(u32 field, bool, u32, const void*) const override
    {
        ++asked;
        const auto found = answers.find(field);
        return found == answers.end() ? 2 : found->second;
    }

    bool excluded = false;
    unsigned long key = 7;
    u32 decoration = 0;
    std::map<u32, int> answers;
    mutable int asked = 0;
};

// Holds the mesh arrays, the patch words and the accumulator together, so the pointers placed in
// an ImportGeometry stay valid for the whole test.
class GeometryAccumTest : public ::testing::Test
{
protected:
    GeometryAccumTest()
    {
        // Each vertex's x equals its index, which lets a written position be traced back to its
        // source vertex.
        for (u32 v = 0; v < 8; ++v)
            positions.push_back(Vector3(static_cast<float>(v), 0.0f, 0.0f));
        // The first six indices use vertices 0 to 3 and the last six use 4 to 7, so the mesh
        // splits into two patches that share no vertex.
        indices = {0, 1, 2, 1, 2, 3, 4, 5, 6, 5, 6, 7};
    }

    // Describes the fixture's current arrays without copying them. Changing the size of positions,
    // indices or the words afterwards could leave the result with dangling pointers. Passing null
    // for the words gives a mesh without a patch table.
    GeometryAccum::ImportGeometry Mesh(const std::vector<u32>* words, u32 patchCount)
    {
        GeometryAccum::ImportGeometry mesh;
        mesh.positions = positions.data();
        mesh.vertexCount = static_cast<u32>(positions.size());
        mesh.indices = indices.data();
        mesh.indexCount = static_cast<u32>(indices.size());
        if (words)
        {
            mesh.patchBlock = reinterpret_cast<const u8*>(words->data());
            mesh.patchBlockSize = static_cast<u32>(words->size() * 4);
            mesh.patchCount = patchCount;
        }
        return mesh;
    }

    // Registers the patches under key 7, the key a TestElement reports by default. The 4 matches
    // its GetFieldCount, so field indices 0 to 3 are valid. The words are kept in a member because
    // the mesh points at them beyond this call.
    bool Import(const std::vector<TestPatch>& patches)
    {
        patchWords = BuildTable(patches);
        String error;
        return accum.AddImport(7, 1, {Mesh(&patchWords, static_cast<u32>(patches.size()))}, 4, error);
    }

    // Adds one element to a new target and returns the patches of material 100. An empty result
    // means that nothing was kept for surface 0.
    std::vector<GeometryAccum::Patch> Collect(const TestElement& element, u32 flags)
    {
        GeometryAccum::Target target;
        accum.Add(element, flags, Matrix3D(), target);
        return target.materials[100].patches;
    }

    // The batch's positions and indices as a buffer would receive them.
    void WriteBatch(const GeometryAccum::AccumulatedPatch& batch, std::vector<Vector3>& outPositions,
                    std::vector<u32>& outIndices)
    {
        // The batch's totals must equal the sum over its patches, since these sizes are the whole
        // room Write has to fill.
        outPositions.assign(batch.vertexCount, Vector3());
        outIndices.assign(batch.indexCount, 0);
        GeometryAccum::WriteCursor cursor;
        cursor.position = outPositions.data();
        cursor.index = outIndices.data();
        // One id is taken for the whole batch and given to each Write, not one id per patch.
        const u32 id = accum.NextId();
        for (const GeometryAccum::Patch& patch : batch.patches)
            accum.Write(patch, cursor, id);
    }

    std::vector<Vector3> positions;
    std::vector<u32> indices;
    std::vector<u32> patchWords;
    GeometryAccum accum;
};

// A patch over vertices 0 to 3 and the first six indices, chosen by flag bit 1. With no groups it
// has no test to hide it.
TestPatch FirstHalf(std::vector<std::vector<u32>> groups = {}, u32 replacement = 0)
{
    return TestPatch{1, 0, 4, 0, 6, std::move(groups), replacement};
}

} // namespace

// The patch has one group over fields 0 and 1 and a replacement of three vertices. Four vertices
// in the result therefore mean the original patch and three mean the replacement.
TEST_F(GeometryAccumTest, PatchesAreChosenByMaskAndTheFieldsAnswers)
{
    struct Case
    {
        const char* name;
        std::map<u32, int> answers;
        u32 flags;
        // Vertex count of the one kept patch, 0 when dropped.
        u32 expectedVertices;
        // Told apart by the position pointer: an original patch points at the fixture's own array,
        // a replacement points elsewhere.
        bool expectReplacement;
    };
    // The group is dropped when both fields answer 0, while a 1 beside a 0 still counts as partly
    // covered. The last case repeats the covered answers with kSkipTests, which keeps the original
    // patch.
    const Case cases[] = {
        {"visible", {}, 1, 4, false},
        {"mask shares no bit", {}, 4, 0, false},
        {"partly covered takes the replacement", {{0, 1}, {1, 0}}, 1, 3, true},
        {"covered group drops", {{0, 0}, {1, 0}}, 1, 0, false},
        {"tests skipped", {{0, 0}, {1, 0}}, 1 | GeometryAccum::kSkipTests, 4, false},
    };
    ASSERT_TRUE(Import({FirstHalf({{0, 1}}, 3)}));
    for (const Case& c : cases)
    {
        TestElement element;
        element.answers = c.answers;
        const std::vector<GeometryAccum::Patch> patches = Collect(element, c.flags);
        if (c.expectedVertices == 0)
        {
            EXPECT_TRUE(patches.empty()) << c.name;
            continue;
        }
        ASSERT_EQ(1u, patches.size()) << c.name;
        EXPECT_EQ(c.expectedVertices, patches[0].vertexCount) << c.name;
        EXPECT_EQ(c.expectReplacement, patches[0].positions != positions.data()) << c.name;
    }
}

// The first patch is partly covered but has no smaller mesh to fall back on, so its four original
// vertices are kept. The second patch is covered through field 2 and goes, which leaves one patch.
TEST_F(GeometryAccumTest, PartlyCoveredWithoutReplacementIsTakenWhole)
{
    ASSERT_TRUE(Import({FirstHalf({{0}}), TestPatch{1, 4, 4, 6, 6, {{2}}, 0}}));
    TestElement element;
    element.answers = {{0, 1}, {2, 0}};
    const std::vector<GeometryAccum::Patch> patches = Collect(element, 1);
    ASSERT_EQ(1u, patches.size());
    EXPECT_EQ(4u, patches[0].vertexCount);
    EXPECT_EQ(positions.data(), patches[0].positions);
}

// The imported patch has no tests and would be kept at flag 1, so an empty result can only come
// from the exclusion or from key 8 having no import.
TEST_F(GeometryAccumTest, ExcludedElementsAndUnknownDesignsAddNothing)
{
    ASSERT_TRUE(Import({FirstHalf()}));
    TestElement excluded;
    excluded.excluded = true;
    EXPECT_TRUE(Collect(excluded, 1).empty());
    TestElement unknown;
    unknown.key = 8;
    EXPECT_TRUE(Collect(unknown, 1).empty());
}

// The second patch's source indices start at 4, its firstVertex. They must be made relative to the
// patch and then moved past the four vertices already written: 4 - 4 + 4 = 4. The expected list
// equals the source list because the patches are written in mesh order.
TEST_F(GeometryAccumTest, WrittenIndicesFollowThePatchesBefore)
{
    ASSERT_TRUE(Import({FirstHalf(), TestPatch{1, 4, 4, 6, 6, {}, 0}}));
    TestElement element;
    Matrix3D moved;
    // The matrix is given to Add, but its effect is checked in the output of Write: vertex 5 moves
    // from (5, 0, 0) to (5, 10, 0).
    moved.SetTranslation(Vector3(0.0f, 10.0f, 0.0f));
    GeometryAccum::Target target;
    accum.Add(element, 1, moved, target);
    const GeometryAccum::AccumulatedPatch& batch = target.materials[100];
    ASSERT_EQ(8u, batch.vertexCount);
    ASSERT_EQ(12u, batch.indexCount);

    std::vector<Vector3> outPositions;
    std::vector<u32> outIndices;
    WriteBatch(batch, outPositions, outIndices);
    EXPECT_EQ((std::vector<u32>{0, 1, 2, 1, 2, 3, 4, 5, 6, 5, 6, 7}), outIndices);
    EXPECT_EQ(Vector3(5.0f, 10.0f, 0.0f), outPositions[5]);
}

// Two bricks share the same two meshes, giving four patches but only two sets of round edge data.
// Indices must point at the set of their own mesh, whichever brick comes first.
TEST_F(GeometryAccumTest, RoundEdgeDataIsWrittenOncePerMeshOnAlignedBases)
{
    std::vector<Vector3> vectors(3);
    // Ten words of real data sit in a block of 256, so the second mesh's data begins at word 256
    // and not at word 10.
    std::vector<u32> data(10, 9);
    std::vector<u32> dataIndices(indices.size(), 1);
    std::vector<u32> vectorIndices(indices.size(), 2);
    std::vector<GeometryAccum::ImportGeometry> meshes;
    for (int m = 0; m < 2; ++m)
    {
        GeometryAccum::ImportGeometry mesh = Mesh(nullptr, 0);
        mesh.roundEdgeVectors = vectors.data();
        mesh.roundEdgeVectorCount = 3;
        mesh.roundEdgeData = data.data();
        mesh.roundEdgeDataCount = 10;
        mesh.alignedRoundEdgeDataCount = 256;
        mesh.dataIndices = dataIndices.data();
        mesh.vectorIndices = vectorIndices.data();
        meshes.push_back(mesh);
    }
    String error;
    ASSERT_TRUE(accum.AddImport(7, 2, meshes, 0, error));

    // Two bricks of the design, both surfaces in one material batch.
    struct OneMaterial : TestElement
    {
        u32 GetMaterial(u32) const override { return 100; }
    } first, second;
    // With no patch table to choose from, kWholeMeshWithoutPatches makes each mesh count as one
    // patch, hence 2 bricks * 2 meshes = 4.
    GeometryAccum::Target target;
    accum.Add(first, GeometryAccum::kWholeMeshWithoutPatches, Matrix3D(), target);
    accum.Add(second, GeometryAccum::kWholeMeshWithoutPatches, Matrix3D(), target);
    GeometryAccum::AccumulatedPatch& batch = target.materials[100];
    ASSERT_EQ(4u, batch.patches.size());

    u32 vectorCount = 0;
    u32 dataCount = 0;
    // Counts per distinct mesh and not per patch: 2 * 3 = 6 vectors and 2 * 256 = 512 data words.
    // Counting all four patches would double both.
    accum.CountRoundEdgeData(batch, vectorCount, dataCount);
    EXPECT_EQ(6u, vectorCount);
    EXPECT_EQ(512u, dataCount);

    std::vector<Vector3> outPositions(batch.vertexCount);
    std::vector<u32> outIndices(batch.indexCount);
    std::vector<u32> outData(dataCount);
    std::vector<Vector3> outVectors(vectorCount);
    std::vector<u32> outDataIndices(batch.indexCount);
    std::vector<u32> outVectorIndices(batch.indexCount);
    GeometryAccum::WriteCursor cursor;
    cursor.position = outPositions.data();
    cursor.index = outIndices.data();
    cursor.roundEdgeData = outData.data();
    cursor.roundEdgeVector = outVectors.data();
    cursor.dataIndex = outDataIndices.data();
    cursor.vectorIndex = outVectorIndices.data();
    // The shared id ties the four writes to one batch; the second brick's patches must reuse the
    // offsets the first brick's patches were given.
    const u32 id = accum.NextId();
    for (const GeometryAccum::Patch& patch : batch.patches)
        accum.Write(patch, cursor, id);

    EXPECT_EQ(512u, cursor.dataWordsWritten);
    EXPECT_EQ(6u, cursor.vectorsWritten);
    const u32 n = static_cast<u32>(indices.size());
    // Patches in order: brick 1 mesh 0, brick 1 mesh 1, brick 2 mesh 0, brick 2 mesh 1.
    EXPECT_EQ(1u, outDataIndices[0]);
    // Source index 1 plus the second mesh's base of 256. The vector index below works the same way
    // with a base of 3 and no alignment: 2 + 3 = 5.
    EXPECT_EQ(257u, outDataIndices[n]);
    EXPECT_EQ(1u, outDataIndices[2 * n]);
    EXPECT_EQ(257u, outDataIndices[3 * n]);
    EXPECT_EQ(5u, outVectorIndices[n]);
    EXPECT_EQ(9u, outData[256]);
}

// Each case spoils one value of a table that is otherwise accepted, and expects AddImport to fail,
// fill in the error and register nothing.
TEST_F(GeometryAccumTest, MalformedPatchTablesAreRefused)
{
    struct Case
    {
        const char* name;
        std::vector<u32> words;
        u32 patchCount;
    };
    // 27 words: header 0 to 7, group header 8 and 9, the test 10 to 12, replacement counts 13 and
    // 14, its positions 15 to 23 and its indices 24 to 26. The word numbers in the cases rely on
    // this layout.
    std::vector<u32> good = BuildTable({FirstHalf({{0}}, 3)});
    auto changed = [&](size_t word, u32 value) {
        std::vector<u32> words = good;
        words[word] = value;
        return words;
    };
    // The limits come from the fixture: 8 vertices, 12 indices, 4 fields and a block of 108 bytes.
    // With the vertex count cut to 2, the patch's indices still reach 3. A point count of
    // 0x40000000 times any multiple of four bytes wraps to 0 in 32 bits, so a size check has to
    // guard the multiplication.
    const Case cases[] = {
        {"more patches than records", good, 2},
        {"zero record size", changed(0, 0), 1},
        {"record size past the block", changed(0, 4000), 1},
        {"vertices past the mesh", changed(3, 9), 1},
        {"indices past the mesh", changed(5, 13), 1},
        {"index outside the patch's vertices", changed(3, 2), 1},
        {"field index past the fields", changed(11, 4), 1},
        {"group size past the record", changed(8, 400), 1},
        {"group size below its header", changed(8, 4), 1},
        {"test size past the group", changed(10, 64), 1},
        {"more points than the test holds", changed(12, 2), 1},
        {"a point count that overflows", changed(12, 0x40000000u), 1},
        {"replacement past the block", changed(6, 4096), 1},
        {"replacement vertex count huge", changed(good[6] / 4, 0x40000000u), 1},
        {"replacement index names no vertex", changed(good.size() - 1, 3), 1},
        {"unaligned replacement", changed(6, good[6] + 2), 1},
    };
    for (const Case& c : cases)
    {
        // A new accumulator for each case keeps HasImport from answering for an earlier one.
        GeometryAccum fresh;
        String error;
        EXPECT_FALSE(fresh.AddImport(7, 1, {Mesh(&c.words, c.patchCount)}, 4, error)) << c.name;
        EXPECT_FALSE(error.IsEmpty()) << c.name;
        EXPECT_FALSE(fresh.HasImport(7)) << c.name;
    }
    // The unchanged table must be accepted, which shows that the refusals above come from the
    // changed word and not from the table itself.
    GeometryAccum fresh;
    String error;
    EXPECT_TRUE(fresh.AddImport(7, 1, {Mesh(&good, 1)}, 4, error));
}

// Runs one body and one underside through the possible answers and flags, then searches the
// written triangles for the original ones. The bottom face may vanish only when the underside is
// chosen, tested and found covered.
TEST_F(GeometryAccumTest, BodyFacesOnTheBottomGoWithTheUnderside)
{
    // A body of six triangles and an underside patch over field 0. Of the body, only the
    // downward face below the underside, clear of the outline's sides, lies where a covered
    // underside's neighbours sit.
    positions = {
        {0, 0, 0}, {0, 1, 0}, {0, 0, 1}, // a side face
        {1, 0, 1}, {2, 0, 1}, {1, 0, 2}, // the bottom, facing down, inside the outline
        {0, 0, 3}, {1, 0, 3}, {0, 0, 4}, // the bottom, facing down, reaching a side
        {3, 0, 1}, {2, 0, 1}, {3, 0, 2}, // facing up on the bottom plane
        {4, 0, 4}, {4, 1, 4}, {4, 0, 3}, // another side face
        {3, 0, 3}, {3.5f, 0, 3}, {3, 0, 3.5f}, // the bottom, facing down, beside the underside
        {1, 0.5f, 1}, {2, 0.5f, 1}, {1, 0.5f, 2}, // the underside
    };
    // Each vertex is used once, so a triangle's first index is also its first vertex, and drawn
    // can name a triangle by that number.
    indices.clear();
    for (u32 i = 0; i < positions.size(); ++i)
        indices.push_back(i);
    const TestPatch body{GeometryAccum::kBodyPatches, 0, 18, 0, 18, {}, 0};
    const TestPatch underside{GeometryAccum::kUndersidePatches, 18, 3, 18, 3, {{0}}, 0};

    struct Case
    {
        const char* name;
        int underside;
        u32 flags;
        bool bottomDrawn;
    };
    // Both kinds of patch must be asked for: without the underside bit its covered answer must not
    // take the body's bottom face away.
    const u32 all = GeometryAccum::kBodyPatches | GeometryAccum::kUndersidePatches;
    const Case cases[] = {
        {"underside covered", 0, all, false},
        {"underside partly covered", 1, all, true},
        {"underside visible", 2, all, true},
        {"undersides not chosen", 0, GeometryAccum::kBodyPatches, true},
        {"tests skipped", 0, all | GeometryAccum::kSkipTests, true},
    };
    ASSERT_TRUE(Import({body, underside}));
    for (const Case& c : cases)
    {
        TestElement element;
        element.answers = {{0, c.underside}};
        GeometryAccum::Target target;
        accum.Add(element, c.flags, Matrix3D(), target);
        std::vector<Vector3> outPositions;
        std::vector<u32> outIndices;
        WriteBatch(target.materials[100], outPositions, outIndices);

        std::vector<std::vector<Vector3>> triangles;
        for (size_t t = 0; t + 2 < outIndices.size(); t += 3)
            triangles.push_back({outPositions[outIndices[t]], outPositions[outIndices[t + 1]],
                                 outPositions[outIndices[t + 2]]});
        // Compares vertices in order and exactly, which works because the placement is the
        // identity and the coordinates come through unchanged.
        const auto drawn = [&](size_t first) {
            const std::vector<Vector3> wanted{positions[first], positions[first + 1], positions[first + 2]};
            return std::find(triangles.begin(), triangles.end(), wanted) != triangles.end();
        };
        EXPECT_EQ(c.bottomDrawn, drawn(3)) << c.name;
        // These body triangles must survive in each case: sides, a face that points up, one that
        // touches the outline and one that has no underside above it.
        for (size_t kept : {0, 6, 9, 12, 15})
            EXPECT_TRUE(drawn(kept)) << c.name << ", triangle from vertex " << kept;
        const bool undersideChosen = (c.flags & GeometryAccum::kUndersidePatches) != 0;
        const bool undersideDrawn = c.underside != 0 || (c.flags & GeometryAccum::kSkipTests) != 0;
        EXPECT_EQ(undersideChosen && undersideDrawn, drawn(18)) << c.name;
    }
}
