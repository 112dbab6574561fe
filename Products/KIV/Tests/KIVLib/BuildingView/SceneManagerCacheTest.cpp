/*
 * Checks what the scene manager caches and what it refuses, over a small library on disk and a
 * recording driver in place of real OpenGL. The tests compare returned pointers to see whether two
 * requests share one object, and remove or add files to see which requests read the disk. No
 * shader files are there at first, so a shaded material can be built only after a test copies its
 * files in, and a null result shows that a file was asked for and missing. The host's switches
 * start off, which gives the fixed-function materials.
 */
#include "KIVLib/BuildingView/BrickConnectSceneManager.h"

#include "KIVLib/BuildingView/SurfaceSingleMesh.h"
#include "Render/OpenGLRender/ColoredMaterial.h"
#include "Render/OpenGLRender/DecalMaterial.h"
#include "Render/OpenGLRender/Mesh.h"
#include "Render/OpenGLRender/ShadedColorChangeMaterial.h"
#include "Render/OpenGLRender/ShadedDecalMaterial.h"
#include "Render/OpenGLRender/ShadedRoundEdgeMaterial.h"
#include "Render/OpenGLRender/VertexBuffer.h"
#include "Render/OpenGLRender/WireframeMaterial.h"
#include "SceneManagerTestSupport.h"

#include <gtest/gtest.h>

namespace VARO {
namespace {

using namespace Testing;
using Manager = BrickConnectSceneManager;

// Member order matters here. The library and the shader folders are built under the temporary
// folder, so it is declared before them. Destruction runs in reverse, so the manager goes before
// the database, the host it points to and the driver it draws on.
class SceneManagerCacheTest : public ::testing::Test
{
protected:
    // The driver has to answer its limits and the storage factories have to be registered before
    // the database opens its directory and the manager is given the renderer.
    void SetUp() override
    {
        AnswerAsShaderDriver(driver);
        RegisterStorageFactories();
        ASSERT_TRUE(folder.IsCreated());
        database = library.Load();
        manager = MakeSceneManager(host, driver, database.Get(), &shaders);
    }
    void TearDown() override { manager->Shutdown(); }

    Primitive* Design(u32 designID) const { return database->GetPrimitive(designID); }

    RecordedRenderer driver;
    Testing::TemporaryFolder folder{"scenemanager"};
    SmallLibrary library{folder.Native()};
    ShaderFolders shaders{folder.Native(), true};
    FakeSceneManagerHost host;
    RefPointer<BrickDatabase> database;
    RefPointer<Manager> manager;
};

TEST_F(SceneManagerCacheTest, GroupOneAndFaceOneShareOneReadOfTheirFile)
{
    ASSERT_TRUE(Design(3068));
    // Group 1 lives in 3068.g1; this request reads the file and leaves its vertex buffer in the
    // cache.
    RefPointer<SingleMesh> group = manager->CreatePartMesh(Design(3068), 1, SmallLibrary::kRed, 0);
    ASSERT_TRUE(group);
    // Without the file a second read would fail: the face must come from the cache.
    library.Remove("Primitives/Lod0/3068.g1");
    RefPointer<SingleMesh> face = manager->CreateDecorationMesh(Design(3068), 1, SmallLibrary::kDecoration);
    ASSERT_TRUE(face);
    // Only the buffer is shared: the face is a mesh of its own with a decal material.
    EXPECT_EQ(face->GetVertexBuffer(), group->GetVertexBuffer());
    EXPECT_TRUE(face->IsDecal());

    // Face 0 is a file of its own (there is none), whatever group 0 holds.
    ASSERT_TRUE(manager->GetPartGeometry(Design(3068), 0));
    EXPECT_FALSE(manager->CreateDecorationMesh(Design(3068), 0, SmallLibrary::kDecoration));
}

TEST_F(SceneManagerCacheTest, AFaceLoadedFirstServesTheGroupOfItsNumber)
{
    // The reverse order: the face's read must fill the same cache entry that the group looks up,
    // or the last call would go to the removed file and return null.
    RefPointer<SingleMesh> face = manager->CreateDecorationMesh(Design(3068), 1, SmallLibrary::kDecoration);
    ASSERT_TRUE(face);
    library.Remove("Primitives/Lod0/3068.g1");
    EXPECT_EQ(manager->GetPartGeometry(Design(3068), 1), face->GetVertexBuffer());
}

TEST_F(SceneManagerCacheTest, TwoIdsOfOneColourShareOneColoredMaterial)
{
    // Ids 21 and 22 are both written as 180, 0, 0 in Materials.xml, so the second id must find the
    // first one's material; steel is 0, 0, 200 and gets another.
    Material* red = manager->GetMaterial(SmallLibrary::kRed, 0);
    ASSERT_TRUE(dynamic_cast<ColoredMaterial*>(red));
    EXPECT_EQ(manager->GetMaterial(SmallLibrary::kSameRed, 0), red);
    EXPECT_EQ(manager->GetMaterial(SmallLibrary::kSameRed, 1), red) << "kinds share the colour's material";
    EXPECT_NE(manager->GetMaterial(SmallLibrary::kSteel, 0), red);
    EXPECT_FALSE(manager->GetMaterial(999, 0)) << "unknown id";
    EXPECT_FALSE(manager->GetMaterial(SmallLibrary::kRed, 5)) << "no such kind";
}

TEST_F(SceneManagerCacheTest, ShadedMaterialsAreCachedByKindTypeAndColour)
{
    // The only shader files in the folder are those of ShinyPlastic, so the steel and matte
    // requests below have nothing to load and return null.
    shaders.Add("", {"ShinyPlastic.sh", "ShinyPlastic.frag", "Brick.vert"});
    MaterialColor color;
    color.diffuse = Color(0.7f, 0.0f, 0.0f, 1.0f);
    Material* plastic = manager->CreateShadedMaterial(MaterialManual::shinyPlastic, color, 0);
    EXPECT_TRUE(dynamic_cast<ShadedMaterial*>(plastic));
    EXPECT_EQ(manager->CreateShadedMaterial(MaterialManual::shinyPlastic, color, 0), plastic);
    // The kind is part of the cache key: the same type and colour asked for as kind 1 give a
    // second object.
    EXPECT_NE(manager->CreateShadedMaterial(MaterialManual::shinyPlastic, color, 1), plastic);
    // Kind 4 selects another material class, with no files beyond the ShinyPlastic ones added
    // above.
    EXPECT_TRUE(dynamic_cast<ShadedColorChangeMaterial*>(manager->CreateShadedMaterial(0, color, 4)));
    EXPECT_FALSE(manager->CreateShadedMaterial(MaterialManual::shinySteel, color, 0)) << "no ShinySteel.sh";
    EXPECT_FALSE(manager->CreateShadedMaterial(MaterialManual::mattePlastic, color, 0))
        << "matte asks for '.sh'";
}

TEST_F(SceneManagerCacheTest, RoundEdgesLookInTheirFolderAndKindTwoAsksForTheBuildingGuideFiles)
{
    // The manager was made in SetUp with this switch off, so the expectations below also show that
    // it is read when a material is asked for, not once at creation.
    host.roundEdges = true;
    // Just the REBG pair is copied, so kind 2 finds its files while kind 0, which asks for
    // REShinyPlastic.sh, does not.
    shaders.Add("RoundEdge", {"REBGShinyPlastic.sh", "REBGShinyPlastic.frag", "REBrick.vert"});
    MaterialColor color;
    color.diffuse = Color(0.7f, 0.0f, 0.0f, 1.0f);
    EXPECT_TRUE(dynamic_cast<ShadedRoundEdgeMaterial*>(manager->CreateShadedMaterial(0, color, 2)));
    EXPECT_FALSE(manager->CreateShadedMaterial(0, color, 0)) << "REShinyPlastic.sh is missing";
    // With round edges on there is no falling back to the fixed-function wireframe or decal, which
    // need no shader files when the switch is off.
    EXPECT_FALSE(manager->CreateWireframeMaterial()) << "REWireframe.sh is missing";
    EXPECT_FALSE(manager->GetDecalMaterial(SmallLibrary::kDecoration)) << "REDecal.sh is missing";
}

TEST_F(SceneManagerCacheTest, DecalsAreShadedWhenTheSceneIsAndFixedFunctionOtherwise)
{
    Material* plain = manager->GetDecalMaterial(SmallLibrary::kDecoration);
    ASSERT_TRUE(dynamic_cast<DecalMaterial*>(plain));
    EXPECT_EQ(manager->GetDecalMaterial(SmallLibrary::kDecoration), plain);
    EXPECT_FALSE(manager->GetDecalMaterial(4242)) << "unknown decoration";

    host.shadersInScene = true;
    shaders.Add("", {"Decal.sh", "Decal.frag", "Brick.vert"});
    // The fixture's manager already holds a plain decal for this decoration, so a fresh one is
    // needed to see the shaded choice. It gets no round edge folder because that switch stays off.
    RefPointer<Manager> shaded = Make<Manager>(&host);
    shaded->SetRender(driver.render.Get());
    shaded->SetBrickDatabase(database.Get());
    shaded->SetShaderDirectories(shaders.Shaders().Get(), nullptr);
    Material* decal = shaded->GetDecalMaterial(SmallLibrary::kDecoration);
    ASSERT_TRUE(dynamic_cast<ShadedDecalMaterial*>(decal));
    // Drawn with the decals even though neither its colour nor its picture is transparent.
    EXPECT_FALSE(decal->IsOpaque());
    EXPECT_TRUE(decal->IsDecal());
    // TearDown shuts down only the fixture's manager, so this one has to be shut down here.
    shaded->Shutdown();
}

TEST_F(SceneManagerCacheTest, FlexibleAndRigidDesignsTakeTheirOwnPaths)
{
    ASSERT_TRUE(Design(63141));
    // Two or more bones make a design flexible; the refusals below mean nothing unless 63141 has
    // them.
    ASSERT_GE(Design(63141)->GetBoneCount(), 2u);
    // Each path refuses the other's designs: the rigid calls return null for 63141, and the
    // flexible call returns null for the one-bone 3001.
    EXPECT_FALSE(manager->CreatePartMesh(Design(63141), 0, SmallLibrary::kRed, 0));
    EXPECT_FALSE(manager->GetPartGeometry(Design(63141), 0));
    const BrickGeometry* flexible = manager->GetFlexPartGeometry(Design(63141), 0);
    ASSERT_TRUE(flexible);
    EXPECT_EQ(manager->GetFlexPartGeometry(Design(63141), 0), flexible);
    EXPECT_FALSE(manager->GetFlexPartGeometry(Design(3001), 0)) << "one bone";
    EXPECT_FALSE(manager->CreatePartMesh(Design(3001), 3, SmallLibrary::kRed, 0)) << "no 3001.g3";
    // The geometry of group 0 exists, yet without a material no mesh is made.
    EXPECT_FALSE(manager->CreatePartMesh(Design(3001), 0, 999, 0)) << "unknown material";
}

TEST_F(SceneManagerCacheTest, TheFirstBufferOfAGroupFillsItsRoundEdgeImport)
{
    RefPointer<SingleMesh> mesh = manager->CreatePartMesh(Design(3001), 0, SmallLibrary::kRed, 0);
    ASSERT_TRUE(mesh);
    const auto& imports = manager->GetRoundEdgePrimitives().imports;
    // Making the mesh is what creates the record under the design's id. This must hold before the
    // call to at() below, which throws on a missing key.
    ASSERT_EQ(imports.count(3001u), 1u);
    const Manager::RoundEdgeImport& record = imports.at(3001u);
    // The library holds only 3001.g for this design, so there is one group and one mesh in the
    // record.
    ASSERT_EQ(record.meshes.size(), 1u);
    EXPECT_TRUE(record.filled[0]);
    EXPECT_EQ(record.meshes[0].indexCount, mesh->GetVertexBuffer()->GetIndexCount());
    EXPECT_EQ(record.meshes[0].indices, mesh->GetVertexBuffer()->GetIndices());
}

TEST_F(SceneManagerCacheTest, TheWireframeIsNewOnEveryCall)
{
    // The first wireframe is held while the second is made; were it released, the new one could
    // land at the same address and the comparison would fail by chance.
    RefPointer<Material> first = manager->CreateWireframeMaterial();
    ASSERT_TRUE(dynamic_cast<WireframeMaterial*>(first.Get()));
    EXPECT_NE(manager->CreateWireframeMaterial(), first);
}

TEST_F(SceneManagerCacheTest, FlexibleSurfacesGetReplaceableMeshes)
{
    // This mesh is made only to lend its vertex buffer to the drawable.
    RefPointer<SingleMesh> group = manager->CreatePartMesh(Design(3001), 0, SmallLibrary::kRed, 0);
    ASSERT_TRUE(group);
    RefPointer<SurfaceDrawable> drawable =
        manager->CreateSingleMesh(manager->GetMaterial(SmallLibrary::kRed, 0), group->GetVertexBuffer());
    ASSERT_TRUE(drawable);
    // Steel differs in colour from red, so it is a different material object and the swap can be
    // seen.
    drawable->SetMaterial(manager->GetMaterial(SmallLibrary::kSteel, 0));
    EXPECT_EQ(drawable->GetMaterial(), manager->GetMaterial(SmallLibrary::kSteel, 0));
    // Here the buffer comes first and the material second, the reverse of the call above; a null
    // buffer gives a null mesh.
    EXPECT_FALSE(manager->CreateSingleMesh(nullptr, manager->GetMaterial(SmallLibrary::kRed, 0)))
        << "no vertex buffer";
}

} // namespace
} // namespace VARO
