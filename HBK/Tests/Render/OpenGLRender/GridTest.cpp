/*
 * Checks the ground grid: the area it covers, the spacing of its lines, which side of the plane is
 * seen and how the lines fade. A test first calls Update with a model box and two points whose
 * distance sets the line step, then sets the view matrix and calls Render, which builds the meshes
 * and puts them in the renderer's queue. Areas are counted in cells of 1.6 units. GL calls go to a
 * recording renderer, and a temporary folder supplies the tile image that Initialize needs.
 */
#include "Render/OpenGLRender/DynamicGrid.h"

#include "Base/Platform.h"
#include "Render/OpenGLRender/GridMaterial.h"
#include "Render/OpenGLRender/GridTexturedSemitransparentMaterial.h"
#include "Render/OpenGLRender/Mesh.h"
#include "Render/OpenGLRender/NoneGrid.h"
#include "Render/OpenGLRender/RenderQueue.h"
#include "Render/OpenGLRender/VertexBuffer.h"
#include "Storage/RegisterStorageFactories.h"
#include "Storage/RootDirectory.h"
#include "Support/SpecialFolderScope.h"
#include "Support/TemporaryFolder.h"
#include "TextureTestSupport.h"

#include <QImage>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

using namespace VARO;
using namespace VARO::Testing;

namespace {

// An asset folder holding only the grid tile, installed as the program's asset folder.
class GridAssets
{
public:
    // The folder must exist before the tile is saved, as QImage does not create directories. The
    // former provider is read before the new one replaces it, so the destructor can put it back.
    GridAssets()
    {
        // After the renderer's preferences scope emptied the registry.
        RegisterStorageFactories();
        std::filesystem::create_directories(folder.Child("Graphics/General"));
        QImage tile(8, 8, QImage::Format_RGB32);
        tile.fill(Qt::gray);
        tile.save(QString::fromStdString(folder.Child("Graphics/General/Grid.png")), "PNG");
        previous = Platform::Get().GetSpecialDirectoryProvider();
        // Captured by value, so the provider holds its own copy of the path and does not refer to
        // this object.
        const std::string native = folder.Native();
        Platform::Get().SetSpecialDirectoryProvider([native](u32 id, bool) -> RefPointer<Directory> {
            if (id != 9)
                return nullptr;
            return RootDirectory::Get()->OpenDirectory(Platform::NativePathToPath(String(native.c_str())),
                                                       false);
        });
    }
    // Runs before the folder member is destroyed, so the provider is switched back while the
    // directory still exists.
    ~GridAssets() { Platform::Get().SetSpecialDirectoryProvider(previous); }

    TemporaryFolder folder{"grid"};
    Platform::SpecialDirectoryProvider previous;
};

// An eye at height 10 gives a translation of -10; negative heights put the eye under the ground.
Matrix3D ViewFromEyeHeight(float eyeHeight)
{
    // The view matrix moves the world so the eye sits at the origin.
    Matrix3D view;
    view.GetTranslation() = Vector3(0.0f, -eyeHeight, 0.0f);
    return view;
}

// Drives one grid through Update and Render. Members are built in the order they are declared: the
// renderer first, then the assets, which must register their factories after it, then the grid.
class GridTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(grid->Initialize(driver.render.Get()));
        queue = driver.render->GetRenderQueue(0);
    }

    // Works on a copy because Update may enlarge the box it is given. The points lie eyeDistance
    // apart along z: 50 gives a squared distance of 2500 and step 1, while 310 gives 96100 and
    // step 4.
    void UpdateWith(const BoundingBox& model, float eyeDistance = 50.0f)
    {
        BoundingBox box = model;
        grid->Update(Vector3(), Vector3(0.0f, 0.0f, eyeDistance), box, nullptr, true);
    }
    // Clears the queue first so that the entries found afterwards belong to this render alone. The
    // view matrix has to be set before Render, which takes the eye's height from it.
    void RenderFrom(float eyeHeight)
    {
        queue->Clear();
        driver.render->SetViewMatrix(ViewFromEyeHeight(eyeHeight));
        grid->Render(driver.render.Get(), 0);
    }
    VertexBuffer* Lines() const { return grid->GetLineMesh()->GetVertexBuffer(); }
    // Valid only after a render at step 1, since at larger steps there is no plane mesh to
    // dereference.
    VertexBuffer* Plane() const { return grid->GetPlaneMesh()->GetVertexBuffer(); }
    Vector3 PlaneVertex(u32 index) const
    {
        u32 stride = 0;
        const float* positions = Plane()->GetPositions(stride, 0);
        // The stride is in bytes and is turned into floats here; a stride of 0 stands for tightly
        // packed positions of three floats.
        const float* vertex = positions + index * (stride ? stride / sizeof(float) : 3);
        return Vector3(vertex[0], vertex[1], vertex[2]);
    }

    RecordedRenderer driver;
    GridAssets assets;
    RefPointer<DynamicGrid> grid = Make<DynamicGrid>();
    RenderQueue* queue = nullptr;
};

// The model's reach of 12.8 is exactly 8 cells of 1.6, so it still fits the default area of -8 to
// 8. That makes 17 lines each way, and 17 * 2 directions * 2 ends = 68 vertices.
TEST_F(GridTest, ASmallModelKeepsTheDefaultAreaOfSeventeenLinesEachWay)
{
    UpdateWith(BoundingBox(-3.0f, 0.0f, -12.8f, 12.8f, 5.0f, 3.0f));
    RenderFrom(10.0f);
    const Rect& area = grid->GetArea();
    EXPECT_NEAR(area.min.x, -8.0f, 1e-4f);
    EXPECT_NEAR(area.min.y, -8.0f, 1e-4f);
    EXPECT_NEAR(area.max.x, 8.0f, 1e-4f);
    EXPECT_NEAR(area.max.y, 8.0f, 1e-4f);
    ASSERT_TRUE(grid->GetLineMesh());
    EXPECT_EQ(Lines()->GetVertexCount(), 68u);
    EXPECT_EQ(Lines()->GetIndexCount(), 68u);
    u32 stride = 0;
    const float* colors = Lines()->GetColors(stride);
    ASSERT_NE(colors, nullptr);
    EXPECT_FLOAT_EQ(colors[0], 0.4f);
    EXPECT_FLOAT_EQ(colors[3], 1.0f);
    ASSERT_TRUE(grid->GetPlaneMesh());
    EXPECT_EQ(Plane()->GetIndexCount(), 4u);
    const u32* indices = Plane()->GetIndices();
    EXPECT_EQ(indices[2], 3u);
    EXPECT_EQ(indices[3], 2u);
}

// -20 / 1.6 = -12.5 is rounded away from the model to -13, while 5 / 1.6 = 3.1 lies inside the
// default and leaves the maximum at 8.
TEST_F(GridTest, TheAreaSnapsOutwardToWholeCells)
{
    UpdateWith(BoundingBox(-20.0f, 0.0f, -1.0f, 5.0f, 1.0f, 1.0f));
    EXPECT_NEAR(grid->GetArea().min.x, -13.0f, 1e-4f);
    EXPECT_NEAR(grid->GetArea().max.x, 8.0f, 1e-4f);
}

TEST_F(GridTest, TheStepSwitchesAtTheSquaredDistanceThresholds)
{
    struct Case
    {
        float squaredDistance;
        u32 step;
    };
    // The thresholds belong to the larger step: 60000 already gives 2 and 90000 already gives 4.
    for (const Case& c : {Case{59999.0f, 1}, Case{60000.0f, 2}, Case{89999.0f, 2}, Case{90000.0f, 4},
                          Case{1e12f, 4}, Case{0.0f, 1}})
        EXPECT_EQ(DynamicGrid::ChooseStep(c.squaredDistance), c.step) << c.squaredDistance;

    UpdateWith(BoundingBox(-1.0f, 0.0f, -1.0f, 1.0f, 1.0f, 1.0f), 310.0f);
    RenderFrom(10.0f);
    EXPECT_EQ(grid->GetStep(), 4u);
    EXPECT_FALSE(grid->GetPlaneMesh()) << "the plane is drawn only at step 1";
    ASSERT_TRUE(grid->GetLineMesh());
    // 6.4-unit snapping keeps ±12.8: 16 cells each way at every fourth cell: 5 rows and 5 columns.
    EXPECT_EQ(Lines()->GetVertexCount(), 20u);
}

// The same grid is rendered from above and then from below without another Update, so the change
// of side has to be noticed by Render itself.
TEST_F(GridTest, CrossingThePlaneSwapsWindingMaterialAndLayer)
{
    UpdateWith(BoundingBox(-1.0f, 0.0f, -1.0f, 1.0f, 1.0f, 1.0f));
    RenderFrom(10.0f);
    EXPECT_EQ(grid->GetPlaneMesh()->GetMaterial(), grid->GetPlaneMaterialAbove());
    // Kept by value, because the render from below changes the plane's vertices.
    const Vector3 firstAbove = PlaneVertex(0);
    ASSERT_EQ(queue->GetList(RenderQueue::kTransparent).GetSize(), 2u);
    EXPECT_EQ(queue->GetList(RenderQueue::kTransparent)[0].layer, 1000);
    EXPECT_EQ(queue->GetList(RenderQueue::kTransparent)[0].mesh.Get(), grid->GetLineMesh());
    // The plane counts as farther: drawn back to front, it goes first and the lines show on it.
    EXPECT_EQ(queue->GetList(RenderQueue::kTransparent)[1].mesh.Get(), grid->GetPlaneMesh());
    EXPECT_GT(queue->GetList(RenderQueue::kTransparent)[1].depth,
              queue->GetList(RenderQueue::kTransparent)[0].depth);

    RenderFrom(-5.0f);
    EXPECT_EQ(grid->GetPlaneMesh()->GetMaterial(), grid->GetPlaneMaterialBelow());
    // Mirroring x while keeping z reverses the winding, so the plane's front faces an eye below
    // it.
    EXPECT_FLOAT_EQ(PlaneVertex(0).x, -firstAbove.x);
    EXPECT_FLOAT_EQ(PlaneVertex(0).z, firstAbove.z);
    for (const RenderEntry& entry : queue->GetList(RenderQueue::kTransparent))
        EXPECT_EQ(entry.layer, -1000);
}

TEST_F(GridTest, AnEyeExactlyOnThePlaneCountsAsBelow)
{
    UpdateWith(BoundingBox(-1.0f, 0.0f, -1.0f, 1.0f, 1.0f, 1.0f));
    RenderFrom(0.0f);
    EXPECT_EQ(grid->GetPlaneMesh()->GetMaterial(), grid->GetPlaneMaterialBelow());
    EXPECT_EQ(queue->GetList(RenderQueue::kTransparent)[0].layer, -1000);
}

// Two heights are at work. The side is judged against the model's lowest point, here 3.2, while
// the geometry is drawn at that level only when it is below zero and at 0 otherwise.
TEST_F(GridTest, TheGroundLevelFollowsTheModelButTheLinesStayAtZeroOrBelow)
{
    UpdateWith(BoundingBox(-1.0f, 3.2f, -1.0f, 1.0f, 4.0f, 1.0f));
    EXPECT_FLOAT_EQ(grid->GetHeight(), 3.2f);
    RenderFrom(2.0f);
    EXPECT_EQ(grid->GetPlaneMesh()->GetMaterial(), grid->GetPlaneMaterialBelow())
        << "an eye at 2 is below 3.2";
    EXPECT_FLOAT_EQ(PlaneVertex(0).y, 0.0f);

    UpdateWith(BoundingBox(-1.0f, -0.96f, -1.0f, 1.0f, 4.0f, 1.0f));
    RenderFrom(2.0f);
    EXPECT_FLOAT_EQ(PlaneVertex(0).y, -0.96f);
}

// An equal box and an eye that stays on the same side must leave the line mesh as it is. Both
// meshes are still queued again, as RenderFrom empties the queue first.
TEST_F(GridTest, NothingIsRebuiltWithoutAChange)
{
    UpdateWith(BoundingBox(-1.0f, 0.0f, -1.0f, 1.0f, 1.0f, 1.0f));
    RenderFrom(10.0f);
    SingleMesh* lines = grid->GetLineMesh();
    UpdateWith(BoundingBox(-1.0f, 0.0f, -1.0f, 1.0f, 1.0f, 1.0f));
    RenderFrom(12.0f);
    EXPECT_EQ(grid->GetLineMesh(), lines);
    EXPECT_EQ(queue->GetList(RenderQueue::kTransparent).GetSize(), 2u);
}

// The dragged box is merged into the caller's box, which then decides both results: the lowest
// point becomes -2, and 31 / 1.6 = 19.4 is rounded outward to 20 cells.
TEST_F(GridTest, AnExtraBoxGrowsTheCallersBox)
{
    BoundingBox box(-1.0f, 0.0f, -1.0f, 1.0f, 1.0f, 1.0f);
    const BoundingBox dragged(30.0f, -2.0f, 0.0f, 31.0f, 0.0f, 1.0f);
    grid->Update(Vector3(), Vector3(0.0f, 0.0f, 10.0f), box, &dragged, true);
    EXPECT_FLOAT_EQ(box.max.x, 31.0f);
    EXPECT_FLOAT_EQ(grid->GetHeight(), -2.0f);
    EXPECT_NEAR(grid->GetArea().max.x, 20.0f, 1e-4f);
}

// The area sets how many lines are built, so it needs a bound even for infinite input. A NaN in
// the area would fail these checks too, because comparisons with NaN are false.
TEST_F(GridTest, NonFiniteBoxesStayWithinTheAreaLimit)
{
    const float infinity = std::numeric_limits<float>::infinity();
    UpdateWith(BoundingBox(-infinity, 0.0f, std::nanf(""), 1.0f, 1.0f, 1.0f));
    EXPECT_GE(grid->GetArea().min.x, -DynamicGrid::kAreaLimit);
    EXPECT_GE(grid->GetArea().min.y, -DynamicGrid::kAreaLimit);
}

// Rows of lines crowd together with distance, the more so the lower the eye; the lines
// fade out before neighbouring rows come closer on screen than a few pixels.
TEST_F(GridTest, TheLinesFadeOutWhereTheirRowsWouldCrowdTogether)
{
    Matrix3D projection;
    // The vertical scale of the projection; together with half the viewport's height, 300, it
    // turns a slope into pixels.
    projection.m[5] = 6.0952f;
    driver.render->SetProjectionMatrix(projection);
    // Updates and renders before reading the material, since the fade depends on the viewport, the
    // eye's height and the step in force at that render.
    const auto fadeEndFrom = [this](float eyeHeight, float eyeDistance) {
        UpdateWith(BoundingBox(-1.0f, 0.0f, -1.0f, 1.0f, 1.0f, 1.0f), eyeDistance);
        RenderFrom(eyeHeight);
        return grid->GetLineMaterial()->GetFadeEnd();
    };

    driver.render->SetViewport(Rect(0.0f, 0.0f, 0.0f, 0.0f));
    EXPECT_EQ(fadeEndFrom(8.0f, 50.0f), 0.0f) << "no picture to measure: no fade";

    driver.render->SetViewport(Rect(0.0f, 0.0f, 800.0f, 600.0f));
    // Rows 1.6 apart seen from 8 above lie 1.6 * 6.0952 * 300 * 8 / d^2 pixels apart: 5 at d of about 108.
    const float low = fadeEndFrom(8.0f, 50.0f);
    // The value under the root is 23405.6 / 5 = 4681.1, so the expected distance is about 68.4.
    EXPECT_NEAR(low, std::sqrt(1.6f * 6.0952f * 300.0f * 8.0f / 5.0f), 0.01f);
    EXPECT_LT(grid->GetLineMaterial()->GetFadeStart(), low);
    EXPECT_NEAR(fadeEndFrom(32.0f, 50.0f), 2.0f * low, 0.01f) << "four times higher, twice as far";
    // A distance of 400 squares to 160000 and selects step 4. Rows are then four times as far
    // apart, and the root turns that into twice the fade distance.
    EXPECT_NEAR(fadeEndFrom(8.0f, 400.0f), 2.0f * low, 0.01f) << "every fourth line from afar";
}

// Applies and unapplies both materials to check that the renderer's state is put back: lighting is
// enabled again and alpha returns from 0.25 to 1, so later drawing does not inherit them.
TEST(GridMaterialTest, LinesAreUnlitAndTheBelowPlaneIsFaint)
{
    RecordedRenderer driver;
    RefPointer<GridMaterial> lines = Make<GridMaterial>();
    lines->Apply(driver.render.Get());
    EXPECT_TRUE(driver.recorder.Contains("glDisable(2896)")) << "GL_LIGHTING off";
    lines->Unapply(driver.render.Get());
    EXPECT_TRUE(driver.recorder.Contains("glEnable(2896)"));

    RefPointer<GridTexturedSemitransparentMaterial> below = Make<GridTexturedSemitransparentMaterial>(MaterialColor(), nullptr);
    below->Apply(driver.render.Get());
    EXPECT_FLOAT_EQ(driver.render->GetAlpha(), 0.25f);
    below->Unapply(driver.render.Get());
    EXPECT_FLOAT_EQ(driver.render->GetAlpha(), 1.0f);
    EXPECT_TRUE(below->IsDecal());
}

// The box rests at 5, yet the height stays 0, unlike DynamicGrid, which follows the model.
// Initialize succeeds with a null renderer.
TEST(NoneGridTest, DrawsNothingAndKeepsGroundLevelZero)
{
    RefPointer<NoneGrid> grid = Make<NoneGrid>();
    BoundingBox box(-1.0f, 5.0f, -1.0f, 1.0f, 6.0f, 1.0f);
    grid->Update(Vector3(), Vector3(), box, nullptr, true);
    EXPECT_EQ(grid->GetType(), 0u);
    EXPECT_EQ(grid->GetHeight(), 0.0f);
    EXPECT_TRUE(grid->Initialize(nullptr));
}

// The provider hands out an empty folder for any id, so there is no tile to find. Initialize must
// report this with false, and the grid still answers its type.
TEST(DynamicGridTest, FailsToInitializeWithoutTheTile)
{
    RecordedRenderer driver;
    TemporaryFolder empty("gridless");
    // Comes after the renderer is created, the same order GridAssets depends on.
    RegisterStorageFactories();
    const std::string native = empty.Native();
    const SpecialFolderScope folders([native](u32, bool) -> RefPointer<Directory> {
        return RootDirectory::Get()->OpenDirectory(Platform::NativePathToPath(String(native.c_str())), false);
    });
    RefPointer<DynamicGrid> grid = Make<DynamicGrid>();
    EXPECT_FALSE(grid->Initialize(driver.render.Get()));
    EXPECT_EQ(grid->GetType(), 2u);
}

} // namespace
