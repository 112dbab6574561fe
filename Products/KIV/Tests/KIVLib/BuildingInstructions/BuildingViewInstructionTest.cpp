/*
 * Runs building instructions through a whole view: opening a model, saving it, editing it and
 * generating a new guide on a worker thread. The first fixture opens stored models and listens for
 * instruction changes. The second adds a generator with a progress dialog and stands in for the
 * main loop, because the worker hands some of its jobs to the main thread and its end is only
 * noticed on a tick. Observers record what they are told, and the tests compare those records with
 * the view's state.
 */
#include "KIVLib/BuildingInstructions/BI.h"

#include "../BuildingView/SceneControlTestSupport.h"
#include "Base/SystemUpdater.h"
#include "KIVLib/BuildingInstructions/BGAutomaticApplication.h"
#include "KIVLib/BuildingInstructions/BIProgramGeneric.h"
#include "KIVLib/BuildingInstructions/BIStorage.h"
#include "KIVLib/BuildingInstructions/BuildingGuideGenerateThread.h"
#include "KIVLib/BuildingInstructions/BuildingGuideGenerator.h"
#include "KIVLib/BuildingInstructions/BuildingGuideObserver.h"
#include "Resources/LocalizedString.h"
#include "UI/ProgressBarDialog.h"
#include "ModelIO/ModelLoaderQBZML5.h"
#include "Support/FakePhysics/FakeBrickPhysics.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace VARO {
namespace {

using namespace Testing;

// Counts the notifications besides keeping the last value: last starts as false, so by itself it
// could not tell "told false" from "never told".
class GuideCount : public BuildingGuideObserver
{
public:
    void OnBuildingGuideChanged(bool hasInstruction) override
    {
        ++changes;
        last = hasInstruction;
    }
    int changes = 0;
    bool last = false;
};

// The shape of a model's first instruction: step names, parts by design and cameras by name.
std::string Shape(const BasicArray<RefPointer<StorageScene2::BIEvent>>& events)
{
    std::string text;
    for (const RefPointer<StorageScene2::BIEvent>& event : events)
    {
        // The kind decides the cast. Steps are followed into their own events, and the brackets
        // keep the nesting visible: a step A with two bricks of design 3001 reads "A[3001 3001 ]".
        if (event->kind == StorageScene2::BIEvent::StepKind)
        {
            const auto& step = static_cast<const StorageScene2::BIStep&>(*event);
            text += std::string(step.name.ToUTF8().GetData()) + "[" + Shape(step.events) + "]";
        }
        else if (event->kind == StorageScene2::BIEvent::CameraKind)
        {
            const auto& camera = static_cast<const StorageScene2::BICamera&>(*event);
            text +=
                "camera " + std::string(camera.camera ? camera.camera->name.ToUTF8().GetData() : "") + " ";
        }
        else
        {
            // Whatever is neither a step nor a camera is read as a part, so a new kind of event
            // needs a branch of its own here. A part event without a part shows as 0.
            const auto& part = static_cast<const StorageScene2::BIPart&>(*event);
            text += std::to_string(part.part ? part.part->designID : 0) + " ";
        }
    }
    return text;
}

class BuildingViewInstructionTest : public SceneControlFixture<UnskinnedView>
{
protected:
    BuildingViewInstructionTest() : SceneControlFixture("viewinstruction") {}

    void SetUp() override
    {
        // Must come before the view is created, since the view gets its instruction object when it
        // is made. The assertion below checks that it did.
        BI::RegisterWithBuildingView();
        ASSERT_NO_FATAL_FAILURE(CreateInitializedView());
        ASSERT_TRUE(BI::From(view->GetBI()));
        guide->Connect(BI::From(view->GetBI()));
    }
    void TearDown() override
    {
        // The observer lets go while the view and its instruction still exist. The maker is static
        // and would outlast this test, so it is reset once the base has torn down.
        guide->Disconnect();
        SceneControlFixture::TearDown();
        BuildingInstructionHolder::SetMaker(nullptr);
    }

    // Reads a stored model from the test data without opening it, so a test can look at the tree
    // or change it before the view loads it.
    RefPointer<StorageScene2> ReadFixture(const std::string& name = "HouseWithInstruction.qbzml")
    {
        std::ifstream in(std::string(KIVMAKER_KIVLIB_TEST_DATA) + "/BuildingInstructions/" + name);
        std::stringstream text;
        text << in.rdbuf();
        RefPointer<StorageScene2> tree(new StorageScene2);
        RefPointer<ModelLoaderQBZML5> reader(new ModelLoaderQBZML5(database.Get()));
        EXPECT_TRUE(reader->Read(AString(text.str().c_str()), *tree, 0));
        return tree;
    }

    // Loads the tree as the program would and returns once the scene is filled. Loading runs on
    // another thread, so this waits in steps of a millisecond, 30000 at most, and then finishes
    // the load itself, as no main loop runs here. A failure only leaves this function, which is
    // why the calls are wrapped in ASSERT_NO_FATAL_FAILURE.
    void Open(StorageScene2* tree)
    {
        ASSERT_TRUE(view->StartModelLoad(tree));
        for (int tick = 0; tick < 30000 && view->IsLoading(); ++tick)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_FALSE(view->IsLoading());
        view->OnLoadFinished();
    }

    BI* Instruction() const { return BI::From(view->GetBI()); }

    RefPointer<GuideCount> guide{new GuideCount};
};

TEST_F(BuildingViewInstructionTest, AModelOpensWithItsInstructionAndSavesItBack)
{
    RefPointer<StorageScene2> tree = ReadFixture();
    ASSERT_EQ(tree->buildingInstructions.GetSize(), 1u);
    const std::string stored = Shape(tree->buildingInstructions[0].events);
    ASSERT_EQ(stored, "camera front HouseStep1[3001 3001 ]HouseStep2[HouseStep2Substep1[3068 ]"
                      "HouseStep2Substep2[3068 ]]");

    ASSERT_NO_FATAL_FAILURE(Open(tree.Get()));
    ASSERT_EQ(scene->GetBricks().GetSize(), 4u);
    EXPECT_TRUE(Instruction()->HasInstruction()) << "the load itself keeps the instruction";
    EXPECT_EQ(Instruction()->GetName(), String("House"));
    EXPECT_TRUE(guide->last);

    // Saved into a fresh tree, so whatever is found there was written by the view and is not left
    // over from the loaded file.
    RefPointer<StorageScene2> saved(new StorageScene2);
    view->SaveToStorageScene2(*saved);
    ASSERT_EQ(saved->buildingInstructions.GetSize(), 1u);
    EXPECT_EQ(saved->buildingInstructions[0].name, String("House"));
    EXPECT_EQ(Shape(saved->buildingInstructions[0].events), stored);

    // Moving a brick makes the instruction wrong: it goes.
    guide->changes = 0;
    Brick* moved = scene->GetBricks()[2].Get();
    view->SetElementTransforms({{ElementOf(moved), Translation(Vector3(30.0f, 0.0f, 0.0f))}}, false);
    EXPECT_FALSE(Instruction()->HasInstruction());
    // How many notifications one edit causes is left open. What counts is that there was one and
    // that the last said there is no instruction.
    EXPECT_GE(guide->changes, 1);
    EXPECT_FALSE(guide->last);
    RefPointer<StorageScene2> edited(new StorageScene2);
    view->SaveToStorageScene2(*edited);
    EXPECT_TRUE(edited->buildingInstructions.IsEmpty());
}

TEST_F(BuildingViewInstructionTest, AnInstructionThatCannotBeReadLeavesTheModelWithoutOne)
{
    RefPointer<StorageScene2> tree = ReadFixture();
    // A part outside any step makes the stored instruction unplayable.
    tree->buildingInstructions[0].events.Append(Make<StorageScene2::BIPart>(tree->bricks[0]->parts[0].Get()));

    ASSERT_NO_FATAL_FAILURE(Open(tree.Get()));
    EXPECT_EQ(scene->GetBricks().GetSize(), 4u);
    EXPECT_FALSE(Instruction()->HasInstruction());
    // The save must not carry the unreadable instruction on: the new tree has none, while the
    // bricks are all in the scene.
    RefPointer<StorageScene2> saved(new StorageScene2);
    view->SaveToStorageScene2(*saved);
    EXPECT_TRUE(saved->buildingInstructions.IsEmpty());

    // Emptying the view empties the instruction, and says so.
    ASSERT_NO_FATAL_FAILURE(Open(ReadFixture().Get()));
    ASSERT_TRUE(Instruction()->HasInstruction());
    view->Clear();
    EXPECT_FALSE(Instruction()->HasInstruction());
    EXPECT_FALSE(guide->last);
}

// Three bricks, one of which never reaches the scene (its bone is misspelt), with a guide
// that holds the two left as one step of steps: played as stored, the whole model would be a
// substep inside itself. The guide goes, the bricks stay, and a new guide plays to its end.
TEST_F(BuildingViewInstructionTest, AGuideThatCannotBePlayedAsStoredIsRefusedAndANewOnePlays)
{
    RefPointer<StorageScene2> tree = ReadFixture("GuideNamingAMisspeltBone.qbzml");
    ASSERT_EQ(tree->buildingInstructions.GetSize(), 1u);
    ASSERT_NO_FATAL_FAILURE(Open(tree.Get()));
    ASSERT_EQ(scene->GetBricks().GetSize(), 2u);

    // As the guide mode plays a model: from its stored instruction when it has one.
    RefPointer<BGAutomaticApplication> player = Make<BGAutomaticApplication>(nullptr);
    // The stored guide has been refused by now, as the end of the test confirms, so the player has
    // to work out a new one from the scene.
    player->Initialize(scene.Get(), Instruction()->GetStorage().Get());
    player->SetProgram(Make<BIProgramGeneric>(true, true, 0.5f, 0.5f, 0.5f));
    ASSERT_GE(player->GenerateAll(), 0);
    BIEvent::EventList applied;
    u32 steps = 0;
    // The limit of 10 keeps a guide that never ends from hanging the test. Fewer than 10 steps
    // means NextStep itself reported that there was nothing left.
    while (steps < 10 && player->NextStep(applied, nullptr))
        ++steps;
    EXPECT_LT(steps, 10u);
    EXPECT_TRUE(player->IsAtEnd());
    // Gathers the bricks from the events that were played. Finding 2 shows that the guide reaches
    // both bricks in the scene and not just its own end.
    BIBrick::PrimitiveSet placed;
    EXPECT_TRUE(
        BIStorage::CollectPlayedPrimitives(player->GetSubstepEventMap(), player->GetTopLevelEvents(), placed, 0));
    EXPECT_EQ(placed.GetSize(), 2u);
    player->Clear();

    EXPECT_FALSE(Instruction()->HasInstruction());
    EXPECT_EQ(scene->GetBricks().GetSize(), 2u);
}

TEST_F(BuildingViewInstructionTest, NoModelOpensWhileInstructionsAreGenerated)
{
    RefPointer<StorageScene2> tree = ReadFixture();
    // Stands in for a running generation without starting a worker. Once the matching
    // EndGeneration is called, the same tree opens normally.
    Instruction()->BeginGeneration();
    EXPECT_FALSE(view->StartModelLoad(tree.Get()));
    Instruction()->EndGeneration();
    ASSERT_NO_FATAL_FAILURE(Open(tree.Get()));
    EXPECT_TRUE(Instruction()->HasInstruction());
}

// Keeps what the generation shows.
struct ShownProgress : ProgressBarDialog
{
    using ProgressBarDialog::ProgressBarDialog;
    // Records the value and then passes it on, so the dialog still behaves as it does in the
    // program.
    void SetProgress(float value, float maximum) override
    {
        progress.push_back({value, maximum});
        ProgressBarDialog::SetProgress(value, maximum);
    }
    void SetText(const String& message) override
    {
        texts.push_back(message.ToUTF8().GetData());
        ProgressBarDialog::SetText(message);
    }
    std::vector<std::pair<float, float>> progress;
    std::vector<std::string> texts;
};

// An empty list means that no end has been reported yet, which is what RunToEnd waits on. Each
// further generation adds an entry.
struct GenerationEnd : BuildingGuideGeneratorObserver
{
    void OnGenerationFinished(bool success) override { results.push_back(success); }
    std::vector<bool> results;
};

// Lets go of the generator as soon as it reports the end, as a command may.
struct LetGoOnEnd : BuildingGuideGeneratorObserver
{
    // Refers to the fixture's own pointer instead of taking a second reference. Clearing it can
    // therefore destroy the generator in the middle of its own notification.
    explicit LetGoOnEnd(RefPointer<BuildingGuideGenerator>& generator) : held(generator) {}
    void OnGenerationFinished(bool) override { held = nullptr; }
    RefPointer<BuildingGuideGenerator>& held;
};

// Cancels the generation from its own thread when the first progress comes.
struct CancelOnProgress : BGAutomaticApplicationObserver
{
    void OnProgress(float fraction) override
    {
        fractions.push_back(fraction);
        if (cancel)
            GetSubject()->Cancel();
    }
    std::vector<float> fractions;
    // Set to false, the observer only records the fractions and lets the run go to its end.
    bool cancel = true;
};

class BuildingGuideGeneratorTest : public BuildingViewInstructionTest
{
protected:
    void SetUp() override
    {
        // The view must exist first, since both the generator and the dialog are made from it.
        BuildingViewInstructionTest::SetUp();
        generator = Make<BuildingGuideGenerator>(view.Get());
        dialog = Make<ShownProgress>(view->GetManager());
        generator->ShowProgressDialog(dialog);
        end->Connect(generator.Get());
    }
    void TearDown() override
    {
        end->Disconnect();
        // Released while the view is still there, because the base tear-down takes the view away.
        generator = nullptr;
        BuildingViewInstructionTest::TearDown();
    }

    // Ticks as the main loop does, the worker's main-thread jobs included, until the
    // generation has ended.
    void RunToEnd()
    {
        // Stops at the first reported end or after 60000 ticks. When the time runs out the results
        // stay empty, and the caller's check of them fails. A test that generates twice must clear
        // the results in between, or this returns at once.
        for (int tick = 0; tick < 60000 && end->results.empty(); ++tick)
        {
            // Objects waiting to join the updater are connected first, so that the update right
            // after already reaches them.
            SystemUpdater::ConnectQueued();
            SystemUpdater::Get()->Update();
            generator->Update();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    RefPointer<BuildingGuideGenerator> generator;
    RefPointer<GenerationEnd> end{new GenerationEnd};
    RefPointer<ShownProgress> dialog;
};

TEST_F(BuildingGuideGeneratorTest, AGenerationStoresTheInstructionAndMarksTheModelModified)
{
    RefPointer<StorageScene2> tree = ReadFixture();
    ASSERT_NO_FATAL_FAILURE(Open(tree.Get()));
    // Opening may have left the flag in either state, so it is reset here. The later check then
    // shows that the generation set it.
    view->SetModified(false);
    // Holding the old storage keeps its address in use, so the comparison of pointers further down
    // cannot be misled by a new storage at the same place.
    const RefPointer<BIStorage> before = Instruction()->GetStorage();
    ASSERT_TRUE(generator->Generate(true));
    EXPECT_FALSE(Instruction()->HasInstruction()) << "cleared first";
    RunToEnd();
    ASSERT_EQ(end->results, std::vector<bool>{true});
    ASSERT_FALSE(dialog->progress.empty());
    EXPECT_EQ(dialog->progress.front(), (std::pair<float, float>(0.0f, 10.0f))) << "the first tick";
    // After the first tick, which shows 0 of 10, the scale is 100 for the rest of the run.
    for (size_t tick = 1; tick < dialog->progress.size(); ++tick)
        EXPECT_EQ(dialog->progress[tick].second, 100.0f);
    EXPECT_EQ(dialog->texts, std::vector<std::string>{LocalizedString::TextOf("GENERATINGBUILDINGGUIDE").ToUTF8().GetData()});
    EXPECT_TRUE(Instruction()->HasInstruction());
    EXPECT_NE(Instruction()->GetStorage().Get(), before.Get());
    EXPECT_TRUE(view->IsModified());
    EXPECT_FALSE(Instruction()->IsGenerating());
    EXPECT_EQ(generator->GetThread(), nullptr);
    EXPECT_FALSE(generator->GetApplication()->HasGenerator());
}

TEST_F(BuildingGuideGeneratorTest, ACancelledGenerationLeavesTheStoredInstruction)
{
    RefPointer<StorageScene2> tree = ReadFixture();
    ASSERT_NO_FATAL_FAILURE(Open(tree.Get()));
    view->SetModified(false);
    const RefPointer<BIStorage> stored = Instruction()->GetStorage();
    // Cancels at each progress it hears. The run does not break off at the first call: 0.33 and
    // 0.66 both arrive, but 1.0 does not.
    RefPointer<CancelOnProgress> canceller = Make<CancelOnProgress>();
    canceller->Connect(generator->GetApplication());
    // With false the stored instruction is kept and replayed. With true, as in the test above, it
    // is cleared first.
    ASSERT_TRUE(generator->Generate(false));
    RunToEnd();
    canceller->Disconnect();
    EXPECT_EQ(end->results, std::vector<bool>{false});
    // The stored instruction is replayed, not generated: its first progress is a third.
    EXPECT_EQ(canceller->fractions, (std::vector<float>{0.33f, 0.66f}));
    EXPECT_EQ(Instruction()->GetStorage().Get(), stored.Get());
    EXPECT_TRUE(Instruction()->HasInstruction());
    EXPECT_FALSE(view->IsModified());
}

TEST_F(BuildingGuideGeneratorTest, ProgressShowsWholePercentsRoundedDown)
{
    RefPointer<StorageScene2> tree = ReadFixture();
    ASSERT_NO_FATAL_FAILURE(Open(tree.Get()));
    ASSERT_TRUE(generator->Generate(false));
    BuildingGuideGenerateThread* thread = generator->GetThread();
    ASSERT_TRUE(thread);
    // The worker has to be done before the calls below, or its own progress could overwrite the
    // value under test.
    thread->WaitUntilFinished();
    // 0.999 must show as 99, so 100 appears only when the work is really complete.
    for (const auto& [fraction, percent] : {std::pair<float, u32>(0.999f, 99), {0.5f, 50}, {1.0f, 100}, {0.0f, 0}})
    {
        generator->OnProgress(fraction);
        EXPECT_EQ(thread->GetProgress(), percent) << fraction;
    }
    RunToEnd();
    // A late progress call after the generation has ended must not disturb the reported result.
    generator->OnProgress(0.5f);
    EXPECT_EQ(end->results, std::vector<bool>{true});
}

// The edit mode's side panel takes the left of the client area and the view's holder the
// rest; the guide shows the view across the whole client area, which is what its cameras
// must be framed for.
TEST_F(BuildingGuideGeneratorTest, TheCamerasAreFramedForTheViewAsWideAsTheGuideShowsIt)
{
    struct Case
    {
        const char* name;
        Rect holder;
        Vector2 framed;
    };
    RefPointer<StorageScene2> tree = ReadFixture();
    ASSERT_NO_FATAL_FAILURE(Open(tree.Get()));
    // In the first case the holder starts at 300 and is 700 wide, and the frame must still be 300
    // + 700 = 1000 wide. In the second the holder already fills the area.
    for (const Case& c : {Case{"beside the side panel", Rect(Vector2(300.0f, 0.0f), 700.0f, 600.0f), Vector2(1000.0f, 600.0f)},
                          Case{"the panel slid out", Rect(Vector2(0.0f, 0.0f), 1000.0f, 600.0f), Vector2(1000.0f, 600.0f)}})
    {
        SCOPED_TRACE(c.name);
        const RefPointer<Control> area = Make<Control>(controls.Get());
        ASSERT_TRUE(area->Create(controls->GetBackground(), nullptr, 7, Rect(Vector2(), 1000.0f, 600.0f), 0, true));
        const RefPointer<Control> holder = Make<Control>(controls.Get());
        ASSERT_TRUE(holder->Create(area.Get(), nullptr, 7, c.holder, 0, true));
        // Remembered so that the view can go back to where the fixture had it.
        Control* const formerParent = view->GetParent();
        ASSERT_TRUE(view->SetParent(holder.Get(), nullptr));
        view->SetRectangle(Vector2(), c.holder.GetSize(), false);
        // The results of the case before would make RunToEnd return without a single tick.
        end->results.clear();
        ASSERT_TRUE(generator->Generate(true));
        RunToEnd();
        EXPECT_EQ(end->results, std::vector<bool>{true});
        const Vector2 framed = generator->GetApplication()->GetViewSize();
        EXPECT_EQ(framed.x, c.framed.x);
        EXPECT_EQ(framed.y, c.framed.y);
        // The view is moved back before the area is detached. Otherwise it would leave together
        // with the area, and the next case and the tear-down would find it in the wrong place.
        view->SetParent(formerParent, nullptr);
        area->SetParent(nullptr, nullptr);
    }
}

TEST_F(BuildingGuideGeneratorTest, ReleasingTheGeneratorMidwayLetsTheWorkerFinishItsMainThreadJobs)
{
    RefPointer<StorageScene2> tree = ReadFixture();
    ASSERT_NO_FATAL_FAILURE(Open(tree.Get()));
    ASSERT_TRUE(generator->Generate(true));
    // No tick has run: a worker waiting for the camera finder's set-up on the main thread
    // gets it while the generator lets go.
    end->Disconnect();
    // Drops the generator while its worker may still be running. The release has to wait for the
    // worker and serve its main-thread jobs meanwhile, or the two would wait for each other.
    generator = nullptr;
    EXPECT_FALSE(Instruction()->IsGenerating());
    // No end was reported before the observer left, since no tick had run.
    EXPECT_TRUE(end->results.empty());
}

TEST_F(BuildingGuideGeneratorTest, ASavedGuideIsReplayedAfterTheModelIsOpenedAgain)
{
    RefPointer<StorageScene2> tree = ReadFixture();
    ASSERT_NO_FATAL_FAILURE(Open(tree.Get()));
    ASSERT_TRUE(generator->Generate(true));
    RunToEnd();
    ASSERT_EQ(end->results, std::vector<bool>{true});
    RefPointer<StorageScene2> saved(new StorageScene2);
    view->SaveToStorageScene2(*saved);
    ASSERT_EQ(saved->buildingInstructions.GetSize(), 1u);
    // The shape of the freshly generated guide, which the replayed and saved-again guide must
    // match at the end.
    const std::string shape = Shape(saved->buildingInstructions[0].events);

    ASSERT_NO_FATAL_FAILURE(Open(saved.Get()));
    ASSERT_TRUE(Instruction()->HasInstruction());
    RefPointer<CancelOnProgress> progress = Make<CancelOnProgress>();
    // Only listens this time, so the replay runs through and the list ends with 1.0.
    progress->cancel = false;
    RefPointer<BGAutomaticApplication> application = Make<BGAutomaticApplication>(nullptr);
    progress->Connect(application.Get());
    application->Initialize(scene.Get(), Instruction()->GetStorage().Get());
    application->SetProgram(Make<BIProgramGeneric>(true, true, 0.5f, 0.5f, 0.5f));
    // Calls the application directly, without generator or worker, so the progress arrives on this
    // thread and is complete when the call returns.
    EXPECT_EQ(application->GenerateAll(), 0);
    EXPECT_EQ(progress->fractions, (std::vector<float>{0.33f, 0.66f, 1.0f}));
    application->ApplyTopLevelEvents();
    // The replayed events go into a new storage, which replaces the one they were read from. The
    // second save therefore shows what the replay produced and not the guide as it was loaded.
    RefPointer<BIStorage> again = Make<BIStorage>();
    application->SaveToStorage(*again);
    Instruction()->SetStorage(again);
    RefPointer<StorageScene2> resaved(new StorageScene2);
    view->SaveToStorageScene2(*resaved);
    ASSERT_EQ(resaved->buildingInstructions.GetSize(), 1u);
    EXPECT_EQ(Shape(resaved->buildingInstructions[0].events), shape);
    progress->Disconnect();
}

TEST_F(BuildingGuideGeneratorTest, AnObserverMayLetGoOfTheGeneratorWhenItEnds)
{
    RefPointer<StorageScene2> tree = ReadFixture();
    ASSERT_NO_FATAL_FAILURE(Open(tree.Get()));
    // Connected after the observer from SetUp, which has to record the end as well: RunToEnd uses
    // the generator on every tick, and only that record stops it from ticking again with a null
    // pointer.
    RefPointer<LetGoOnEnd> letGo = Make<LetGoOnEnd>(generator);
    letGo->Connect(generator.Get());
    ASSERT_TRUE(generator->Generate(true));
    RunToEnd();
    EXPECT_EQ(end->results, std::vector<bool>{true});
    EXPECT_EQ(generator.Get(), nullptr);
    EXPECT_TRUE(Instruction()->HasInstruction());
}

// The worker has ended but no tick has collected it yet when the generator goes.
TEST_F(BuildingGuideGeneratorTest, ReleasingTheGeneratorAfterTheWorkerEndedEndsTheGeneration)
{
    RefPointer<StorageScene2> tree = ReadFixture();
    ASSERT_NO_FATAL_FAILURE(Open(tree.Get()));
    ASSERT_TRUE(generator->Generate(true));
    ASSERT_TRUE(Instruction()->IsGenerating());
    BuildingGuideGenerateThread* worker = generator->GetThread();
    ASSERT_TRUE(worker);
    // Serves the worker's main-thread jobs but leaves out the generator's own Update, so the
    // worker ends without the generator having noticed.
    while (worker->IsRunning())
    {
        SystemUpdater::ConnectQueued();
        SystemUpdater::Get()->Update();
        std::this_thread::yield();
    }
    end->Disconnect();
    generator = nullptr;
    // With no tick to collect the worker, the release itself must end the generation. Otherwise
    // the instruction would go on counting as being generated and no model could be opened.
    EXPECT_FALSE(Instruction()->IsGenerating());
    EXPECT_TRUE(end->results.empty());
}

} // namespace
} // namespace VARO
