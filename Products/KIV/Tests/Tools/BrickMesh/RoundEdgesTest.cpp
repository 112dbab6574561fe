/*
 * Checks the per-corner rounding data that RoundEdges::Add attaches to a BrickGeometry. Each
 * triangle corner has an offset into a shared array of four-word texels, three edge distances and
 * a radius, and an index into a shared array of vectors. The first two tests read these back
 * through Word, for a box and for a flat sheet with a broken triangle. The last one sends a brick
 * through a file and compares what was loaded with what was written.
 */
#include "BrickMesh/RoundEdges.h"

#include "BrickMesh/BrickMeshGeometry.h"
#include "BrickMesh/MeshShapes.h"

#include "Base/Platform.h"
#include "Base/String.h"
#include "Storage/Directory.h"
#include "Storage/File.h"
#include "Storage/RegisterStorageFactories.h"
#include "Storage/RootDirectory.h"
#include "Support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <set>

using namespace VARO;

namespace {

// The per-corner entry is an offset in words, not a texel number: entry 8 with word 3 reads
// element 11. The words hold the bit patterns of floats, hence the cast. Words 0 to 2 belong to
// the triangle's edges and word 3 is the radius.
float Word(const BrickGeometry& geometry, u32 corner, u32 word)
{
    return std::bit_cast<float>(geometry.GetRoundEdgeData()[geometry.GetRoundEdgeDataPerIndex()[corner] + word]);
}

TEST(RoundEdgesTest, ABoxRoundsItsOutlineAndNotItsDiagonals)
{
    RefPointer<BrickGeometry> geometry = ToBrickGeometry(MeshShapes::MakeBox({0, 0, 0}, {1.6f, 0.96f, 3.2f}));
    ASSERT_TRUE(geometry);
    RoundEdges::Add(*geometry);
    // The loop takes corner % 3 as the place within a triangle, which holds for whole triangles
    // only.
    ASSERT_EQ(geometry->GetIndexCount() % 3, 0u);
    EXPECT_EQ(geometry->GetRoundEdgeDataCount() % 4, 0u);
    for (u32 corner = 0; corner < geometry->GetIndexCount(); ++corner)
    {
        SCOPED_TRACE(corner);
        EXPECT_EQ(geometry->GetRoundEdgeDataPerIndex()[corner] % 4, 0u) << "a corner reads a whole texel";
        u32 creases = 0;
        for (u32 edge = 0; edge < 3; ++edge)
        {
            const float share = Word(*geometry, corner, edge);
            // The marker for an edge that is not rounded, here the diagonal across a box face. It
            // has to be skipped before the height check, which it would confuse.
            if (share == RoundEdges::kNoEdgeDistance)
                continue;
            ++creases;
            // The corner opposite the edge carries its height; the edge's own corners 0.
            EXPECT_EQ(share > 0.0f, corner % 3 == edge);
        }
        // Each box face is split into two triangles, so two of a triangle's edges lie on the
        // outline and the third is the flat diagonal.
        EXPECT_EQ(creases, 2u) << "two sides of each face's triangle lie on the box's edges";
        EXPECT_FLOAT_EQ(Word(*geometry, corner, 3), RoundEdges::kDefaultRadius);

        // Every corner of a box meets three faces: its averaged normal points out along the diagonal.
        const Vector3& normal = geometry->GetRoundEdgeVectors()[geometry->GetRoundEdgeVectorPerIndex()[corner]];
        // Three perpendicular unit normals add up to a vector of length sqrt(3), so each component
        // becomes about 0.577. The signs differ from one box corner to the next, so magnitudes are
        // compared.
        EXPECT_NEAR(std::fabs(normal.x), 1.0f / std::sqrt(3.0f), 1e-5f);
        EXPECT_NEAR(std::fabs(normal.y), 1.0f / std::sqrt(3.0f), 1e-5f);
        EXPECT_NEAR(std::fabs(normal.z), 1.0f / std::sqrt(3.0f), 1e-5f);
    }
    // The box has eight corners and thus eight different diagonals, however many triangle corners
    // refer to them.
    EXPECT_EQ(geometry->GetRoundEdgeVectorCount(), 8u) << "equal vectors are stored once";
}

TEST(RoundEdgesTest, AFlatSheetAndBrokenTrianglesGetTheFlatTexel)
{
    RefPointer<BrickGeometry> geometry = Make<BrickGeometry>();
    geometry->Allocate(4, 9, BrickGeometry::HasNormals);
    const Vector3 corners[4] = {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}};
    // Two triangles in one plane form the sheet. The third names vertex 7, though the last valid
    // one is 3, so Add has to cope with an index out of range.
    const u32 indices[9] = {0, 2, 1, 0, 3, 2, 0, 7, 1};
    for (u32 v = 0; v < 4; ++v)
        geometry->GetPositions()[v] = corners[v];
    for (u32 i = 0; i < 9; ++i)
        geometry->GetIndices()[i] = indices[i];
    RoundEdges::Add(*geometry);
    // One texel of four words serves all nine corners, the broken triangle's included.
    EXPECT_EQ(geometry->GetRoundEdgeDataCount(), 4u);
    for (u32 corner = 0; corner < 9; ++corner)
    {
        EXPECT_EQ(Word(*geometry, corner, 0), RoundEdges::kNoEdgeDistance);
        EXPECT_EQ(Word(*geometry, corner, 3), 0.0f);
        // Even corners of the broken triangle need a vector index that can be looked up.
        EXPECT_LT(geometry->GetRoundEdgeVectorPerIndex()[corner], geometry->GetRoundEdgeVectorCount());
    }
}

TEST(RoundEdgesTest, TheBlocksLoadWithRoundEdgesOn)
{
    // False when another test registered them first; either way they are there.
    RegisterStorageFactories();
    Testing::TemporaryFolder temporary{"roundedges"};
    ASSERT_TRUE(temporary.IsCreated());
    RefPointer<Directory> folder = RootDirectory::Get()->OpenDirectory(
        Platform::NativePathToPath(String(temporary.Native().c_str())), false);
    ASSERT_TRUE(folder);

    BrickMesh brick = MeshShapes::MakeHollowBox({0, 0, 0}, {1.6f, 0.96f, 3.2f}, 0.12f, 0.1f);
    brick.Append(MeshShapes::MakeStud({0.4f, 0.96f, 0.4f}));
    RefPointer<BrickGeometry> written = ToBrickGeometry(brick);
    RoundEdges::Add(*written);
    RefPointer<File> out = folder->OpenFile(String("3001.g"), ModeRead | ModeWrite, true, nullptr);
    ASSERT_TRUE(out && written->Write(out.Get()));
    // Lets go of the written file before the same name is opened for reading.
    out = nullptr;

    // This switch is static and outlives the test. The result is kept in a variable and the switch
    // turned off before the assertion, which would otherwise leave the test early with loading
    // still on.
    BrickGeometry::SetLoadRoundEdges(true);
    RefPointer<File> in = folder->OpenFile(String("3001.g"), ModeRead, false, nullptr);
    RefPointer<BrickGeometry> read = Make<BrickGeometry>();
    const bool loaded = in && read->Read(in.Get());
    BrickGeometry::SetLoadRoundEdges(false);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(read->GetRoundEdgeDataCount(), written->GetRoundEdgeDataCount());
    EXPECT_EQ(read->GetRoundEdgeVectorCount(), written->GetRoundEdgeVectorCount());
    for (u32 corner = 0; corner < read->GetIndexCount(); ++corner)
        ASSERT_EQ(read->GetRoundEdgeDataPerIndex()[corner], written->GetRoundEdgeDataPerIndex()[corner]);
}

} // namespace
