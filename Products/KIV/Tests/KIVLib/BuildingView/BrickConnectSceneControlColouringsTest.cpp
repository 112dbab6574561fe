/*
 * Checks how the view colours bricks in its debug modes and what it draws over them. The fixture
 * builds a view with two separate bricks; the tests send key characters to the view and then
 * inspect its mesh records. Colours are read from the mesh materials, while volumes and paths are
 * judged by their vertex counts. Modes and masks carry over from one key press to the next, so the
 * order of presses decides what a test sees.
 */
#include "KIVLib/BuildingView/BrickConnectSceneControl.h"

#include "Base/Geometry/Rect.h"
#include "BrickDatabase/Primitive.h"
#include "Connectivity/RigidElement.h"
#include "PhysicsInterfaces/SimplePhysicsSceneDebugInfo.h"
#include "Render/OpenGLRender/ColoredMaterial.h"
#include "Render/OpenGLRender/Mesh.h"
#include "SceneControlTestSupport.h"
#include "Support/BrickNumbers.h"

#include <gtest/gtest.h>

#include <vector>

namespace VARO {
namespace {

using namespace Testing;

class SceneColouringsTest : public SceneControlFixture<>
{
protected:
    SceneColouringsTest() : SceneControlFixture("scenecolourings") {}

    void SetUp() override
    {
        // A fatal assertion only leaves the function it stands in, so without this wrapper SetUp
        // would carry on after a failure inside CreateScene.
        ASSERT_NO_FATAL_FAILURE(CreateScene());
        ProvideGridPicture();
        ASSERT_TRUE(controls->Initialize());
        CreateView();
        ASSERT_TRUE(view->Create(controls->GetBackground(), nullptr, 7, Rect(0.0f, 0.0f, kWidth, kHeight),
                                 Control::InteractionMouse, true));
        ASSERT_TRUE(view->Initialize(scene.Get()));
        driver.preferences->SetPreference(String("DEVELOPERMODE"), String("true"));
        // Two bricks standing apart: two rigid elements.
        PutBrick(Brick2x4, Translation(Vector3()));
        PutBrick(Brick2x4, Translation(Vector3(8.0f, 0.0f, 0.0f)));
        view->RebuildSceneMeshes();
    }

    // Case matters: 'v' and 'V' have different effects in the mask test below.
    void Press(char key) { view->OnChar(static_cast<u16>(key), 0, false); }

    // The diffuse colour of every mesh of every record, in record order.
    std::vector<Color> DrawnColours() const
    {
        std::vector<Color> colours;
        for (const View::BIBrick& record : view->GetMeshRecords())
        {
            for (const View::PlacedMesh& placed : record.meshes)
            {
                const auto* coloured = dynamic_cast<const ColoredMaterial*>(placed.mesh->GetMaterial());
                // EXPECT rather than ASSERT, because a fatal assertion returns without a value and
                // does not compile in a function that returns a vector. A mesh with another
                // material fails the test and adds no entry to the list.
                EXPECT_TRUE(coloured);
                if (coloured)
                    colours.push_back(coloured->GetColors().diffuse);
            }
        }
        return colours;
    }

    using View = BrickConnectSceneControl;
};

bool SameColours(const std::vector<Color>& a, const std::vector<Color>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
    {
        // The comparison is exact, without a tolerance, and covers only the red, green and blue
        // parts.
        if (a[i].r != b[i].r || a[i].g != b[i].g || a[i].b != b[i].b)
            return false;
    }
    return true;
}

TEST_F(SceneColouringsTest, RigidElementColoursRepeatFromRebuildToRebuild)
{
    Press('r');
    Press('r');
    ASSERT_EQ(view->GetDebugColourMode(), 2u);
    const std::vector<Color> first = DrawnColours();
    ASSERT_EQ(view->GetMeshRecords().GetSize(), 2u);
    ASSERT_FALSE(first.empty());
    // Moves the C random sequence on by one, so colours drawn from its current state would differ
    // after the second rebuild.
    std::rand();
    view->RebuildSceneMeshes();
    const std::vector<Color> second = DrawnColours();
    EXPECT_TRUE(SameColours(first, second));
    const auto colourOf = [&](u32 record) {
        return static_cast<const ColoredMaterial*>(view->GetMeshRecords()[record].meshes[0].mesh->GetMaterial())
            ->GetColors()
            .diffuse;
    };
    EXPECT_NE(colourOf(0).r, colourOf(1).r) << "each rigid element has a colour of its own";
}

TEST_F(SceneColouringsTest, FieldColouringTellsEmptyFromUsedFields)
{
    // A third brick on the first: those two have used fields, the lone one has none.
    PutBrick(Brick2x4, Translation(Vector3(0.0f, 0.96f, 0.0f)));
    Press('o');
    ASSERT_EQ(view->GetDebugColourMode(), 4u);
    
    u32 greens = 0;
    u32 reds = 0;
    for (const Color& colour : DrawnColours())
    {
        // Each comparison adds 0 or 1. Only pure green and pure red meshes count; a mesh of
        // another colour changes neither sum.
        greens += colour.g == 1.0f && colour.r == 0.0f;
        reds += colour.r == 1.0f && colour.g == 0.0f;
    }
    EXPECT_GT(greens, 0u);
    // All three bricks share one design, so each should give the same number of coloured meshes.
    // With n per brick, the lone one gives n greens and the connected pair 2n reds.
    EXPECT_EQ(reds, 2 * greens) << "two of three elements are connected";
}

TEST_F(SceneColouringsTest, PhysicsColourModesHandTheirMasks)
{
    struct Case
    {
        const char* keys;
        u32 mode;
        u32 mask;
    };
    // The rows form one sequence, each starting from the state the row before left. 'V' flips 1024
    // in the mask and keeps the mode: 4 becomes 1028, and 1026 becomes 2. 'v' goes on to the next
    // mode and keeps that bit, until mode 6 wraps round to 0 with an empty mask.
    const Case cases[] = {{"v", 5, 4}, {"V", 5, 1028}, {"v", 6, 1026}, {"V", 6, 2}, {"v", 0, 0}};
    for (const Case& c : cases)
    {
        for (const char* key = c.keys; *key; ++key)
            Press(*key);
        EXPECT_EQ(view->GetDebugColourMode(), c.mode);
        EXPECT_EQ(view->GetDebugColourMask(), c.mask);
        if (c.mode == 0)
            continue;
        // Mask 2 or 4 draws the collision volumes as solid triangles.
        ASSERT_EQ(view->GetMeshRecords().GetSize(), 2u);
        const View::PlacedMesh& placed = view->GetMeshRecords()[0].meshes[0];
        const auto* mesh = dynamic_cast<SingleMesh*>(placed.mesh.Get());
        ASSERT_TRUE(mesh);
        EXPECT_GT(mesh->GetVertexBuffer()->GetVertexCount(), 0u);
        // Three vertices make one triangle, so a remainder would mean an incomplete one.
        EXPECT_EQ(mesh->GetVertexBuffer()->GetVertexCount() % 3, 0u);
    }
}

TEST_F(SceneColouringsTest, PathOverlayDrawsTwoVerticesPerSegment)
{
    Primitive* primitive = database->GetPrimitive(Brick2x4);
    ASSERT_TRUE(primitive);
    // The database refuses paths of fewer than two points; the overlay must not need that.
    auto& paths = const_cast<BasicArray<Primitive::Path>&>(primitive->GetPaths());
    // A path of n points has n - 1 segments, so these lengths cover no segment, one segment and
    // three.
    const u32 lengths[] = {1, 2, 4};
    for (u32 points : lengths)
    {
        Primitive::Path path;
        for (u32 i = 0; i < points; ++i)
            path.points.Append(Vector3(static_cast<float>(i), 0.0f, 0.0f));
        paths.Append(path);
    }
    Press('P');
    for (const View::BIBrick& record : view->GetMeshRecords())
    {
        ASSERT_EQ(record.pathMeshes.GetSize(), 1u);
        const auto* mesh = dynamic_cast<SingleMesh*>(record.pathMeshes[0].mesh.Get());
        ASSERT_TRUE(mesh);
        // The three paths share a single mesh: 0 + 2 + 6 = 8 vertices. Both bricks have the same
        // design and therefore show the same paths.
        EXPECT_EQ(mesh->GetVertexBuffer()->GetVertexCount(), 0u + 2 * 1 + 2 * 3);
    }
    // The paths were added to the database's own primitive, not to a copy, so they are taken out
    // again here.
    paths.Clear();
}

TEST_F(SceneColouringsTest, PhysicsOverlayFollowsItsMask)
{
    // Taken before any key is pressed: the overlay starts switched off, and the two presses of 'c'
    // below turn it on and off again.
    EXPECT_TRUE(view->GetMeshRecords()[0].physicsMeshes.IsEmpty());
    Press('c');
    ASSERT_EQ(view->GetPhysicsOverlayMask(), 1u);
    for (const View::BIBrick& record : view->GetMeshRecords())
        EXPECT_FALSE(record.physicsMeshes.IsEmpty()) << "the connection fields are drawn";
    Press('c');
    for (const View::BIBrick& record : view->GetMeshRecords())
        EXPECT_TRUE(record.physicsMeshes.IsEmpty());
}

} // namespace
} // namespace VARO
