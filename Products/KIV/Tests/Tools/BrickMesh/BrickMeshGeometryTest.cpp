/*
 * Checks that a mesh survives conversion to BrickGeometry, writing to disk and the way back. The
 * fixture gives each test its own temporary folder, and its helpers write and read geometry
 * through the storage layer. Raw bytes are read separately with a standard stream, so the file
 * layout is checked independently of the reader. The storage factories have to be registered
 * before a helper opens the folder.
 */
#include "BrickMesh/BrickMeshGeometry.h"
#include "BrickMesh/MeshShapes.h"

#include "MeshTestSupport.h"

#include "Base/Platform.h"
#include "Base/String.h"
#include "Storage/Directory.h"
#include "Storage/File.h"
#include "Storage/RegisterStorageFactories.h"
#include "Storage/RootDirectory.h"
#include "Support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

using namespace VARO;
using namespace VARO::BrickMeshTest;

namespace {

class BrickMeshGeometryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // False when another test registered them first; either way they are there.
        RegisterStorageFactories();
        // A fatal failure here makes the framework skip the test body, so no test runs without its
        // folder.
        ASSERT_TRUE(temporary.IsCreated());
        folder = temporary.Native();
    }

    RefPointer<Directory> OpenFolder() const
    {
        return RootDirectory::Get()->OpenDirectory(Platform::NativePathToPath(String(folder.c_str())), false);
    }

    bool WriteFile(BrickGeometry& geometry, const char* name) const
    {
        RefPointer<Directory> directory = OpenFolder();
        // A folder that did not open leaves the file null, and the return below turns that into
        // false. Both references are local and are dropped on return, before a test opens the same
        // file again.
        RefPointer<File> file =
            directory ? directory->OpenFile(String(name), ModeRead | ModeWrite, true, nullptr) : nullptr;
        return file && geometry.Write(file.Get());
    }

    // Returns null both when the file cannot be opened and when its content is rejected, so
    // callers assert on the pointer before using it.
    RefPointer<BrickGeometry> ReadFile(const char* name) const
    {
        RefPointer<Directory> directory = OpenFolder();
        RefPointer<File> file =
            directory ? directory->OpenFile(String(name), ModeRead, false, nullptr) : nullptr;
        RefPointer<BrickGeometry> geometry = Make<BrickGeometry>();
        if (!file || !geometry->Read(file.Get()))
            return nullptr;
        return geometry;
    }

    std::string ReadBytes(const char* name) const
    {
        // Binary mode keeps line-ending translation from changing the byte count. A file that
        // cannot be opened gives an empty string, which the callers' size checks catch.
        std::ifstream in(folder / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    Testing::TemporaryFolder temporary{"brickmesh"};
    std::filesystem::path folder;
};

TEST_F(BrickMeshGeometryTest, RoundTripsThroughTheGeometryFile)
{
    BrickMesh brick = MeshShapes::MakeHollowBox({0, 0, 0}, {1.6f, 0.96f, 1.6f}, 0.12f, 0.1f);
    brick.Append(MeshShapes::MakeStud({0.4f, 0.96f, 0.4f}));
    brick.Append(MeshShapes::MakeTube({0.8f, 0, 0.8f}, {0, 1, 0}, 0.3255f, 0.24f, 0.86f));

    RefPointer<BrickGeometry> geometry = ToBrickGeometry(brick);
    ASSERT_TRUE(geometry);
    EXPECT_EQ(geometry->GetFlags(), u32(BrickGeometry::HasNormals));
    ASSERT_TRUE(WriteFile(*geometry, "3003.g"));

    const std::string bytes = ReadBytes("3003.g");
    ASSERT_GE(bytes.size(), 4u);
    EXPECT_EQ(bytes.substr(0, 4), "10GB");
    // A 16-byte header, then 24 bytes a vertex (position and normal, three 4-byte floats each) and
    // 4 bytes an index.
    EXPECT_EQ(bytes.size(), 16u + 24u * brick.GetVertexCount() + 4u * brick.GetIndexCount());

    RefPointer<BrickGeometry> read = ReadFile("3003.g");
    ASSERT_TRUE(read);
    const BrickMesh back = FromBrickGeometry(*read);
    ASSERT_EQ(back.GetVertexCount(), brick.GetVertexCount());
    ASSERT_EQ(back.GetIndexCount(), brick.GetIndexCount());
    for (u32 i = 0; i < brick.GetVertexCount(); ++i)
    {
        // Comparing memory demands the same bits, stricter than a float comparison: 0.0 and -0.0
        // would differ here.
        EXPECT_EQ(
            std::memcmp(&back.GetVertices()[i].position, &brick.GetVertices()[i].position, sizeof(Vector3)),
            0);
        EXPECT_EQ(std::memcmp(&back.GetVertices()[i].normal, &brick.GetVertices()[i].normal, sizeof(Vector3)),
                  0);
    }
    for (u32 i = 0; i < brick.GetIndexCount(); ++i)
        EXPECT_EQ(back.GetIndices()[i], brick.GetIndices()[i]);
}

TEST_F(BrickMeshGeometryTest, GeometryWithoutNormalsGetsFaceNormalsFromWinding)
{
    const BrickMesh box = MeshShapes::MakeBox({0, 0, 0}, {0.8f, 0.32f, 0.8f});
    RefPointer<BrickGeometry> geometry = Make<BrickGeometry>();
    // Flags of 0 mean no normals are stored, so only positions and indices are filled in and the
    // conversion has to derive normals from the winding.
    geometry->Allocate(box.GetVertexCount(), box.GetIndexCount(), 0);
    for (u32 i = 0; i < box.GetVertexCount(); ++i)
        geometry->GetPositions()[i] = box.GetVertices()[i].position;
    for (u32 i = 0; i < box.GetIndexCount(); ++i)
        geometry->GetIndices()[i] = box.GetIndices()[i];
    const BrickMesh back = FromBrickGeometry(*geometry);
    EXPECT_EQ(back.GetTriangleCount(), box.GetTriangleCount());
    EXPECT_EQ(CountTrianglesAgainstTheirNormals(back), 0u);
    EXPECT_EQ(FindUnmatchedEdge(back), "");
    // 0.8 * 0.32 * 0.8 is 0.2048; a positive volume also shows that the winding still faces
    // outward.
    EXPECT_NEAR(back.GetSignedVolume(), 0.8f * 0.32f * 0.8f, 1e-5f);
}

TEST_F(BrickMeshGeometryTest, EmptyMeshWritesAHeaderOnly)
{
    RefPointer<BrickGeometry> geometry = ToBrickGeometry(BrickMesh());
    ASSERT_TRUE(WriteFile(*geometry, "empty.g"));
    // With no vertices or indices the size formula of the round trip leaves just its 16 bytes.
    EXPECT_EQ(ReadBytes("empty.g").size(), 16u);
    RefPointer<BrickGeometry> read = ReadFile("empty.g");
    ASSERT_TRUE(read);
    EXPECT_TRUE(FromBrickGeometry(*read).IsEmpty());
}

} // namespace
