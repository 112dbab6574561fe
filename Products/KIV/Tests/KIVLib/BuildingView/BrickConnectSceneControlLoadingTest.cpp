/*
 * Checks how the building view loads a stored model on a separate thread, what it permits while
 * that thread runs, and how it saves a model back. A typical test builds a stored tree, offers
 * matching bricks in the palette, closes the gate in the physics and starts the load, so the
 * loading thread is held while the test looks at the view. Opening the gate lets the thread end,
 * and OnLoadFinished, called from the test's own thread, then completes the load. The observer's
 * log shows the order of the notices, and the gate flags are shared by both threads.
 */
#include "KIVLib/BuildingView/BrickConnectSceneControl.h"

#include "Base/Platform.h"
#include "BrickDatabase/BrickGeometry.h"
#include "Connectivity/Brick.h"
#include "Connectivity/Part.h"
#include "Connectivity/Scene.h"
#include "KIVLib/BuildingView/BrickConnectSceneManager.h"
#include "KIVLib/Core/KIVBrick.h"
#include "KIVLib/BuildingView/KIVBrickConnect.h"
#include "KIVLib/BuildingView/KIVPart.h"
#include "KIVLib/Application/KIVUtilities.h"
#include "KIVLib/Core/UndoManager.h"
#include "KIVLib/Core/BrickPalette.h"
#include "ModelIO/ModelLoaderProgressBarThread.h"
#include "PhysicsInterfaces/InterfacePointer.h"
#include "Render/OpenGLRender/Camera.h"
#include "Render/OpenGLRender/Mesh.h"
#include "SceneControlTestSupport.h"
#include "Support/BrickNumbers.h"
#include "Support/FakePhysics/FakeBrickPhysics.h"
#include "Support/StoredModelSupport.h"
#include "UI/ControlTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace VARO {
namespace {

using namespace Testing;
using View = BrickConnectSceneControl;

// Physics whose loading-thread start waits until the test opens the gate, so a load can
// be caught while it runs.
class GatedPhysics : public FakeBrickPhysics
{
public:
    // Raises started before it waits, so the flag also tells that the thread got here while the
    // gate is still shut. With the gate open, as it is by default, the loop is skipped and a load
    // runs straight through.
    void OnStartup() override
    {
        started.store(true);
        while (closed.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    // Atomic because the test writes it while the loading thread polls it. A test closes it before
    // StartModelLoad; closed later, the thread might already have gone past.
    std::atomic<bool> closed{false};
    // Stays true after the first start, so it tells that some load reached the physics, not which
    // one.
    std::atomic<bool> started{false};
};

// Hands out the thread object so that a test can watch its abort flag from outside the view.
class LoaderView : public UnskinnedView
{
public:
    using UnskinnedView::UnskinnedView;
    ModelLoaderProgressBarThread* Loader() const { return GetLoadThread(); }
};

// Turns the notices into text in the order they come, so one vector comparison checks order,
// number and arguments together. A failed load that passes no model reads "loaded false null".
class LoadObserver : public BrickConnectSceneControlObserver
{
public:
    void OnModelLoadStarted(StorageScene2*) override { log.push_back("started"); }
    void OnCleared() override { log.push_back("cleared"); }
    void OnModelLoaded(StorageScene2* model, bool success) override
    {
        log.push_back(std::string("loaded ") + (success ? "true" : "false") + (model ? "" : " null"));
        // Counted inside the notice, because afterwards a test could no longer tell whether the
        // records were built before or after the observers were told.
        recordsWhenLoaded = view->GetMeshRecords().GetSize();
    }

    // Not owned. SetUp must fill it in before a load ends, since OnModelLoaded dereferences it
    // without a check.
    const View* view = nullptr;
    std::vector<std::string> log;
    u32 recordsWhenLoaded = 0;
};

// Adds a palette, an observer and a stored-model builder to the common view fixture. The palette
// starts empty, so a test has to offer bricks before it loads, or the load leaves them out.
class SceneControlLoadingTest : public SceneControlFixture<LoaderView, GatedPhysics>
{
protected:
    SceneControlLoadingTest() : SceneControlFixture("sceneloading") {}

    // The palette has to exist first, because the view is created with it. The observer can
    // connect only once there is a view, and a failure in creating the view ends SetUp before
    // that.
    void SetUp() override
    {
        palette = new BrickPalette(KIVBrand);
        ASSERT_NO_FATAL_FAILURE(CreateInitializedView(palette.Get()));
        builder = StoredModelBuilder(database.Get());
        observer->view = view.Get();
        observer->Connect(view.Get());
    }
    // The gate opens first: a test that stopped at a failed assertion may have left the loading
    // thread waiting in OnStartup, and letting go of the view waits for that thread. The palette
    // is released last, after the base has torn down the view that was given it.
    void TearDown() override
    {
        physics->closed.store(false);
        SceneControlFixture::TearDown();
        palette->FinalRelease();
    }

    // A one-part brick with a material for every surface of its design.
    StorageScene2::Brick* AddStored(StorageScene2& tree, u32 design, const Vector3& at)
    {
        Matrix3D placement;
        placement.SetTranslation(at);
        StorageScene2::Brick* brick = builder.Add(tree, design, placement, SmallLibrary::kRed);
        // At least one material is kept, even for a design that counts no decoration faces: a
        // count of 0 or 1 gives one entry, a count of 3 gives three.
        const u32 surfaces = database->GetPrimitive(design)->GetDecorationFaceCount();
        brick->parts[0]->materials.Resize(surfaces > 1 ? surfaces : 1, SmallLibrary::kRed);
        return brick;
    }

    // Two bricks stacked on their studs, a tile apart and the flexible design further off.
    RefPointer<StorageScene2> SmallModel()
    {
        // The second brick sits 0.96 above the first, which is where the studs of the first
        // connect to it. The tile and the flexible brick stand 20 to either side, too far off to
        // join the pair.
        RefPointer<StorageScene2> tree = Make<StorageScene2>();
        AddStored(*tree, Brick2x4, Vector3(0.0f, 0.0f, 0.0f));
        AddStored(*tree, Brick2x4, Vector3(0.0f, 0.96f, 0.0f));
        AddStored(*tree, Tile, Vector3(20.0f, 0.0f, 0.0f));
        AddStored(*tree, Flexible, Vector3(-20.0f, 0.0f, 0.0f));
        return tree;
    }

    // Puts a palette brick for each stored brick into one bag of the palette.
    void OfferInPalette(const StorageScene2& tree)
    {
        // Takes the stored bricks one by one without merging equal ones, so the two 2x4 bricks of
        // the small model are two additions of one piece each.
        RefPointer<BrickPalette::Bag> bag = Make<BrickPalette::Bag>();
        bag->name = "bag";
        bag->brand = static_cast<s32>(KIVBrand);
        for (const RefPointer<StorageScene2::Brick>& stored : tree.bricks)
        {
            RefPointer<BrickPalette::Brick> brick =
                KIVUtilities::Get()->CreatePaletteBrick(*stored, database.Get());
            // A failure returns from this helper alone, before AddBag, so the palette then stays
            // without the bag and the calling test goes on.
            ASSERT_TRUE(brick) << stored->designID;
            bag->AddBrick(*brick, 1, *database);
        }
        palette->AddBag(*bag);
    }

    // Polls as the application does once per tick; false when the thread never ends.
    bool WaitForTheThread()
    {
        // Sleeps at least 30 seconds in all before it gives up. The state is asked once more after
        // the loop, so a thread that ends during the last sleep still counts as ended.
        for (int tick = 0; tick < 30000 && view->IsLoading(); ++tick)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return !view->IsLoading();
    }

    // Runs a whole load: start, wait for the thread, then complete it on the calling thread. The
    // assertions return from this helper alone, so callers check the outcome themselves.
    void LoadAndFinish(StorageScene2* tree)
    {
        ASSERT_TRUE(view->StartModelLoad(tree));
        ASSERT_TRUE(WaitForTheThread());
        view->OnLoadFinished();
    }

    static std::string Text(const Matrix3D& m)
    {
        // Rounds to thousandths so that small float differences do not make two equal placements
        // differ as text: 0.9604 becomes 960.4, then 960, and is written as 0.96.
        std::ostringstream out;
        for (u32 i = 0; i < 16; ++i)
            out << std::round(m.m[i] * 1000.0f) / 1000.0f << ',';
        return out.str();
    }

    // What a saved model holds, as text to compare two saves by.
    static std::string Describe(const StorageScene2& model)
    {
        std::ostringstream out;
        // SavingReplacesTheStoredModelAndTwiceIsOnce compares the start of this text literally,
        // spaces included, so a change of wording or order here has to be made there too. The
        // lists on this line are counted, not written out.
        out << "name " << model.name.ToUTF8().GetData() << " cameras " << model.cameras.GetSize() << " rigid "
            << model.rigidSystems.GetSize() << " groups " << model.groupSystems.GetSize() << " bi "
            << model.buildingInstructions.GetSize() << " metas " << model.metas.GetSize() << '\n';
        // A model without a current camera simply has no camera line.
        if (model.camera)
            out << "camera " << Text(model.camera->transformation) << ' ' << model.camera->distance << ' '
                << model.camera->fieldOfView << '\n';
        for (const RefPointer<StorageScene2::Brick>& brick : model.bricks)
        {
            out << "brick " << brick->designID;
            for (const RefPointer<StorageScene2::Part>& part : brick->parts)
                for (const RefPointer<StorageScene2::Bone>& bone : part->bones)
                    out << ' ' << Text(bone->transformation);
            out << '\n';
        }
        return out.str();
    }

    // Created in SetUp and given up through FinalRelease in TearDown, not just by dropping this
    // pointer.
    RefPointer<BrickPalette> palette;
    RefPointer<LoadObserver> observer = Make<LoadObserver>();
    // Has no database until SetUp replaces it, so nothing can be built with it earlier.
    StoredModelBuilder builder{nullptr};
};

// Follows one load through its three stages: held at the gate, thread ended but update still open,
// and finished. IsLoading follows the thread, while IsLoadingModel stays true until
// OnLoadFinished.
TEST_F(SceneControlLoadingTest, AModelLoadsOnTheThreadAndShowsOnceTheUpdateCloses)
{
    RefPointer<StorageScene2> tree = SmallModel();
    OfferInPalette(*tree);
    // Closed before the start, so the checks that follow cannot race with a thread that is already
    // done.
    physics->closed.store(true);

    ASSERT_TRUE(view->StartModelLoad(tree.Get()));
    EXPECT_TRUE(view->IsLoadingModel());
    EXPECT_TRUE(view->IsLoading());
    // Both notices have arrived by the time StartModelLoad returns, while the thread is still
    // held.
    EXPECT_EQ(observer->log, (std::vector<std::string>{"started", "cleared"}));
    physics->closed.store(false);
    ASSERT_TRUE(WaitForTheThread());
    EXPECT_TRUE(physics->started.load()) << "the scene was filled on the loading thread";
    EXPECT_EQ(scene->GetBricks().GetSize(), 4u) << "the thread filled the scene";
    EXPECT_TRUE(view->GetMeshRecords().IsEmpty()) << "the scene's news waits for the update to close";
    // The thread is gone, yet the load still counts as running, because the view has not yet taken
    // over the result.
    EXPECT_TRUE(view->IsLoadingModel());

    view->OnLoadFinished();
    EXPECT_FALSE(view->IsLoadingModel());
    EXPECT_TRUE(view->HasLoadedModel());
    EXPECT_EQ(view->GetMissingBrickCount(), 0u);
    EXPECT_EQ(scene->GetUpdateDepth(), 0u);
    EXPECT_EQ(observer->log, (std::vector<std::string>{"started", "cleared", "loaded true"}));
    // Four bricks make at least three records: the connected pair shares one rigid element, and
    // the tile and the flexible brick have their own.
    EXPECT_GE(observer->recordsWhenLoaded, 3u)
        << "the mesh records are built before the observers hear of the load";
    ASSERT_EQ(view->GetFlexParts().GetSize(), 1u);
    EXPECT_EQ(view->GetFlexParts()[0]->GetBrick()->GetDesignID(), Flexible);
    for (const RefPointer<Brick>& brick : scene->GetBricks())
    {
        auto* kivBrick = dynamic_cast<KIVBrick*>(brick.Get());
        ASSERT_TRUE(kivBrick);
        EXPECT_TRUE(kivBrick->GetPaletteBrick()) << "each brick knows the palette brick it came from";
    }
}

// A load occupies the view from StartModelLoad until OnLoadFinished, not just while its thread
// lives, so the second model is refused at both points in between.
TEST_F(SceneControlLoadingTest, ASecondLoadIsRefusedWhileOneRuns)
{
    RefPointer<StorageScene2> first = SmallModel();
    OfferInPalette(*first);
    RefPointer<StorageScene2> second = Make<StorageScene2>();
    // The tile is red like the one in the first model, so the bag made from the first model covers
    // this one as well.
    AddStored(*second, Tile, Vector3());
    physics->closed.store(true);
    ASSERT_TRUE(view->StartModelLoad(first.Get()));

    EXPECT_FALSE(view->StartModelLoad(second.Get()));
    EXPECT_EQ(observer->log, (std::vector<std::string>{"started", "cleared"}))
        << "a refused load tells nobody";
    physics->closed.store(false);
    ASSERT_TRUE(WaitForTheThread());
    // The thread ended, but the first load is not finished until the view says so.
    EXPECT_FALSE(view->StartModelLoad(second.Get()));
    // One update is open, from the first load. Had a refused start opened another, the depth would
    // be 2 here and would not return to 0 below.
    EXPECT_EQ(scene->GetUpdateDepth(), 1u);

    view->OnLoadFinished();
    EXPECT_EQ(scene->GetBricks().GetSize(), 4u) << "the first model, whole";
    EXPECT_EQ(scene->GetUpdateDepth(), 0u);
    // Once finished, the next load runs.
    LoadAndFinish(second.Get());
    // The second model replaces the first; added to it, the scene would hold five bricks.
    EXPECT_EQ(scene->GetBricks().GetSize(), 1u);
}

// The abort comes while the thread is held at the gate, before it can fill the scene, and the view
// must still go through OnLoadFinished to close the update and tell the observers.
TEST_F(SceneControlLoadingTest, AnAbortedLoadLeavesAnEmptyViewAndTellsOfTheFailureLast)
{
    RefPointer<StorageScene2> tree = SmallModel();
    OfferInPalette(*tree);
    physics->closed.store(true);
    ASSERT_TRUE(view->StartModelLoad(tree.Get()));
    // Has to return without waiting for the thread, which cannot end until the gate opens on the
    // next line.
    view->AbortLoad();
    physics->closed.store(false);
    ASSERT_TRUE(WaitForTheThread());

    view->OnLoadFinished();
    EXPECT_FALSE(view->HasLoadedModel());
    EXPECT_TRUE(view->Empty());
    EXPECT_TRUE(view->GetFlexParts().IsEmpty());
    EXPECT_TRUE(view->GetMeshRecords().IsEmpty());
    EXPECT_FALSE(view->IsLoadingModel());
    EXPECT_EQ(scene->GetUpdateDepth(), 0u);
    // The second "cleared" comes from finishing the aborted load. The failure follows it, with no
    // model, so an observer that hears of the failure finds the view already empty.
    EXPECT_EQ(observer->log,
              (std::vector<std::string>{"started", "cleared", "cleared", "loaded false null"}));
}

// Matching takes both design and material into account: the palette holds one red tile, and none
// of the three stored bricks equals it.
TEST_F(SceneControlLoadingTest, BricksTheViewsPaletteLacksAreLeftOutAndCounted)
{
    RefPointer<StorageScene2> offered = Make<StorageScene2>();
    AddStored(*offered, Tile, Vector3());
    OfferInPalette(*offered);
    RefPointer<StorageScene2> tree = Make<StorageScene2>();
    AddStored(*tree, Brick2x4, Vector3(0.0f, 0.0f, 0.0f));
    AddStored(*tree, Brick2x4, Vector3(10.0f, 0.0f, 0.0f));
    // Red in the palette, steel in the model: another palette brick.
    AddStored(*tree, Tile, Vector3(20.0f, 0.0f, 0.0f))->parts[0]->materials[0] = SmallLibrary::kSteel;

    LoadAndFinish(tree.Get());
    EXPECT_TRUE(view->HasLoadedModel()) << "missing bricks do not fail the load";
    EXPECT_TRUE(view->Empty());
    // Counts bricks, not kinds: the two equal 2x4 bricks count twice and the steel tile once,
    // which makes 3.
    EXPECT_EQ(view->GetMissingBrickCount(), 3u);
    EXPECT_EQ(observer->log.back(), "loaded true");
}

// Reads the saved camera record back through its own transformation, so the test depends on what
// the matrix does to points and not on how it is laid out.
TEST_F(SceneControlLoadingTest, SavingStoresWhereTheCameraStandsItsDistanceAndFocalLength)
{
    Camera* camera = view->GetCamera();
    ASSERT_TRUE(camera);
    const Vector3 position(12.0f, 7.0f, -5.0f);
    const Vector3 target(1.0f, 2.0f, 3.0f);
    camera->SetView(position, target, Vector3(0.0f, 1.0f, 0.0f));
    camera->UpdateView();
    camera->SetFocalLength(50.0f);

    RefPointer<StorageScene2> model = Make<StorageScene2>();
    view->SaveToStorageScene2(*model);
    ASSERT_EQ(model->cameras.GetSize(), 1u);
    // The current camera must be the very object in the list, not an equal copy.
    ASSERT_EQ(model->camera.Get(), model->cameras[0].Get());
    const StorageScene2::Camera& record = *model->camera;
    // The origin of the camera's space, carried into the world, is the place of the eye.
    const Vector3 eye = Vector3() * record.transformation;
    EXPECT_NEAR(eye.x, position.x, 1e-3f);
    EXPECT_NEAR(eye.y, position.y, 1e-3f);
    EXPECT_NEAR(eye.z, position.z, 1e-3f);
    // The offset is (11, 5, -8), so the distance is the root of 121 + 25 + 64 = 210, about 14.49.
    const float distance = Distance(position, target);
    EXPECT_NEAR(record.distance, distance, 1e-4f);
    // The camera looks along its own minus z.
    const Vector3 ahead = Vector3(0.0f, 0.0f, -distance) * record.transformation;
    EXPECT_NEAR(ahead.x, target.x, 1e-3f);
    EXPECT_NEAR(ahead.y, target.y, 1e-3f);
    EXPECT_NEAR(ahead.z, target.z, 1e-3f);
    // Despite its name the field holds the value given to SetFocalLength, here 50.
    EXPECT_FLOAT_EQ(record.fieldOfView, 50.0f);
    EXPECT_FALSE(record.orthographic);
    EXPECT_TRUE(record.name.IsEmpty());
}

// Saves into a model that already has content, first from an empty view and then twice from a
// loaded one. Anything that a save appended instead of replacing would show up as a larger count.
TEST_F(SceneControlLoadingTest, SavingReplacesTheStoredModelAndTwiceIsOnce)
{
    RefPointer<StorageScene2> model = Make<StorageScene2>();
    // The old name, brick, meta, instruction and camera are there to be dropped; one that survived
    // the save would change the text or the brick count checked below.
    model->name = "old";
    AddStored(*model, Tile, Vector3());
    model->metas.Append(StorageScene2::Meta("BrickSet", "version", "1000"));
    model->buildingInstructions.Append(StorageScene2::BI{String("steps"), {}});
    model->cameras.Append(Make<StorageScene2::Camera>());

    // An empty view: one camera record, also the current one, and nothing else.
    view->SaveToStorageScene2(*model);
    EXPECT_EQ(model->camera.Get(), model->cameras[0].Get());
    // The first 53 characters end right after "camera ", before the matrix, whose numbers are not
    // checked here. The two spaces after "name" enclose the empty name that replaced "old", and
    // one group system is written even for an empty view.
    EXPECT_EQ(Describe(*model).substr(0, 53), "name  cameras 1 rigid 0 groups 1 bi 0 metas 0\ncamera ");
    EXPECT_TRUE(model->bricks.IsEmpty());
    EXPECT_FLOAT_EQ(model->camera->fieldOfView, 80.0f) << "the view camera's own focal length";

    RefPointer<StorageScene2> tree = SmallModel();
    OfferInPalette(*tree);
    LoadAndFinish(tree.Get());
    ASSERT_EQ(scene->GetBricks().GetSize(), 4u);
    view->SaveToStorageScene2(*model);
    const std::string once = Describe(*model);
    EXPECT_EQ(model->bricks.GetSize(), 4u);
    view->SaveToStorageScene2(*model);
    // A second save that appended would describe eight bricks instead of four.
    EXPECT_EQ(Describe(*model), once);
}

// Destroying the view has to abort the load, wait for the thread and close the update. The test
// thread is blocked meanwhile, so a second thread must open the gate.
TEST_F(SceneControlLoadingTest, LettingGoOfTheViewDuringALoadStopsTheThreadAndClosesTheUpdate)
{
    RefPointer<StorageScene2> tree = SmallModel();
    OfferInPalette(*tree);
    physics->closed.store(true);
    ASSERT_TRUE(view->StartModelLoad(tree.Get()));
    // The update opened by the load is what the view has to close on its way out.
    ASSERT_EQ(scene->GetUpdateDepth(), 1u);
    // The thread goes on only once the view has asked it to stop; the view waits for it
    // before the thread object goes.
    ModelLoaderProgressBarThread* loader = view->Loader();
    std::thread opener([this, loader] {
        // The raw pointer stays valid for this loop: the loading thread cannot end before the gate
        // opens, and the gate opens after the last call to IsAborted.
        while (!loader->IsAborted())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        physics->closed.store(false);
    });
    // Blocks until the loading thread has ended. Opening the gate after this line on the same
    // thread would wait for ever.
    view = nullptr;
    opener.join();
    EXPECT_EQ(scene->GetUpdateDepth(), 0u) << "the scene outlives the view and must not stay in its update";
    EXPECT_TRUE(scene->GetBricks().IsEmpty()) << "the load was stopped";
}

// The scene is the loading thread's until it ends: the pointer, the wheel and the camera
// commands leave the camera (and the scene) alone meanwhile, and the load's end frames the
// model it brought. (Resetting the view waits too, but frames the emptied scene alike.)
TEST_F(SceneControlLoadingTest, TheCameraWaitsForTheLoadsEndWhichFramesTheModel)
{
    Camera& camera = *view->GetCamera();
    RefPointer<StorageScene2> tree = SmallModel();
    OfferInPalette(*tree);
    physics->closed.store(true);
    ASSERT_TRUE(view->StartModelLoad(tree.Get()));
    ASSERT_TRUE(view->IsSceneBeingFilled());
    // Where the emptied view's camera stands while the thread fills the scene.
    const std::string waiting = Text(camera.GetViewMatrix());

    constexpr int cameraButton = 1;
    const auto drag = [&] {
        view->OnMousePressed(kCentre, cameraButton);
        // The mask has one bit per button, so button 1 is 1 << 1 = 2. It is set after the press
        // and cleared before the release, so the move in between is seen as a drag.
        view->SetPressedButtons(1u << cameraButton);
        view->OnMouseMoved(kCentre + Vector2(30.0f, 20.0f));
        view->SetPressedButtons(0);
        view->OnMouseReleased(kCentre + Vector2(30.0f, 20.0f), cameraButton);
    };
    // The inputs run one after another against the same stored matrix, so the trace names the
    // first one that moves the camera.
    const struct
    {
        const char* what;
        std::function<void()> act;
    } inputs[] = {
        {"a drag with the camera button", drag},
        {"the wheel", [&] { view->OnMouseWheel(0, 3.0f); }},
        {"turning",
         [&] {
             view->RotateLeftRight(0.4f);
             view->RotateUpDown(0.3f);
         }},
        {"zooming", [&] { view->Zoom(5.0f); }},
    };
    for (const auto& input : inputs)
    {
        SCOPED_TRACE(input.what);
        input.act();
        // Brings a pending camera change into the view matrix; without it a moved camera could
        // still show the old matrix and pass.
        camera.UpdateView();
        EXPECT_EQ(Text(camera.GetViewMatrix()), waiting);
    }

    physics->closed.store(false);
    ASSERT_TRUE(WaitForTheThread());
    EXPECT_FALSE(view->IsSceneBeingFilled()) << "the thread ended; the view reads the scene again";
    view->OnLoadFinished();
    camera.UpdateView();
    const std::string framed = Text(camera.GetViewMatrix());
    EXPECT_NE(framed, waiting) << "the load's end frames the model";
    // The same turn that had no effect during the load works now, which shows that the load held
    // it back and not that the input does nothing.
    view->RotateLeftRight(0.4f);
    camera.UpdateView();
    EXPECT_NE(Text(camera.GetViewMatrix()), framed) << "the camera turns again";
}

// A loaded model's copies of a part, covered alike and placed alike in rigid elements of their
// own, draw from one vertex buffer; a copy covered otherwise has its own, and a record rebuilt
// after the load gets a buffer of its own without touching the one the others draw from.
TEST_F(SceneControlLoadingTest, ALoadedModelsPartsPlacedAlikeDrawFromOneBuffer)
{
    // Lays 70 loose bricks in a row at z = 0, from x = 0 to x = 690, and one stacked pair at z =
    // 50. The loose bricks are covered alike and should share a buffer, while the lower brick of
    // the pair has its studs covered.
    RefPointer<StorageScene2> tree = Make<StorageScene2>();
    // More loose bricks than a change builds at once, so the load's records are pending.
    constexpr u32 kLoose = 70;
    for (u32 i = 0; i < kLoose; ++i)
        AddStored(*tree, Brick2x4, Vector3(10.0f * static_cast<float>(i), 0.0f, 0.0f));
    AddStored(*tree, Brick2x4, Vector3(0.0f, 0.0f, 50.0f));
    AddStored(*tree, Brick2x4, Vector3(0.0f, 0.96f, 50.0f));
    OfferInPalette(*tree);
    LoadAndFinish(tree.Get());
    ASSERT_TRUE(view->HasLoadedModel());
    ASSERT_TRUE(view->HasPendingMeshes());
    // Builds what is still waiting, because the loop below demands a vertex buffer from every
    // record.
    view->FinishPendingMeshes();

    // Looks at the first mesh of a record and gives null when there is none or when it is not a
    // SingleMesh.
    const auto bufferOf = [&](const View::BIBrick& record) {
        const auto* mesh =
            record.meshes.IsEmpty() ? nullptr : dynamic_cast<SingleMesh*>(record.meshes[0].mesh.Get());
        return mesh ? mesh->GetVertexBuffer() : nullptr;
    };
    std::set<const VertexBuffer*> loose;
    const VertexBuffer* stacked = nullptr;
    const View::BIBrick* firstLoose = nullptr;
    for (const View::BIBrick& record : view->GetMeshRecords())
    {
        ASSERT_NE(bufferOf(record), nullptr);
        BoundingBox box;
        record.element->GetBoundingBox(box, true);
        // 25 lies halfway between the row at z = 0 and the pair at z = 50, so the centre of the
        // box tells them apart.
        if (box.GetCenter().z > 25.0f)
            stacked = bufferOf(record);
        else
        {
            loose.insert(bufferOf(record));
            firstLoose = firstLoose ? firstLoose : &record;
        }
    }
    ASSERT_EQ(view->GetMeshRecords().GetSize(), kLoose + 1) << "the stacked pair is one rigid element";
    EXPECT_EQ(loose.size(), 1u) << "every loose brick draws from one buffer";
    ASSERT_NE(stacked, nullptr);
    EXPECT_EQ(loose.count(stacked), 0u) << "covered studs make another buffer";

    const VertexBuffer* shared = *loose.begin();
    // Noted before the rebuild, to show at the end that the shared buffer was not written to.
    const u32 sharedIndices = shared->GetIndexCount();
    // Read before the update, because firstLoose points into the view's list of records, which the
    // update may change.
    RigidElement* rebuilt = firstLoose->element;
    view->UpdateRigidElementMeshes({}, BasicArray<RigidElement*>{rebuilt}, {});
    u32 stillShared = 0;
    for (const View::BIBrick& record : view->GetMeshRecords())
    {
        if (record.element == rebuilt)
        {
            EXPECT_NE(bufferOf(record), shared) << "a rebuilt record makes its own buffer";
        }
        stillShared += bufferOf(record) == shared ? 1 : 0;
    }
    // One of the 70 loose records left the shared buffer, so 69 still draw from it; the stacked
    // pair did not use it before either.
    EXPECT_EQ(stillShared, kLoose - 1);
    EXPECT_EQ(shared->GetIndexCount(), sharedIndices);
}

// Each kind of stored brick is matched against the palette once a load, and bricks of the
// same design in other colours find their own palette bricks.
TEST_F(SceneControlLoadingTest, EveryLoadedBrickKeepsThePaletteBrickOfItsColour)
{
    RefPointer<StorageScene2> tree = Make<StorageScene2>();
    // Even places stay red and odd ones turn steel, three of each. The colours alternate so that a
    // match remembered from the previous brick by design alone would give the wrong palette brick.
    for (u32 i = 0; i < 6; ++i)
    {
        const Vector3 at(10.0f * static_cast<float>(i), 0.0f, 0.0f);
        StorageScene2::Brick* stored = AddStored(*tree, Tile, at);
        if (i % 2 == 1)
            stored->parts[0]->materials[0] = SmallLibrary::kSteel;
    }
    OfferInPalette(*tree);
    LoadAndFinish(tree.Get());
    ASSERT_EQ(scene->GetBricks().GetSize(), 6u);
    for (const RefPointer<Brick>& brick : scene->GetBricks())
    {
        const auto* loaded = dynamic_cast<KIVBrick*>(brick.Get());
        ASSERT_NE(loaded, nullptr);
        const auto* paletteBrick = dynamic_cast<const BrickPalette::Brick*>(loaded->GetPaletteBrick());
        ASSERT_NE(paletteBrick, nullptr);
        ASSERT_EQ(paletteBrick->parts.GetSize(), 1u);
        // Compares the material of the palette brick with that of the loaded part, which differ if
        // a steel tile was given the red tile's palette brick or the other way round.
        EXPECT_EQ(paletteBrick->parts[0]->materials[0], brick->GetParts()[0]->GetMaterial(0));
    }
}

} // namespace
} // namespace VARO
