#include "KIVLib/BuildingView/BrickConnectSceneControl.h"

#include "Connectivity/Brick.h"
#include "Connectivity/Part.h"
#include "Connectivity/PrimitiveElement.h"
#include "Connectivity/PrimitiveRigidElement.h"
#include "Connectivity/RigidElement.h"
#include "KIVLib/BuildingView/ElementRegions.h"
#include "KIVLib/BuildingView/MotionResolution.h"
#include "Render/OpenGLRender/Camera.h"
#include "Render/OpenGLRender/Mesh.h"
#include "Render/OpenGLRender/OpenGLRender.h"
#include "Render/OpenGLRender/RenderQueue.h"
#include "SceneControlTestSupport.h"
#include "UI/ControlRenderContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace VARO {
namespace {

using namespace Testing;
using View = BrickConnectSceneControl;

// The meshes the view queued for the scene.
class SceneQueueObserver : public BrickConnectSceneControlObserver
{
public:
    void OnRender(const Matrix3D&, Render*, RenderQueue*, RenderQueue* sceneQueue) override
    {
        scene.clear();
        for (u32 kind = 0; kind < RenderQueue::kListCount; ++kind)
        {
            for (const RenderEntry& entry : sceneQueue->GetList(static_cast<RenderQueue::ListKind>(kind)))
                scene.push_back(entry.mesh.Get());
        }
    }

    std::vector<const Mesh*> scene;
};

// A running-bond wall of 2 × 4 bricks, two courses along z, 64 units long: pressed together,
// one rigid element that reaches across two regions.
class SceneRegionsTest : public SceneControlFixture<>
{
protected:
    static constexpr u32 kBricksPerCourse = 20;
    static constexpr float kBrickLength = 3.2f;

    SceneRegionsTest() : SceneControlFixture("sceneregions") {}

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(CreateInitializedView());
        for (u32 n = 0; n < kBricksPerCourse; ++n)
            wall.push_back(PutBrick(3001, Translation(Vector3(0.0f, 0.0f, kBrickLength * n)), MaterialOf(n)));
        for (u32 n = 0; n + 1 < kBricksPerCourse; ++n)
            wall.push_back(PutBrick(3001, Translation(Vector3(0.0f, 0.96f, kBrickLength * (n + 0.5f))),
                                    SmallLibrary::kRed));
        observer->Connect(view.Get());
        view->RebuildSceneMeshes();
    }
    void TearDown() override
    {
        observer->Disconnect();
        wall.clear();
        SceneControlFixture::TearDown();
    }

    // The material of the lower course's nth brick.
    virtual u32 MaterialOf(u32) const { return SmallLibrary::kRed; }

    const View::BIBrick* WallRecord() const
    {
        const RigidElement* rigid = ElementOf(wall[0].Get())->GetPrimitiveRigidElement()->GetRigidElement();
        for (const View::BIBrick& record : view->GetMeshRecords())
        {
            if (record.element == rigid)
                return &record;
        }
        return nullptr;
    }

    // What one drawing pass from eye towards target queues of the wall: per region, "F" for
    // its full meshes, "B" for its boxes, "-" for nothing, "?" for both.
    std::string DrawnRegions(const Vector3& eye, const Vector3& target, const Vector3& up)
    {
        Camera* camera = view->GetCamera();
        camera->SetView(eye, target, up);
        camera->UpdateView();
        camera->UpdateProjection(kWidth, kHeight);
        ControlRenderContext context;
        context.render = driver.render.Get();
        context.controlSize = Vector2(kWidth, kHeight);
        view->Draw(context);
        const View::BIBrick* record = WallRecord();
        if (!record)
            return "no record";
        const auto queuedIn = [this](const BasicArray<View::PlacedMesh>& list, u32 region) {
            return std::any_of(list.begin(), list.end(), [&](const View::PlacedMesh& placed) {
                return placed.region == region && std::find(observer->scene.begin(), observer->scene.end(),
                                                            placed.mesh.Get()) != observer->scene.end();
            });
        };
        std::string drawn;
        for (u32 region = 0; region < std::max<u32>(record->regions.GetSize(), 1); ++region)
        {
            const bool full = queuedIn(record->meshes, region);
            const bool boxes = queuedIn(record->coarseMeshes, region);
            drawn += full ? (boxes ? '?' : 'F') : (boxes ? 'B' : '-');
        }
        return drawn;
    }

    RefPointer<SceneQueueObserver> observer = Make<SceneQueueObserver>();
    std::vector<RefPointer<Brick>> wall;
};

TEST_F(SceneRegionsTest, AWallAcrossTwoRegionsIsOneElementWithMeshesAndBoxesForEach)
{
    const View::BIBrick* record = WallRecord();
    ASSERT_TRUE(record);
    for (const RefPointer<Brick>& brick : wall)
        EXPECT_EQ(ElementOf(brick.Get())->GetPrimitiveRigidElement()->GetRigidElement(), record->element);
    ASSERT_EQ(record->regions.GetSize(), 2u);
    for (u32 region = 0; region < 2; ++region)
    {
        SCOPED_TRACE(region);
        EXPECT_TRUE(record->regions[region].hasBoxes);
        const auto inRegion = [region](const View::PlacedMesh& placed) { return placed.region == region; };
        EXPECT_TRUE(std::any_of(record->meshes.begin(), record->meshes.end(), inRegion));
        EXPECT_TRUE(std::any_of(record->coarseMeshes.begin(), record->coarseMeshes.end(), inRegion));
        // The bounds hold the region's half of the wall and no more than a region's side.
        const Sphere& bounds = record->regions[region].bounds;
        EXPECT_NEAR(bounds.center.z, region == 0 ? 16.0f : 48.0f, 2.5f);
        EXPECT_GT(bounds.radius, 15.0f);
        EXPECT_LT(bounds.radius, ElementRegions::kRegionSide);
    }
}

// Each region is culled and coarsened on its own: the part of the wall outside the view costs
// nothing, and the part seen from afar is drawn as boxes while the near part shows its details.
TEST_F(SceneRegionsTest, EachRegionIsDrawnInFullAsBoxesOrNotAtAllByWhereItLies)
{
    // Looking down, the top of the picture lies towards -z; else it lies up.
    const Vector3 north(0.0f, 0.0f, -1.0f);
    const Vector3 up(0.0f, 1.0f, 0.0f);
    struct Case
    {
        const char* name;
        Vector3 eye;
        Vector3 target;
        Vector3 up;
        const char* expected;
    };
    const Case cases[] = {
        {"close above the first region", Vector3(0.0f, 12.0f, 14.0f), Vector3(0.0f, 0.0f, 14.0f), north,
         "F-"},
        {"close above the second region", Vector3(0.0f, 12.0f, 50.0f), Vector3(0.0f, 0.0f, 50.0f), north,
         "-F"},
        {"from the side, the whole wall", Vector3(60.0f, 10.0f, 32.0f), Vector3(0.0f, 0.0f, 32.0f), up, "FF"},
        // The view's lens gives a unit 457 pixels at a distance of one: beyond some 229 units a
        // unit covers less than two pixels. From 214 units past an end, the nearer region's
        // nearest point lies some 212 units off, the farther one's some 244.
        {"along the wall from its first end", Vector3(1.0f, 3.0f, -214.0f), Vector3(0.0f, 0.96f, 32.0f), up,
         "FB"},
        {"along the wall from its second end", Vector3(1.0f, 3.0f, 278.0f), Vector3(0.0f, 0.96f, 32.0f), up,
         "BF"},
        {"from far away", Vector3(4000.0f, 1000.0f, 32.0f), Vector3(0.0f, 0.0f, 32.0f), up, "BB"},
        {"looking away", Vector3(-200.0f, 10.0f, 32.0f), Vector3(-400.0f, 10.0f, 32.0f), up, "--"},
    };
    for (const Case& test : cases)
        EXPECT_EQ(DrawnRegions(test.eye, test.target, test.up), test.expected) << test.name;
}

// The same wall with a see-through brick low in its second region.
class SceneRegionsSeeThroughTest : public SceneRegionsTest
{
protected:
    static constexpr u32 kSeeThrough = 40;

    void PrepareLibrary() override
    {
        const std::string path = library.folder + "/Materials.xml";
        std::ifstream in(path);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        in.close();
        text.insert(text.rfind("</Materials>"),
                    "<Material MatID=\"40\" Red=\"238\" Green=\"238\" Blue=\"238\" "
                    "Alpha=\"150\" MaterialType=\"shinyPlastic\"/>\n");
        std::ofstream(path, std::ios::trunc) << text;
    }
    u32 MaterialOf(u32 n) const override { return n == 15 ? kSeeThrough : SmallLibrary::kRed; }
};

// A box would hide what a see-through brick shows behind it: its region keeps its details at
// any distance, and the other region is drawn as boxes all the same.
TEST_F(SceneRegionsSeeThroughTest, ARegionWithASeeThroughBrickIsNeverDrawnAsBoxes)
{
    const View::BIBrick* record = WallRecord();
    ASSERT_TRUE(record);
    ASSERT_EQ(record->regions.GetSize(), 2u);
    EXPECT_TRUE(record->regions[0].hasBoxes);
    EXPECT_FALSE(record->regions[1].hasBoxes);
    EXPECT_EQ(
        DrawnRegions(Vector3(4000.0f, 1000.0f, 32.0f), Vector3(0.0f, 0.0f, 32.0f), Vector3(0.0f, 1.0f, 0.0f)),
        "BF");
}

// While the camera moves the view is drawn at half its width and height, where a unit of
// length covers half the pixels: a region whose details are too small for the reduced picture
// is drawn there as boxes, and in full again once the camera rests.
TEST_F(SceneRegionsTest, AMovingViewShowsTheDetailsItsReducedPictureHasPixelsFor)
{
    // The reduced picture is drawn in the window's corner: the window holds the view.
    driver.render->OnResize(Vector2(kWidth, kHeight), Vector2(kWidth, kHeight));
    MotionResolution& motion = view->GetMotionResolution();
    motion.SetEnabled(true);
    ASSERT_FLOAT_EQ(motion.GetScale(), 0.5f);
    const Vector3 up(0.0f, 1.0f, 0.0f);
    const Vector3 middle(0.0f, 0.96f, 32.0f);
    // 170 units from the wall's middle its regions' nearest points lie some 152 units off:
    // near enough for the full picture (229), too far for the reduced one (114).
    const Vector3 side(170.0f, 5.0f, 32.0f);
    EXPECT_EQ(DrawnRegions(side, middle, up), "FF") << "at rest";

    motion.SetDragging(true);
    const u32 reducedBefore = motion.GetReducedFrameCount();
    EXPECT_EQ(DrawnRegions(side + Vector3(0.0f, 2.0f, 0.0f), middle, up), "BB") << "turning";
    ASSERT_EQ(motion.GetReducedFrameCount(), reducedBefore + 1) << "the turning frame was not drawn reduced";
    // Close up, the near region keeps its details while turning.
    EXPECT_EQ(DrawnRegions(Vector3(40.0f, 5.0f, 16.0f), Vector3(0.0f, 0.96f, 16.0f), up), "F-")
        << "turning close up";

    motion.SetDragging(false);
    EXPECT_EQ(DrawnRegions(side, middle, up), "FF") << "at rest again";
    EXPECT_FALSE(motion.IsShowingReduced());
}

} // namespace
} // namespace VARO
