#include "GeneratedLibrary.h"

#include "Base/Platform.h"
#include "BrickDatabase/BrickGeometry.h"
#include "BrickLibrary/BrickDesign.h"
#include "Render/OpenGLRender/SkinnedVertexBuffer.h"
#include "Render/OpenGLRender/TextureTestSupport.h"
#include "Render/OpenGLRender/VertexBuffer.h"
#include "Storage/Directory.h"
#include "Storage/File.h"
#include "Storage/RegisterStorageFactories.h"
#include "Storage/RootDirectory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace VARO;
using namespace VARO::BrickLibraryTest;

namespace {

class BrickLibraryFlexibleTest : public ::testing::TestWithParam<u32>
{
protected:
    void SetUp() override { ASSERT_TRUE(library.loaded); }

    // The design's geometry file as the application reads it, round edges on.
    RefPointer<BrickGeometry> ReadGeometry(u32 designID) const
    {
        // A test renderer's preferences scope takes the storage registrations with it.
        RegisterStorageFactories();
        const std::string native = (library.folder / "Primitives" / "Lod0").string();
        RefPointer<Directory> folder =
            RootDirectory::Get()->OpenDirectory(Platform::NativePathToPath(String(native.c_str())), false);
        if (!folder)
            return RefPointer<BrickGeometry>();
        const std::string name = std::to_string(designID) + ".g";
        RefPointer<File> file = folder->OpenFile(String(name.c_str()), ModeRead, false, nullptr);
        RefPointer<BrickGeometry> geometry = Make<BrickGeometry>();
        BrickGeometry::SetLoadRoundEdges(true);
        const bool read = file && geometry->Read(file.Get());
        BrickGeometry::SetLoadRoundEdges(false);
        return read ? geometry : RefPointer<BrickGeometry>();
    }

    GeneratedLibrary& library = GeneratedLibrary::Get();
};

// Bones placed where the design puts them, the last one lifted by one unit.
BasicArray<Matrix3D> LastBoneLifted(const BrickDesign& design)
{
    BasicArray<Matrix3D> transforms;
    for (u32 b = 0; b < design.bones.GetSize(); ++b)
    {
        Vector3 at = design.bones[b].frame.translation;
        if (b + 1 == design.bones.GetSize())
            at.y += 1.0f;
        Matrix3D transform;
        transform.SetTranslationMatrix(at);
        transforms.Append(transform);
    }
    return transforms;
}

// A flexible part's mesh follows its bones: every vertex is bound, the body stays where
// its bones stay, and the part of it on the lifted last bone is lifted with it.
TEST_P(BrickLibraryFlexibleTest, MeshFollowsItsBones)
{
    const u32 designID = GetParam();
    const BrickDesign* design = LibraryCatalog().Find(designID);
    ASSERT_NE(design, nullptr);
    ASSERT_GE(design->bones.GetSize(), 2u);
    const Primitive& primitive = library.GetPrimitive(designID);
    RefPointer<BrickGeometry> geometry = ReadGeometry(designID);
    ASSERT_TRUE(geometry);
    ASSERT_NE(geometry->GetVertexBlockEntries(), nullptr);

    BasicArray<Vector3> positions;
    BasicArray<Vector3> normals;
    ComputeSkinnedVertices(&primitive, geometry.Get(), LastBoneLifted(*design), positions, normals);
    ASSERT_EQ(positions.GetSize(), geometry->GetVertexCount());

    const float joint = design->bones.GetLast().frame.translation.x;
    u32 lifted = 0;
    u32 kept = 0;
    for (u32 v = 0; v < geometry->GetVertexCount(); ++v)
    {
        const Vector3& original = geometry->GetPositions()[v];
        const Vector3& skinned = positions[v];
        SCOPED_TRACE(v);
        EXPECT_NEAR(skinned.x, original.x, 1e-4f);
        EXPECT_NEAR(skinned.z, original.z, 1e-4f);
        if (original.x > joint + 1e-3f)
        {
            EXPECT_NEAR(skinned.y, original.y + 1.0f, 1e-4f);
            ++lifted;
        }
        else if (original.x < joint - 1e-3f)
        {
            EXPECT_NEAR(skinned.y, original.y, 1e-4f);
            ++kept;
        }
    }
    EXPECT_GT(lifted, 0u);
    EXPECT_GT(kept, 0u);

    // The body has a ring of vertices at every joint, so it bends there.
    for (u32 b = 1; b < design->bones.GetSize(); ++b)
    {
        const float at = design->bones[b].frame.translation.x;
        u32 ring = 0;
        for (u32 v = 0; v < geometry->GetVertexCount(); ++v)
            ring += std::abs(geometry->GetPositions()[v].x - at) < 1e-4f ? 1 : 0;
        EXPECT_GT(ring, 0u) << "joint " << b;
    }
}

// The renderer takes the file as it is shipped and makes the part's skinned round-edge buffer.
TEST_P(BrickLibraryFlexibleTest, SkinnedRoundEdgeBufferIsMade)
{
    const u32 designID = GetParam();
    const BrickDesign* design = LibraryCatalog().Find(designID);
    ASSERT_NE(design, nullptr);
    RefPointer<BrickGeometry> geometry = ReadGeometry(designID);
    ASSERT_TRUE(geometry);
    Testing::RecordedRenderer driver;
    RefPointer<VertexBuffer> buffer;
    BrickGeometry::SetLoadRoundEdges(true);
    const bool made = CreateRoundEdgeVertexBuffer(&library.GetPrimitive(designID), geometry.Get(),
                                                  LastBoneLifted(*design), driver.render.Get(), true, buffer);
    BrickGeometry::SetLoadRoundEdges(false);
    EXPECT_TRUE(made);
    EXPECT_TRUE(buffer);
}

INSTANTIATE_TEST_SUITE_P(FlexibleParts, BrickLibraryFlexibleTest, ::testing::Values(63141u, 73590u));

} // namespace
