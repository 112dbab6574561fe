/*
 * Checks how the view keeps its selection, hides bricks, picks, and draws only what is needed.
 * Three bricks stand in one scene, and an observer connected to the view turns selection and
 * hiding notifications into lines of text, so a test can compare whole sequences with the expected
 * ones. The same observer copies the render queues during a drawing pass, which lets the drawing
 * tests look for particular meshes. Tests that read the notifications first bring the view into a
 * known state and drop the lines this caused, and only then act.
 */
#include "KIVLib/BuildingView/BrickConnectSceneControl.h"

#include "Base/Platform.h"
#include "BrickDatabase/Primitive.h"
#include "Connectivity/Brick.h"
#include "Connectivity/Part.h"
#include "Connectivity/PrimitiveElement.h"
#include "Connectivity/PrimitiveRigidElement.h"
#include "Connectivity/RigidElement.h"
#include "Connectivity/Scene.h"
#include "KIVLib/Application/KIVUtilities.h"
#include "KIVLib/BuildingView/BrickConnectSceneManager.h"
#include "KIVLib/BuildingView/KIVBrickConnect.h"
#include "KIVLib/BuildingView/SilhouetteMaterial.h"
#include "KIVLib/Core/UndoManager.h"
#include "PhysicsInterfaces/InterfacePointer.h"
#include "Render/OpenGLRender/Camera.h"
#include "Render/OpenGLRender/Mesh.h"
#include "Render/OpenGLRender/OpenGLVertexBuffer.h"
#include "Render/OpenGLRender/RenderQueue.h"
#include "SceneControlTestSupport.h"
#include "Support/FakePhysics/FakeBrickPhysics.h"
#include "UI/ControlRenderContext.h"
#include "UI/ControlTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace VARO {
namespace {

using namespace Testing;
using View = BrickConnectSceneControl;
using Parts = BasicArray<RefPointer<Part>>;
using Bricks = BasicArray<RefPointer<Brick>>;
using Log = std::vector<std::string>;

// Writes every selection and hiding notification as a line; parts by the names given.
class RecordingViewObserver : public BrickConnectSceneControlObserver
{
public:
    void OnSelectionEmptyChanged(bool empty) override { log.push_back(empty ? "empty true" : "empty false"); }
    void OnSelectionChanged(const Parts& selection) override
    {
        std::string line = "selection [";
        // Two parts give "selection [A B]", none gives "selection []". The map lookup adds an
        // empty name for a part it does not know, which shows as a gap in the line.
        for (u32 i = 0; i < selection.GetSize(); ++i)
            line += (i ? " " : "") + names[selection[i].Get()];
        log.push_back(line + "]");
    }
    void OnHiddenChanged(bool hidden) override { log.push_back(hidden ? "hidden true" : "hidden false"); }
    // What the view queued for the overlay and the scene before the tools add theirs.
    void OnRender(const Matrix3D&, Render*, RenderQueue* overlayQueue, RenderQueue* sceneQueue) override
    {
        // Both lists start afresh in each pass, so after two drawings they hold the second one
        // only.
        overlay.clear();
        scene.clear();
        for (u32 kind = 0; kind < RenderQueue::kListCount; ++kind)
        {
            const auto list = static_cast<RenderQueue::ListKind>(kind);
            for (const RenderEntry& entry : overlayQueue->GetList(list))
                overlay.push_back(entry);
            for (const RenderEntry& entry : sceneQueue->GetList(list))
                scene.push_back(entry.mesh.Get());
        }
    }

    std::map<Part*, std::string> names;
    Log log;
    std::vector<RenderEntry> overlay;
    std::vector<const Mesh*> scene;
};

class SceneSelectionTest : public SceneControlFixture<>
{
protected:
    SceneSelectionTest() : SceneControlFixture("sceneselection") {}

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(CreateInitializedView());

        Matrix3D quarterTurn;
        quarterTurn.SetRotationY(1.5707964f);
        quarterTurn.SetTranslation(Vector3(0.0f, 0.0f, 8.0f));
        // A and B lie 8 apart along x, and C lies 8 along z with a quarter turn, so the three do
        // not touch and C shows whether rotation is respected. The order of placing is also the
        // scene order the tests expect: A, B, C.
        brickA = Put(3001, Translation(Vector3(0.0f, 0.0f, 0.0f)));
        brickB = Put(3001, Translation(Vector3(8.0f, 0.0f, 0.0f)));
        brickC = Put(3068, quarterTurn);
        A = brickA->GetParts()[0];
        B = brickB->GetParts()[0];
        C = brickC->GetParts()[0];
        observer->names = {{A.Get(), "A"}, {B.Get(), "B"}, {C.Get(), "C"}};
        // Connected last, so that placing the bricks leaves no lines in the log.
        observer->Connect(view.Get());
    }
    void TearDown() override
    {
        observer->Disconnect();
        SceneControlFixture::TearDown();
    }

    RefPointer<Brick> Put(u32 designID, const Matrix3D& placement) { return PutBrick(designID, placement); }

    // Swaps the log with a fresh one, so a call that ignores the result simply drops the lines
    // gathered so far.
    Log Take()
    {
        Log taken;
        taken.swap(observer->log);
        return taken;
    }

    // One drawing pass on the recording driver.
    void DrawView()
    {
        ControlRenderContext context;
        context.render = driver.render.Get();
        view->Draw(context);
    }

    OpenGLVertexBuffer* OutlineBuffer() const
    {
        return dynamic_cast<OpenGLVertexBuffer*>(view->GetSelectionOutlineBuffer());
    }

    RefPointer<RecordingViewObserver> observer = Make<RecordingViewObserver>();
    RefPointer<Brick> brickA, brickB, brickC;
    RefPointer<Part> A, B, C;
};

TEST_F(SceneSelectionTest, EachOperationSendsItsNotificationsInOrder)
{
    // One row: the selection to start from, the action, and the exact lines it must send. The
    // action is a closure, so its arguments are evaluated only when the loop calls it.
    struct Case
    {
        const char* name;
        Parts before;
        std::function<void()> operation;
        Log expected;
    };
    // An empty log means nothing was sent at all, which differs from the single line "selection
    // []". The rows fix some less obvious rules: a change of emptiness is told before the
    // selection, and both before the hiding; selecting all reports "empty false" even when
    // something was selected already; clearing an empty selection still sends its list. Hiding A
    // out of A, B, C leaves C, B: the last entry moves into the gap, so callers cannot count on
    // the order.
    const Log none;
    // clang-format off
    const std::vector<Case> cases = {
        {"set: empty to one", {}, [this] { view->SetSelection({A}); }, {"empty false", "selection [A]"}},
        {"set: one to empty", {A}, [this] { view->SetSelection({}); }, {"empty true", "selection []"}},
        {"set: non-empty to non-empty", {A}, [this] { view->SetSelection({B, C}); }, {"selection [B C]"}},
        {"set: empty to empty", {}, [this] { view->SetSelection({}); }, {"selection []"}},
        {"set: its own list", {A, B}, [this] { view->SetSelection(view->GetSelection()); },
         {"selection [A B]"}},
        {"toggle: the first part in", {}, [this] { view->ToggleSelection(A.Get()); },
         {"empty false", "selection [A]"}},
        {"toggle: a second part in", {A}, [this] { view->ToggleSelection(B.Get()); }, {"selection [A B]"}},
        {"toggle: the only part out", {A}, [this] { view->ToggleSelection(A.Get()); },
         {"empty true", "selection []"}},
        {"toggle: the middle part out", {A, B, C}, [this] { view->ToggleSelection(B.Get()); },
         {"selection [A C]"}},
        {"toggle: no part", {A}, [this] { view->ToggleSelection(nullptr); }, none},
        {"select all from empty", {}, [this] { view->SelectAll(); }, {"empty false", "selection [A B C]"}},
        {"select all again", {C, A}, [this] { view->SelectAll(); }, {"empty false", "selection [A B C]"}},
        {"clear: empty", {}, [this] { view->ClearSelection(); }, {"selection []"}},
        {"clear: two parts", {A, B}, [this] { view->ClearSelection(); }, {"empty true", "selection []"}},
        {"hide: no bricks", {A}, [this] { view->HideBricks({}); }, none},
        {"hide: nothing of it selected", {A}, [this] { view->HideBricks({brickC}); }, {"hidden true"}},
        {"hide: the whole selection", {A}, [this] { view->HideBricks({brickA}); },
         {"empty true", "selection []", "hidden true"}},
        {"hide: the first of three", {A, B, C}, [this] { view->HideBricks({brickA}); },
         {"selection [C B]", "hidden true"}},
        {"unhide: no bricks", {A}, [this] { view->UnhideBricks({}); }, none},
        {"unhide: a brick", {A}, [this] { view->UnhideBricks({brickB}); }, {"hidden false"}},
        {"unhide all: nothing hidden", {A}, [this] { view->UnhideAll(); }, {"hidden false"}},
    };
    // clang-format on
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        // Bricks hidden by an earlier row are shown again before the selection is set, and the
        // lines this sends are dropped, so each row sees its own operation alone.
        view->UnhideAll();
        view->SetSelection(test.before);
        Take();
        test.operation();
        EXPECT_EQ(Take(), test.expected);
    }
}

TEST_F(SceneSelectionTest, HidingShowsAndSelectionLeavesHiddenPartsOut)
{
    view->SetSelection({A, B});
    view->HideBricks({brickA, brickB});
    EXPECT_TRUE(brickA->IsHidden());
    EXPECT_TRUE(A->IsHidden());
    EXPECT_TRUE(view->GetSelection().IsEmpty());

    view->UnhideBricks({brickA});
    EXPECT_FALSE(brickA->IsHidden());
    EXPECT_TRUE(brickB->IsHidden());
    EXPECT_TRUE(view->GetSelection().IsEmpty()) << "showing bricks selects nothing";

    view->UnhideAll();
    EXPECT_FALSE(brickB->IsHidden());
    EXPECT_FALSE(B->IsHidden());

    // A part listed twice leaves the selection altogether when its brick is hidden.
    view->SetSelection({A, C, A});
    // A removal that fills the gap from the end must look at the same place again: in A, C, A the
    // first A gives way to the last one, which has to go too before C alone remains.
    view->HideBricks({brickA});
    EXPECT_EQ(view->GetSelection(), Parts({C}));
}

TEST_F(SceneSelectionTest, HiddenBricksAreAppendedInSceneOrder)
{
    view->HideBricks({brickC});
    view->HideBricks({brickA});
    // B is not hidden; it stands in the list beforehand to show that the call appends rather than
    // replaces. C was hidden before A, yet A comes out first, so the order follows the scene and
    // not the time of hiding.
    Bricks out = {brickB};
    view->GetHiddenBricks(out);
    EXPECT_EQ(out, Bricks({brickB, brickA, brickC}));
}

TEST_F(SceneSelectionTest, AHiddenBrickIsNotPicked)
{
    view->RebuildSceneMeshes();
    // The camera looks straight down on A from a height of 30. With the view direction along y,
    // the up vector has to lie across it, hence negative z.
    view->GetCamera()->SetView(Vector3(0.0f, 30.0f, 0.0f), Vector3(0.0f, 0.48f, 0.0f),
                               Vector3(0.0f, 0.0f, -1.0f));
    view->GetCamera()->UpdateProjection(kWidth, kHeight);
    const Parts all;
    auto pick = [&] {
        return view->PickElement(Vector2(kWidth / 2.0f, kHeight / 2.0f), nullptr, false, nullptr, false, all,
                                 all);
    };
    // Proves first that the ray meets A; otherwise finding nothing after the hiding would show
    // nothing.
    ASSERT_EQ(pick(), A->GetElements()[0].Get());
    view->HideBricks({brickA});
    EXPECT_EQ(pick(), nullptr);
    view->UnhideAll();
    EXPECT_EQ(pick(), A->GetElements()[0].Get());
}

TEST_F(SceneSelectionTest, TheOutlineIsACyanLineBoxAroundEachSelectedPart)
{
    view->SetShowSelectionOutline(true);
    view->SetSelection({A, B, C});
    OpenGLVertexBuffer* buffer = OutlineBuffer();
    ASSERT_TRUE(buffer);
    // A box has 8 corners and 12 edges of two indices, so three parts give 3 * 8 = 24 vertices and
    // 3 * 24 = 72 indices.
    EXPECT_EQ(buffer->GetVertexCount(), 24u);
    EXPECT_EQ(buffer->GetIndexCount(), 72u);
    EXPECT_EQ(buffer->GetPrimitive(), static_cast<GLenum>(GL_LINES));
    auto* mesh = dynamic_cast<SingleMesh*>(view->GetSelectionOutlineMesh());
    ASSERT_TRUE(mesh);
    EXPECT_EQ(mesh->GetVertexBuffer(), buffer);
    const Material* silhouette = manager->GetSilhouetteMaterial();
    EXPECT_EQ(mesh->GetMaterial(), silhouette);

    u32 stride = 0;
    const float* colours = buffer->GetColors(stride);
    ASSERT_TRUE(colours);
    const u32 colourStep = stride ? stride / sizeof(float) : 4;
    for (u32 vertex = 0; vertex < 24; ++vertex)
    {
        const float* c = colours + vertex * colourStep;
        EXPECT_EQ(std::vector<float>(c, c + 4), std::vector<float>({0.0f, 1.0f, 1.0f, 1.0f})) << vertex;
    }

    const u32* indices = buffer->GetIndices();
    // The first four pairs run round one face, the next four round the opposite one, and the last
    // four join corner n with corner n + 4.
    const std::vector<u32> edges = {0, 1, 1, 2, 2, 3, 3, 0, 4, 5, 5, 6, 6, 7, 7, 4, 0, 4, 1, 5, 2, 6, 3, 7};
    for (u32 box = 0; box < 3; ++box)
    {
        // All boxes share one buffer, so the indices of box n are shifted by 8 * n: the first edge
        // of the third box joins 16 and 17.
        std::vector<u32> expected;
        for (u32 corner : edges)
            expected.push_back(box * 8 + corner);
        EXPECT_EQ(std::vector<u32>(indices + box * 24, indices + box * 24 + 24), expected) << box;
    }

    // Corners 0 and 6 of each box lie on the part's box, turned with the part.
    const float* positions = buffer->GetPositions(stride, 0);
    ASSERT_TRUE(positions);
    const u32 positionStep = stride ? stride / sizeof(float) : 3;
    auto position = [&](u32 vertex) {
        const float* p = positions + vertex * positionStep;
        return Vector3(p[0], p[1], p[2]);
    };
    const RefPointer<Part> parts[3] = {A, B, C};
    for (u32 box = 0; box < 3; ++box)
    {
        SCOPED_TRACE(box);
        const BoundingBox& bone = parts[box]->GetPrimitive()->GetBone(0).boundingBox;
        Matrix3D at;
        parts[box]->GetElements()[0]->GetTransformation(at);
        // The corners of the unturned box are transformed with the part. Corners 0 and 6 are
        // diagonal opposites, so together they fix both the place and the size.
        const Vector3 low = bone.min * at;
        const Vector3 high = bone.max * at;
        EXPECT_NEAR((position(box * 8) - low).GetLength(), 0.0f, 1e-4f);
        EXPECT_NEAR((position(box * 8 + 6) - high).GetLength(), 0.0f, 1e-4f);
    }
    // The quarter-turned tile's box is turned too: its first edge runs along the world's z.
    const Vector3 firstEdge = position(17) - position(16);
    // Vertices 16 and 17 are corners 0 and 1 of C, the third box. An edge along the part's own x
    // ends up along z after a quarter turn about y, so its x extent vanishes.
    EXPECT_NEAR(firstEdge.x, 0.0f, 1e-4f);
    EXPECT_GT(std::fabs(firstEdge.z), 0.5f);
}

// Bricks wholly outside the view would cost the driver their vertices all the same: the
// drawing pass leaves them out, and queues every brick that reaches into the view.
TEST_F(SceneSelectionTest, TheDrawingPassQueuesOnlyTheBricksThatReachIntoTheView)
{
    view->RebuildSceneMeshes();
    // Points the camera, draws once and returns the letters of the parts whose mesh was queued, in
    // the order A, B, C whatever the order in the queue. The bricks stay as they are between
    // calls, so differences come from the camera alone.
    const auto drawnParts = [this](const Vector3& eye, const Vector3& target) {
        Camera* camera = view->GetCamera();
        camera->SetView(eye, target, Vector3(0.0f, 0.0f, -1.0f));
        camera->UpdateView();
        camera->UpdateProjection(kWidth, kHeight);
        DrawView();
        std::string drawn;
        for (const Part* part : {A.Get(), B.Get(), C.Get()})
        {
            const RigidElement* rigid = part->GetElements()[0]->GetPrimitiveRigidElement()->GetRigidElement();
            for (const View::BIBrick& record : view->GetMeshRecords())
            {
                if (record.element != rigid || record.meshes.IsEmpty())
                    continue;
                const Mesh* mesh = record.meshes[0].mesh.Get();
                if (std::find(observer->scene.begin(), observer->scene.end(), mesh) != observer->scene.end())
                    drawn += observer->names[const_cast<Part*>(part)];
            }
        }
        return drawn;
    };
    // B stands 8 to the side of A, C 8 behind it.
    const Vector3 aboveA(0.0f, 6.0f, 0.0f);
    EXPECT_EQ(drawnParts(aboveA, Vector3()), "A") << "close above A";
    // The eye stands over x = 4, so A at 0 and B at 8 lie 4 to either side, while C at z = 8 stays
    // out.
    EXPECT_EQ(drawnParts(aboveA + Vector3(4.0f, 0.0f, 0.0f), Vector3(4.0f, 0.0f, 0.0f)), "AB")
        << "above the middle of A and B, each half in the view";
    EXPECT_EQ(drawnParts(Vector3(0.0f, 20.0f, 0.0f), Vector3(0.0f, 30.0f, 0.0f)), "")
        << "looking up, away from them all";
    EXPECT_EQ(drawnParts(Vector3(4.0f, 60.0f, 4.0f), Vector3(4.0f, 0.0f, 4.0f)), "ABC") << "from far above";
}

TEST_F(SceneSelectionTest, TheDrawingPassOutlinesTheSelectedBrick)
{
    view->RebuildSceneMeshes();
    view->SetShowSelectionOutline(true);
    view->SetSelection({B});
    DrawView();
    const Mesh* outline = view->GetSelectionOutlineMesh();
    ASSERT_TRUE(outline);
    u32 found = 0;
    for (const RenderEntry& entry : observer->overlay)
    {
        if (entry.mesh.Get() == outline)
        {
            ++found;
            // The outline's vertices are already in world coordinates, so any other matrix would
            // move the box a second time.
            EXPECT_TRUE(entry.world.IsIdentity());
        }
    }
    EXPECT_EQ(found, 1u);
}

TEST_F(SceneSelectionTest, WithoutAnOutlineEachSelectedPartGetsACyanBoxTurnedWithIt)
{
    ASSERT_TRUE(manager->MakeAuxiliaryMeshes());
    view->RebuildSceneMeshes();
    view->SetSelection({C});
    DrawView();
    const Mesh* box = manager->GetCyanBoxMesh();
    ASSERT_TRUE(box);
    Matrix3D expected;
    // The box mesh is not made for one part, so size, place and turn all have to come from the
    // matrix. C is chosen because it is turned.
    KIVUtilities::Get()->GetPartBoundingBoxMatrix(C.Get(), expected, false);
    u32 found = 0;
    for (const RenderEntry& entry : observer->overlay)
    {
        if (entry.mesh.Get() != box)
            continue;
        ++found;
        for (u32 i = 0; i < 16; ++i)
            EXPECT_NEAR(entry.world.m[i], expected.m[i], 1e-5f) << i;
    }
    EXPECT_EQ(found, 1u);
}

TEST_F(SceneSelectionTest, TheOutlineIsOnlyRebuiltWhileItIsShown)
{
    // Off: nothing is made.
    view->SetSelection({A});
    EXPECT_FALSE(view->GetSelectionOutlineBuffer());
    EXPECT_FALSE(view->GetSelectionOutlineMesh());

    view->SetShowSelectionOutline(true);
    view->SetSelection({A});
    // The reference keeps the first buffer alive. Without it the memory could be reused for the
    // next buffer, and two different buffers could share an address in the comparison below.
    const RefPointer<VertexBuffer> first(view->GetSelectionOutlineBuffer());
    ASSERT_TRUE(first);
    EXPECT_EQ(first->GetVertexCount(), 8u);

    // Setting the view's own list rebuilds it.
    view->SetSelection(view->GetSelection());
    const RefPointer<VertexBuffer> rebuilt(view->GetSelectionOutlineBuffer());
    EXPECT_NE(rebuilt.Get(), first.Get());

    // Off again: the old outline stays, however the selection changes.
    view->SetShowSelectionOutline(false);
    view->SetSelection({A, B, C});
    EXPECT_EQ(view->GetSelectionOutlineBuffer(), rebuilt.Get());
    view->ClearSelection();
    EXPECT_EQ(view->GetSelectionOutlineBuffer(), rebuilt.Get());

    // Clearing an empty selection does not rebuild it.
    view->SetShowSelectionOutline(true);
    // The selection is already empty here, and clearing it leaves the outline alone, unlike
    // setting an empty list, which rebuilds it and so ends with neither buffer nor mesh.
    view->ClearSelection();
    EXPECT_EQ(view->GetSelectionOutlineBuffer(), rebuilt.Get());

    // An empty selection rebuilt leaves no outline.
    view->SetSelection({});
    EXPECT_FALSE(view->GetSelectionOutlineBuffer());
    EXPECT_FALSE(view->GetSelectionOutlineMesh());
}

} // namespace
} // namespace VARO
