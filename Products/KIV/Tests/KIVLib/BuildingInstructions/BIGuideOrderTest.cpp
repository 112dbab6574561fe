#include "BITestSupport.h"
#include "NoFloatingBrickCheck.h"
#include "ShippedTemplates.h"

#include "KIVLib/BuildingInstructions/BGAutomaticApplication.h"
#include "KIVLib/BuildingInstructions/BIBrickPrimitive.h"
#include "KIVLib/BuildingInstructions/BIBrickRepository.h"
#include "KIVLib/BuildingInstructions/BIBrickSubstep.h"
#include "KIVLib/BuildingInstructions/BIEventStep.h"
#include "KIVLib/BuildingInstructions/BIProgramGeneric.h"
#include "Physics/BulletBrickPhysics.h"
#include "Support/BrickNumbers.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

// The guides the generator makes of a fixed set of models, written as text and compared with
// the guides recorded in the test data: a change meant to leave the choices alone (making the
// generator faster, say) must leave every one of them as it was. Run with
// KIVMAKER_RECORD_GUIDE_ORDERS set to write the file anew when the choices are meant to change.

namespace VARO::Testing {
namespace {

constexpr float OrderBrickHeight = 0.96f;
constexpr float OrderPlateHeight = 0.32f;
constexpr float OrderPitch = 0.8f;
constexpr u32 OrderPlate2x4 = 3020;

using OrderBricks = std::map<BIBrickPrimitive*, u32>;

// Bricks by their rank among the model's bricks, substeps in brackets with their own list,
// "|" for a step and "|c" for a step that changes the camera.
void WriteList(const BISubstepEventMap& lists, const BIEvent::EventList& list, const OrderBricks& numbers,
               std::ostringstream& out)
{
    for (const RefPointer<BIEvent>& event : list)
    {
        if (event->GetKind() == BIEvent::StepKind)
        {
            out << (static_cast<BIEventStep*>(event.Get())->GetCamera() ? "|c " : "| ");
            continue;
        }
        BIBrick* brick = event->GetBrick();
        if (!brick)
            continue;
        if (brick->IsPrimitive())
        {
            const auto found = numbers.find(static_cast<BIBrickPrimitive*>(brick));
            out << (found == numbers.end() ? 0u : found->second) << ' ';
            continue;
        }
        out << "[ ";
        if (const BIEvent::EventList* own = lists.Lookup(static_cast<BIBrickSubstep*>(brick)))
            WriteList(lists, *own, numbers, out);
        out << "] ";
    }
}

// Generated as the generation host does; null when the generation fails.
RefPointer<BGAutomaticApplication> Generate(Scene* scene)
{
    RefPointer<BGAutomaticApplication> application = Make<BGAutomaticApplication>(nullptr);
    application->Initialize(scene, nullptr);
    application->SetProgram(Make<BIProgramGeneric>(true, true, 0.5f, 0.5f, 0.5f));
    if (application->GenerateAll() < 0)
        return nullptr;
    application->ApplyTopLevelEvents();
    return application;
}

std::string GuideOf(Scene* scene)
{
    RefPointer<BGAutomaticApplication> application = Generate(scene);
    if (!application)
        return "failed";
    OrderBricks numbers;
    for (const RefPointer<BIBrick>& brick : application->GetRepository().GetBricks())
    {
        if (brick->IsPrimitive())
            numbers.emplace(static_cast<BIBrickPrimitive*>(brick.Get()), 0u);
    }
    // The repository's bricks in the order they were made, which follows the model's.
    std::map<u32, BIBrickPrimitive*> bySerial;
    for (const auto& entry : numbers)
        bySerial.emplace(entry.first->GetSerial(), entry.first);
    u32 rank = 1;
    for (const auto& entry : bySerial)
        numbers[entry.second] = rank++;
    const BISubstepEventMap& lists = application->GetSubstepEventMap();
    std::ostringstream out;
    if (const BIEvent::EventList* top = lists.Lookup(nullptr))
        WriteList(lists, *top, numbers, out);
    return out.str();
}

InterfacePointer<BaseBrickPhysics> RealPhysics()
{
    return InterfacePointer<BaseBrickPhysics>::Adopt(BulletBrickPhysics::GetInstance());
}

Matrix3D Across(const Vector3& position)
{
    Matrix3D placement;
    placement.SetRotationY(1.5707963f);
    placement.SetTranslation(position);
    return placement;
}

// A running bond of 2x4 bricks along z; every third course of plates when asked.
void AddWall(InstructionScene& world, StorageScene2& tree, u32 courses, u32 length, bool plates)
{
    float height = 0.0f;
    for (u32 course = 0; course < courses; ++course)
    {
        const bool plateCourse = plates && course % 3 == 2;
        const float shift = course % 2 ? 2.0f * OrderPitch : 0.0f;
        for (u32 k = 0; k < length; ++k)
            world.Add(tree, plateCourse ? OrderPlate2x4 : Brick2x4,
                      PlacedAt(Vector3(0.0f, height, shift + 4.0f * OrderPitch * k)));
        height += plateCourse ? OrderPlateHeight : OrderBrickHeight;
    }
}

// Two pillars of bricks, three apart, under a deck of two courses in a running bond.
void AddBridge(InstructionScene& world, StorageScene2& tree)
{
    for (u32 level = 0; level < 6; ++level)
    {
        world.Add(tree, Brick2x4, PlacedAt(Vector3(0.0f, OrderBrickHeight * level, 0.0f)));
        world.Add(tree, Brick2x4, PlacedAt(Vector3(0.0f, OrderBrickHeight * level, 12.0f * OrderPitch)));
    }
    for (u32 k = 0; k < 3; ++k)
        world.Add(tree, Brick2x4, PlacedAt(Vector3(0.0f, OrderBrickHeight * 6, 2.0f * OrderPitch + 4.0f * OrderPitch * k)));
    for (u32 k = 0; k < 4; ++k)
        world.Add(tree, Brick2x4, PlacedAt(Vector3(0.0f, OrderBrickHeight * 7, 4.0f * OrderPitch * k)));
}

// A stack of 2x2 bricks carrying a cross of 2x4 bricks and plates.
void AddBeamsOnAStack(InstructionScene& world, StorageScene2& tree)
{
    for (u32 level = 0; level < 6; ++level)
        world.Add(tree, Brick2x2, PlacedAt(Vector3(0.0f, OrderBrickHeight * level, 0.0f)));
    world.Add(tree, Brick2x4, PlacedAt(Vector3(0.0f, OrderBrickHeight * 6, -OrderPitch)));
    world.Add(tree, OrderPlate2x4, Across(Vector3(0.0f, OrderBrickHeight * 7, 0.0f)));
    world.Add(tree, OrderPlate2x4, Across(Vector3(-OrderPitch, OrderBrickHeight * 7 + OrderPlateHeight, 0.0f)));
}

std::map<std::string, std::string> CurrentGuides()
{
    std::map<std::string, std::string> guides;
    struct Built
    {
        const char* name;
        void (*build)(InstructionScene&, StorageScene2&);
    };
    const Built built[] = {
        {"wall", [](InstructionScene& w, StorageScene2& t) { AddWall(w, t, 10, 20, false); }},
        {"bricks and plates", [](InstructionScene& w, StorageScene2& t) { AddWall(w, t, 9, 15, true); }},
        {"bridge", AddBridge},
        {"beams on a stack", AddBeamsOnAStack},
    };
    for (const Built& model : built)
    {
        InstructionScene world(RealPhysics());
        RefPointer<StorageScene2> tree{new StorageScene2};
        model.build(world, *tree);
        world.Load(*tree);
        guides[model.name] = GuideOf(world.scene.Get());
    }
    ForEachShippedTemplate([&](const StorageScene2& tree, const std::filesystem::path& path) {
        InstructionScene world(RealPhysics());
        world.Load(tree);
        guides["template " + path.filename().string()] = GuideOf(world.scene.Get());
    });
    return guides;
}

std::filesystem::path RecordedGuidesPath()
{
    return std::filesystem::path(KIVMAKER_KIVLIB_TEST_DATA) / "BuildingInstructions" / "GuideOrders.txt";
}

// Every brick of the model once in the guide, each substep's bricks in its own list.
::testing::AssertionResult PlacesEveryBrickOnce(BGAutomaticApplication& application)
{
    const BISubstepEventMap& lists = application.GetSubstepEventMap();
    std::map<BIBrickPrimitive*, u32> placed;
    std::vector<const BIEvent::EventList*> pending{lists.Lookup(nullptr)};
    while (!pending.empty())
    {
        const BIEvent::EventList* list = pending.back();
        pending.pop_back();
        if (!list)
            return ::testing::AssertionFailure() << "a list is missing";
        for (const RefPointer<BIEvent>& event : *list)
        {
            BIBrick* brick = event->GetBrick();
            if (brick && brick->IsPrimitive())
                ++placed[static_cast<BIBrickPrimitive*>(brick)];
            else if (brick)
                pending.push_back(lists.Lookup(static_cast<BIBrickSubstep*>(brick)));
        }
    }
    u32 bricks = 0;
    for (const RefPointer<BIBrick>& brick : application.GetRepository().GetBricks())
    {
        if (!brick->IsPrimitive())
            continue;
        ++bricks;
        const auto found = placed.find(static_cast<BIBrickPrimitive*>(brick.Get()));
        if (found == placed.end() || found->second != 1)
            return ::testing::AssertionFailure()
                   << "a brick is placed " << (found == placed.end() ? 0u : found->second) << " times";
    }
    if (placed.size() != bricks)
        return ::testing::AssertionFailure() << placed.size() << " bricks placed of " << bricks;
    return ::testing::AssertionSuccess();
}

TEST(GuideOrderTest, TheModelsKeepTheirRecordedGuides)
{
    const std::map<std::string, std::string> guides = CurrentGuides();
    if (std::getenv("KIVMAKER_RECORD_GUIDE_ORDERS"))
    {
        std::ofstream out(RecordedGuidesPath());
        for (const auto& [name, guide] : guides)
            out << name << '\n' << guide << '\n';
        GTEST_SKIP() << "recorded " << guides.size() << " guides";
    }
    std::ifstream in(RecordedGuidesPath());
    std::map<std::string, std::string> recorded;
    std::string name;
    std::string guide;
    while (std::getline(in, name) && std::getline(in, guide))
        recorded[name] = guide;
    ASSERT_EQ(recorded.size(), guides.size());
    for (const auto& [model, current] : guides)
    {
        EXPECT_NE(current, "failed") << model;
        EXPECT_EQ(current, recorded[model]) << model;
    }
}

// Where the program's weights and vetoes leave the order open, a brick that rests on another
// comes after it: nothing goes in under bricks already placed when it could have come first.
TEST(GuideOrderTest, SupportsComeFirstWhereTheProgramLeavesTheOrderOpen)
{
    struct Built
    {
        const char* name;
        void (*build)(InstructionScene&, StorageScene2&);
    };
    const Built built[] = {
        {"bridge", AddBridge},
        {"two courses", [](InstructionScene& w, StorageScene2& t) { AddWall(w, t, 2, 30, false); }},
    };
    for (const Built& model : built)
    {
        InstructionScene world(RealPhysics());
        RefPointer<StorageScene2> tree{new StorageScene2};
        model.build(world, *tree);
        world.Load(*tree);
        RefPointer<BGAutomaticApplication> application = Generate(world.scene.Get());
        ASSERT_TRUE(application) << model.name;
        EXPECT_TRUE(HasNoFloatingBrickInScene(application->GetSubstepEventMap())) << model.name;
        EXPECT_EQ(CountPlacedBeforeTheirSupport(application->GetSubstepEventMap()), 0u) << model.name;
    }
}

// On the real physics: every brick once, and each joined, by the connections the physics
// found, to one placed before it. A wall of 1,000 bricks and plates, and every template.
TEST(GuideOrderTest, ALargeModelIsBuiltWithoutFloatingBricksOnTheRealPhysics)
{
    InstructionScene world(RealPhysics());
    RefPointer<StorageScene2> tree{new StorageScene2};
    AddWall(world, *tree, 20, 50, true);
    world.Load(*tree);
    ASSERT_EQ(world.scene->GetHingedElements().GetSize(), 1u) << "the wall holds together";
    RefPointer<BGAutomaticApplication> application = Generate(world.scene.Get());
    ASSERT_TRUE(application);
    EXPECT_TRUE(PlacesEveryBrickOnce(*application));
    EXPECT_TRUE(HasNoFloatingBrickInScene(application->GetSubstepEventMap()));
    EXPECT_EQ(CountPlacedBeforeTheirSupport(application->GetSubstepEventMap()), 0u);
}

TEST(GuideOrderTest, TheTemplatesAreBuiltWithoutFloatingBricksOnTheRealPhysics)
{
    const int templates = ForEachShippedTemplate([](const StorageScene2& tree, const std::filesystem::path& path) {
        InstructionScene world(RealPhysics());
        world.Load(tree);
        RefPointer<BGAutomaticApplication> application = Generate(world.scene.Get());
        ASSERT_TRUE(application) << path;
        EXPECT_TRUE(PlacesEveryBrickOnce(*application)) << path;
        EXPECT_TRUE(HasNoFloatingBrickInScene(application->GetSubstepEventMap())) << path;
    });
    EXPECT_EQ(templates, 9);
}

} // namespace
} // namespace VARO::Testing
