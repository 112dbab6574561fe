#include "BIGeneratorHost.h"
#include "BIGraphShape.h"
#include "BITestSupport.h"
#include "NoFloatingBrickCheck.h"

#include "KIVLib/BuildingInstructions/BGAutomaticApplication.h"
#include "KIVLib/BuildingInstructions/BIAnalysisHost.h"
#include "KIVLib/BuildingInstructions/BIBrickPrimitive.h"
#include "KIVLib/BuildingInstructions/BIBrickRepository.h"
#include "KIVLib/BuildingInstructions/BIBrickSubstep.h"
#include "KIVLib/BuildingInstructions/BIGeneratorDestructive.h"
#include "KIVLib/BuildingInstructions/BIProducer.h"
#include "KIVLib/BuildingInstructions/BIProgramGeneric.h"
#include "Physics/BulletBrickPhysics.h"
#include "Support/BrickNumbers.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <vector>

// A brick whose parts the instructions place one by one (a wire and its plugs, a flexible rod
// of several bones) is no sub-assembly a person builds apart: its parts stay in the step that
// places the brick.

namespace VARO::Testing {
namespace {

constexpr u32 WireWithPlugs = 900200;
constexpr u32 FlexibleRod = 58124;
constexpr u32 Plate2x6 = 3795;
constexpr u32 Brick1x2 = 3004;

struct PlacedDesign
{
    u32 design;
    Vector3 position;
};

// A 2x4 brick, a plate reaching one stud over it and a 1x2 brick hung under the overhang.
std::vector<PlacedDesign> BricksUnderAnOverhangWith(const PlacedDesign& loose)
{
    return {{Brick2x4, Vector3(0.0f, 0.0f, 0.0f)},
            {Plate2x6, Vector3(0.0f, 0.96f, 0.8f)},
            {Brick1x2, Vector3(0.4f, 0.0f, 2.4f)},
            loose};
}

// How the guide places its bricks: per list (the model's and each substep's), its substeps
// of one model brick, and where each primitive went as (list, step within it).
struct PlacedParts
{
    std::vector<std::string> oneBrickSubsteps;
    std::map<BIBrickPrimitive*, std::vector<std::pair<const BIEvent::EventList*, u32>>> places;
};

PlacedParts WalkGuide(const BISubstepEventMap& lists)
{
    PlacedParts walked;
    std::vector<const BIEvent::EventList*> pending{lists.Lookup(nullptr)};
    while (!pending.empty())
    {
        const BIEvent::EventList* list = pending.back();
        pending.pop_back();
        if (!list)
            continue;
        u32 step = 0;
        for (const RefPointer<BIEvent>& event : *list)
        {
            if (event->GetKind() == BIEvent::StepKind)
                ++step;
            BIBrick* brick = event->GetBrick();
            if (!brick)
                continue;
            if (brick->IsPrimitive())
            {
                walked.places[static_cast<BIBrickPrimitive*>(brick)].emplace_back(list, step);
                continue;
            }
            if (BIBrick::CountModelBricks(brick->GetPrimitives()) < 2)
            {
                std::ostringstream text;
                text << "a sub-assembly of " << brick->GetPrimitiveCount() << " parts of one brick";
                walked.oneBrickSubsteps.push_back(text.str());
            }
            pending.push_back(lists.Lookup(static_cast<BIBrickSubstep*>(brick)));
        }
    }
    return walked;
}

InterfacePointer<BaseBrickPhysics> SubstepBricksPhysics()
{
    return InterfacePointer<BaseBrickPhysics>::Adopt(BulletBrickPhysics::GetInstance());
}

// A 2x4 brick and a loose wire, the repository's primitives made of them: the brick's one
// and the wire's three.
struct BrickAndWire
{
    explicit BrickAndWire(BIBrickRepository& repository)
    {
        RefPointer<StorageScene2> tree{new StorageScene2};
        world.Add(*tree, Brick2x4, PlacedAt(Vector3(0.0f, 0.0f, 0.0f)));
        world.Add(*tree, WireWithPlugs, PlacedAt(Vector3(4.8f, 0.0f, 0.0f)));
        world.Load(*tree);
        repository.Build(*world.scene);
        repository.CollectUnusedPrimitives(all);
        for (BIBrickPrimitive* primitive : all)
        {
            u32 sharing = 0;
            for (BIBrickPrimitive* other : all)
                sharing += BIBrick::AreOfOneModelBrick(primitive, other) ? 1u : 0u;
            if (sharing == 3)
                wire.Insert(primitive);
            else
                brick = primitive;
        }
    }

    InstructionScene world{SubstepBricksPhysics()};
    BIBrick::PrimitiveSet all;
    BIBrick::PrimitiveSet wire;
    BIBrickPrimitive* brick = nullptr;
};

struct SubstepBricksHost : BIAnalysisHost
{
    BIBrickRepository& GetRepository() override { return *repository; }
    bool IsCancelled() const override { return false; }
    void StepAnalysisProgress() override {}

    RefPointer<BIBrickRepository> repository = Make<BIBrickRepository>();
};

TEST(SubstepBricksTest, ThePartsOfOneBrickMakeNoSubstepOfTheirOwn)
{
    SubstepBricksHost host;
    BrickAndWire model(*host.repository);
    ASSERT_EQ(model.all.GetSize(), 4u);
    ASSERT_EQ(model.wire.GetSize(), 3u);
    ASSERT_TRUE(model.brick);
    EXPECT_EQ(BIBrick::CountModelBricks(model.all), 2u);

    BIProducer producer("", host);
    BIAnalyzer* groups = producer.GetAnalyzers()[0].Get();
    BIAnalyzer::SubstepArray substeps;
    EXPECT_FALSE(groups->CreateSubstep(model.wire, substeps, 2, 0)) << "three parts, one brick";
    EXPECT_FALSE(groups->CreateSubstep(model.all, substeps, 3, 0)) << "four parts, but two bricks of three";
    EXPECT_TRUE(groups->CreateSubstep(model.all, substeps, 2, 0)) << "two bricks";
    EXPECT_EQ(substeps.GetSize(), 1u);

    // Nor is what is left of a row once its other bricks are taken.
    BIBrick::PrimitiveSet taken;
    taken.Insert(model.brick);
    EXPECT_FALSE(Make<BIBrickSubstep>(model.all, nullptr, 1.0f)->CreateRemainder(taken));
}

// Taking a model apart, a piece that is one brick of several parts comes off a part at a
// time, not as a separate group of its own.
TEST(SubstepBricksTest, APieceOfOneBrickComesOffPartByPart)
{
    GeneratorHost host;
    BrickAndWire model(*host.repository);
    ASSERT_EQ(model.wire.GetSize(), 3u);
    // A chain of four apart from the wire: the wire is the smaller separate group.
    const GraphShape chain(4, {{0, 1}, {1, 2}, {2, 3}});
    BIBrick::PrimitiveSet primitives = chain.All();
    BIBrick::BrickSet bricks;
    for (BIBrickPrimitive* primitive : model.wire)
        primitives.Insert(primitive);
    for (BIBrickPrimitive* primitive : primitives)
        bricks.Insert(primitive);
    host.Enter(primitives);
    RefPointer<BIGeneratorDestructive> generator = Make<BIGeneratorDestructive>(host);
    ASSERT_TRUE(generator->Decompose(bricks, BIEvent::EventList(), nullptr, true));
    BIEvent::EventList list;
    generator->CopyEvents(list);
    u32 placed = 0;
    for (const RefPointer<BIEvent>& event : list)
    {
        BIBrick* brick = event->GetBrick();
        if (!brick)
            continue;
        EXPECT_TRUE(brick->IsPrimitive()) << "a substep of " << brick->GetPrimitiveCount() << " parts";
        ++placed;
    }
    EXPECT_EQ(placed, 7u);
}

TEST(SubstepBricksTest, TheGuideBuildsNoSubassemblyOfOneBrickOfSeveralParts)
{
    struct Case
    {
        const char* name;
        PlacedDesign loose;
    };
    const Case cases[] = {
        {"a wire with its plugs beside the bricks", {WireWithPlugs, Vector3(4.8f, 0.0f, 0.0f)}},
        {"a flexible rod beside the bricks", {FlexibleRod, Vector3(4.8f, 0.5f, 0.0f)}},
    };
    for (const Case& model : cases)
    {
        SCOPED_TRACE(model.name);
        InstructionScene world(SubstepBricksPhysics());
        RefPointer<StorageScene2> tree{new StorageScene2};
        for (const PlacedDesign& placed : BricksUnderAnOverhangWith(model.loose))
            world.Add(*tree, placed.design, PlacedAt(placed.position));
        world.Load(*tree);
        RefPointer<BGAutomaticApplication> application = Make<BGAutomaticApplication>(nullptr);
        application->Initialize(world.scene.Get(), nullptr);
        application->SetProgram(Make<BIProgramGeneric>(true, true, 0.5f, 0.5f, 0.5f));
        ASSERT_GE(application->GenerateAll(), 0);
        application->ApplyTopLevelEvents();
        u32 modelPrimitives = 0;
        for (const RefPointer<BIBrick>& brick : application->GetRepository().GetBricks())
            modelPrimitives += brick->IsPrimitive() ? 1u : 0u;
        ASSERT_GT(modelPrimitives, 4u) << "the loose brick is placed part by part";

        const PlacedParts walked = WalkGuide(application->GetSubstepEventMap());
        EXPECT_TRUE(walked.oneBrickSubsteps.empty()) << walked.oneBrickSubsteps.front();
        EXPECT_EQ(walked.places.size(), modelPrimitives) << "every part is placed";
        // The loose brick's parts all go in one step of one list.
        BIBrickPrimitive* anyPartOfLoose = nullptr;
        for (const auto& [primitive, places] : walked.places)
        {
            EXPECT_EQ(places.size(), 1u) << "a part is placed once";
            for (const auto& [other, otherPlaces] : walked.places)
            {
                if (other != primitive && BIBrick::AreOfOneModelBrick(primitive, other))
                {
                    anyPartOfLoose = primitive;
                    EXPECT_EQ(places.front(), otherPlaces.front()) << "the parts of one brick share a step";
                }
            }
        }
        EXPECT_TRUE(anyPartOfLoose) << "the loose brick has several parts";
        EXPECT_TRUE(HasNoFloatingBrick(application->GetSubstepEventMap()));
    }
}

} // namespace
} // namespace VARO::Testing
