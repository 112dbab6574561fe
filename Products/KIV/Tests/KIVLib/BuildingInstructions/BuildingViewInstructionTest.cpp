#include "KIVLib/BuildingInstructions/BI.h"

#include "../BuildingView/SceneControlTestSupport.h"
#include "KIVLib/BuildingInstructions/BuildingGuideObserver.h"
#include "ModelIO/ModelLoaderQBZML5.h"
#include "Support/FakePhysics/FakeBrickPhysics.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace VARO {
namespace {

using namespace Testing;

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
        BI::RegisterWithBuildingView();
        ASSERT_NO_FATAL_FAILURE(CreateInitializedView());
        ASSERT_TRUE(BI::From(view->GetBI()));
        guide->Connect(BI::From(view->GetBI()));
    }
    void TearDown() override
    {
        guide->Disconnect();
        SceneControlFixture::TearDown();
        BuildingInstructionHolder::SetMaker(nullptr);
    }

    RefPointer<StorageScene2> ReadFixture()
    {
        std::ifstream in(std::string(KIVMAKER_KIVLIB_TEST_DATA) +
                         "/BuildingInstructions/HouseWithInstruction.qbzml");
        std::stringstream text;
        text << in.rdbuf();
        RefPointer<StorageScene2> tree(new StorageScene2);
        RefPointer<ModelLoaderQBZML5> reader(new ModelLoaderQBZML5(database.Get()));
        EXPECT_TRUE(reader->Read(AString(text.str().c_str()), *tree, 0));
        return tree;
    }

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

TEST_F(BuildingViewInstructionTest, NoModelOpensWhileInstructionsAreGenerated)
{
    RefPointer<StorageScene2> tree = ReadFixture();
    Instruction()->BeginGeneration();
    EXPECT_FALSE(view->StartModelLoad(tree.Get()));
    Instruction()->EndGeneration();
    ASSERT_NO_FATAL_FAILURE(Open(tree.Get()));
    EXPECT_TRUE(Instruction()->HasInstruction());
}

} // namespace
} // namespace VARO
