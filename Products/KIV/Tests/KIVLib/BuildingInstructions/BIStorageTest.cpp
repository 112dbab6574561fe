/*
 * Checks BIStorage from both ends: stored instruction records are loaded, played as a
 * BISubstepEventMap, turned back into storage from events, and saved into a model. The fixture
 * builds seven separate 2x4 bricks and two cameras, and small helpers assemble record trees from
 * them. Saving makes new part records, so the results are compared as text in which each part is
 * traced back to the brick it came from. The refusal tests run tables of records or events and
 * look at the answer as well as at what the storage holds afterwards. Loading needs the bone map
 * and the scene that the fixture filled in its set-up.
 */
#include "KIVLib/BuildingInstructions/BIStorage.h"

#include "BITestSupport.h"
#include "Connectivity/SceneToStorageMaps.h"
#include "KIVLib/BuildingInstructions/BIBrickPrimitive.h"
#include "KIVLib/BuildingInstructions/BIBrickRepository.h"
#include "KIVLib/BuildingInstructions/BIBrickSubstep.h"
#include "KIVLib/BuildingInstructions/BIEventBrick.h"
#include "KIVLib/BuildingInstructions/BIEventJumper.h"
#include "KIVLib/BuildingInstructions/BIEventStep.h"
#include "KIVLib/BuildingInstructions/BIEventUnknown.h"
#include "Support/BrickNumbers.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace VARO {
namespace {

using namespace Testing;
using Records = BasicArray<RefPointer<StorageScene2::BIEvent>>;

// Returns the base event type so that a step can itself be a child of another step. The step gets
// no name here; the names in the expected texts come from saving.
RefPointer<StorageScene2::BIEvent> StepOf(std::initializer_list<RefPointer<StorageScene2::BIEvent>> children)
{
    RefPointer<StorageScene2::BIStep> step = Make<StorageScene2::BIStep>();
    for (const RefPointer<StorageScene2::BIEvent>& child : children)
        step->events.Append(child);
    return step;
}

RefPointer<StorageScene2::BIEvent> PartOf(StorageScene2::Part* part)
{
    return Make<StorageScene2::BIPart>(part);
}

RefPointer<StorageScene2::BIEvent> CameraOf(StorageScene2::Camera* camera)
{
    return Make<StorageScene2::BICamera>(camera);
}

// The record tree as text: parts by the name that names them, cameras by their name,
// steps in brackets after their own name.
std::string Describe(const Records& records,
                     const std::function<std::string(const StorageScene2::Part*)>& partName)
{
    // A part or camera leaves a space behind it and a step does not, so a step HouseStep1 with two
    // parts reads "HouseStep1[b0 b1 ]". The expected strings depend on these spaces. Nested steps
    // are described by the same call, so brackets nest as the records do.
    std::string text;
    for (const RefPointer<StorageScene2::BIEvent>& record : records)
    {
        switch (record->kind)
        {
        case StorageScene2::BIEvent::StepKind: {
            const auto& step = static_cast<const StorageScene2::BIStep&>(*record);
            text += step.name.ToUTF8().GetData() + std::string("[") + Describe(step.events, partName) + "]";
            break;
        }
        case StorageScene2::BIEvent::CameraKind: {
            const auto& camera = static_cast<const StorageScene2::BICamera&>(*record);
            // A camera record may hold no camera; it is then written as "none" instead of being
            // dereferenced.
            text += "camera " + std::string(camera.camera ? camera.camera->name.ToUTF8().GetData() : "none") +
                    " ";
            break;
        }
        // Whatever is neither a step nor a camera is cast to a part without a check, so a further
        // record kind would need a case of its own.
        default:
            text += partName(static_cast<const StorageScene2::BIPart&>(*record).part.Get()) + " ";
        }
    }
    return text;
}

class BIStorageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The bricks stand 10 apart along x, from 0 to 60. Their index in stored is the number in
        // their name, so the fourth brick is "b3".
        for (u32 i = 0; i < 7; ++i)
            stored.push_back(world.Add(*tree, Brick2x4, PlacedAt(Vector3(10.0f * i, 0.0f, 0.0f))));
        // A fatal assertion inside a helper returns from that helper only. The wrapper ends the
        // set-up too, so that no test runs on a scene that failed to load.
        ASSERT_NO_FATAL_FAILURE(world.Load(*tree));
        camera = new StorageScene2::Camera;
        camera->name = "front";
        // The front camera is listed in the tree, after the scene was loaded from it, while the
        // side camera is put into no tree. The storage can therefore meet both only through the
        // camera records.
        tree->cameras.Append(camera);
        other = new StorageScene2::Camera;
        other->name = "side";
    }

    StorageScene2::Part* PartAt(u32 i) const { return stored[i]->parts[0].Get(); }

    // The name of a stored part of the tree the test built.
    std::string NameInTree(const StorageScene2::Part* part) const
    {
        // Searches by identity, so this works for parts of the tree built here and not for the
        // copies a save makes; those have to be traced back first.
        for (u32 i = 0; i < stored.size(); ++i)
        {
            if (PartAt(i) == part)
                return "b" + std::to_string(i);
        }
        return "?";
    }

    // A house of three steps: two bricks; a step of two steps; a brick and a step of two.
    StorageScene2::BI House() const
    {
        // Names each of the seven bricks exactly once, which Load demands. The order matters to
        // the tests: events 0 and 2 are cameras, and events 1, 3 and 4 are the three steps.
        StorageScene2::BI record{String("House"), {}};
        record.events.Append(CameraOf(camera.Get()));
        record.events.Append(StepOf({PartOf(PartAt(0)), PartOf(PartAt(1))}));
        record.events.Append(CameraOf(other.Get()));
        record.events.Append(StepOf({StepOf({PartOf(PartAt(2))}), StepOf({PartOf(PartAt(3))})}));
        record.events.Append(StepOf({PartOf(PartAt(4)), StepOf({PartOf(PartAt(5)), PartOf(PartAt(6))})}));
        return record;
    }

    // Saves the scene and the storage into a new model, describing parts by the tree's names.
    std::string SaveAndDescribe(const BIStorage& storage, RefPointer<StorageScene2>& saved, bool& written)
    {
        saved = new StorageScene2;
        SceneToStorageMaps savedMaps;
        // The scene has to be saved before the instruction, because this call fills the maps
        // through which the storage finds the saved counterparts of its bricks.
        world.scene->SaveToStorageScene(*saved, savedMaps);
        written = storage.Save(*saved, savedMaps);
        // An empty text means either a refused save or a save that added no instruction; callers
        // tell them apart by written.
        if (!written || saved->buildingInstructions.IsEmpty())
            return "";
        return Describe(saved->buildingInstructions[0].events, [&](const StorageScene2::Part* part) {
            // Walks two maps backwards: from the saved part to the scene part it was written from,
            // then from the scene part to the tree part it was loaded from. Both maps are keyed
            // the other way round, hence the searches. A saved b2, for example, leads to its scene
            // part, then to stored[2], and gives "b2".
            for (const auto& [scenePart, record] : savedMaps.parts)
            {
                if (record != part)
                    continue;
                for (const auto& [original, loaded] : world.maps.parts)
                {
                    if (loaded == scenePart)
                        return NameInTree(original);
                }
            }
            // A part found in neither map shows up as "?" in the text, so a wrong reference fails
            // the comparison instead of going unnoticed.
            return std::string("?");
        });
    }

    InstructionScene world;
    RefPointer<StorageScene2> tree{new StorageScene2};
    // Plain pointers to the bricks added to tree, in the order they were added.
    std::vector<StorageScene2::Brick*> stored;
    RefPointer<StorageScene2::Camera> camera;
    RefPointer<StorageScene2::Camera> other;
};

TEST_F(BIStorageTest, AStoredInstructionSurvivesLoadAndSave)
{
    const StorageScene2::BI house = House();
    RefPointer<BIStorage> storage = Make<BIStorage>();
    ASSERT_TRUE(storage->Load(house, world.maps.bones, world.scene.Get()));
    EXPECT_EQ(storage->GetName(), String("House"));

    RefPointer<StorageScene2> saved;
    bool written = false;
    const std::string text = SaveAndDescribe(*storage, saved, written);
    ASSERT_TRUE(written);
    // Step names are the instruction's name plus a number from 1, and a substep adds its own
    // number to its parent's name. Cameras take no number, so the step after the second camera is
    // still HouseStep2. Substeps are counted apart from parts: b4 comes first in HouseStep3, yet
    // the step after it is Substep1.
    EXPECT_EQ(text, "camera front HouseStep1[b0 b1 ]camera side HouseStep2[HouseStep2Substep1[b2 ]"
                    "HouseStep2Substep2[b3 ]]HouseStep3[b4 HouseStep3Substep1[b5 b6 ]]");
    EXPECT_EQ(saved->buildingInstructions[0].name, String("House"));
    // Each camera joins the model's list once, however often the instruction shows it.
    u32 fronts = 0;
    u32 sides = 0;
    for (const RefPointer<StorageScene2::Camera>& listed : saved->cameras)
    {
        // Counting the matches, instead of stopping at the first, catches a camera listed twice as
        // well as one that is missing.
        fronts += listed == camera ? 1 : 0;
        sides += listed == other ? 1 : 0;
    }
    EXPECT_EQ(fronts, 1u);
    EXPECT_EQ(sides, 1u);

    // Played and stored again, the instruction keeps its shape.
    BISubstepEventMap map;
    ASSERT_TRUE(storage->BuildEventMap(map));
    // The null key holds the top-level list. It is checked before map[nullptr] is used below,
    // since indexing would add an empty list for a missing key.
    ASSERT_TRUE(map.Contains(nullptr));
    RefPointer<BIStorage> again = Make<BIStorage>();
    // The events point at bricks of the first storage's repository, so the new storage has to
    // share it before it takes them in.
    again->SetRepository(storage->GetRepository());
    ASSERT_TRUE(again->SetFromEvents(map[nullptr], map));
    // Events carry no instruction name. Without this the step names would lack "House" and the
    // text would differ.
    again->SetName(String("House"));
    RefPointer<StorageScene2> savedAgain;
    EXPECT_EQ(SaveAndDescribe(*again, savedAgain, written), text);
}

TEST_F(BIStorageTest, PlayingAStoredInstructionGivesStepsBricksAndSubsteps)
{
    RefPointer<BIStorage> storage = Make<BIStorage>();
    ASSERT_TRUE(storage->Load(House(), world.maps.bones, world.scene.Get()));
    BISubstepEventMap map;
    ASSERT_TRUE(storage->BuildEventMap(map));
    const BIEvent::EventList& top = map[nullptr];
    // One word per event: "S+" is a step with a camera, "S" a step without, "p" a single primitive
    // and "sub" a substep. The house's second step, made of two steps, plays as one step event
    // followed by one substep.
    std::string kinds;
    for (const RefPointer<BIEvent>& event : top)
    {
        if (event->GetKind() == BIEvent::StepKind)
            kinds += static_cast<const BIEventStep&>(*event).GetCamera() ? "S+ " : "S ";
        else
            kinds += event->GetBrick()->IsSubstep() ? "sub " : "p ";
    }
    // A camera belongs to the step after it, and only to that one.
    EXPECT_EQ(kinds, "S+ p p S+ sub S p sub ");
    // The top-level list, the substep of b2 and b3, and the substep of b5 and b6. The two inner
    // steps of the house's second step get no lists of their own; they are steps within their
    // substep's list.
    EXPECT_EQ(map.GetSize(), 3u);
    for (const auto& [substep, list] : map)
    {
        if (substep)
        {
            // Each substep list must open with a step, because SetFromEvents refuses a list that
            // places a brick before its first step.
            EXPECT_EQ(list[0]->GetKind(), BIEvent::StepKind);
        }
    }
}

TEST_F(BIStorageTest, InstructionsThatCannotBePlayedAreRefused)
{
    struct Case
    {
        const char* name;
        // A function instead of a ready list, so the records are made when their case runs.
        std::function<Records()> records;
    };
    const std::vector<Case> cases = {
        {"a part outside any step", [&] { return Records{PartOf(PartAt(0))}; }},
        {"a step holding only a camera",
         [&] {
             return Records{StepOf({PartOf(PartAt(0))}), StepOf({CameraOf(camera.Get())})};
         }},
        {"a step of steps holding one brick", [&] { return Records{StepOf({StepOf({PartOf(PartAt(0))})})}; }},
        // The guide plays the whole model as the substep of all its bricks, which this
        // instruction would then hold inside itself.
        {"the whole model as one step of steps",
         [&] {
             // Names all seven bricks once, 3 + 2 + 2, so the refusal cannot come from a missing
             // or repeated brick.
             return Records{StepOf({StepOf({PartOf(PartAt(0)), PartOf(PartAt(1)), PartOf(PartAt(2))}),
                                    StepOf({PartOf(PartAt(3)), PartOf(PartAt(4))}),
                                    StepOf({PartOf(PartAt(5)), PartOf(PartAt(6))})})};
         }},
        {"a top-level part whose bones are all unknown",
         [&] {
             // The part has one bone, newly made and therefore absent from the bone map handed to
             // Load. This differs from a part without bones.
             RefPointer<StorageScene2::Part> unknown(new StorageScene2::Part(Brick2x4));
             unknown->bones.Append(RefPointer<StorageScene2::Bone>(new StorageScene2::Bone));
             return Records{StepOf({PartOf(PartAt(0))}), PartOf(unknown.Get())};
         }},
    };
    for (const Case& c : cases)
    {
        // A new storage for each case, so the checks below see what this Load left behind and
        // nothing from the case before.
        RefPointer<BIStorage> storage = Make<BIStorage>();
        StorageScene2::BI record{String("Broken"), c.records()};
        EXPECT_FALSE(storage->Load(record, world.maps.bones, world.scene.Get())) << c.name;
        EXPECT_TRUE(storage->GetEvents().IsEmpty()) << c.name;
        EXPECT_TRUE(storage->GetName().IsEmpty()) << c.name;
    }

    // A stored step holding only a camera cannot be played, and the map is left empty.
    RefPointer<BIStorage> storage = Make<BIStorage>();
    ASSERT_TRUE(storage->Load(House(), world.maps.bones, world.scene.Get()));
    // Appended directly to the events of a loaded storage, since Load refuses such a step and
    // could not bring it in. These are the storage's own Step and Camera types, not the records of
    // StorageScene2.
    RefPointer<BIStorage::Step> cameraOnly = Make<BIStorage::Step>();
    cameraOnly->children.Append(Make<BIStorage::Camera>(camera.Get()));
    storage->GetEvents().Append(cameraOnly);
    BISubstepEventMap map;
    // The map starts with an entry so that finding it empty proves the failed call cleared it.
    map[nullptr] = BIEvent::EventList{Make<BIEventUnknown>()};
    EXPECT_FALSE(storage->BuildEventMap(map));
    EXPECT_TRUE(map.IsEmpty());
}

TEST_F(BIStorageTest, AStepWithoutChildrenIsDroppedAndABadPartEndsOnlyItsStep)
{
    // Has no bones at all, so nothing about it can be looked up in the bone map.
    RefPointer<StorageScene2::Part> unknown(new StorageScene2::Part(Brick2x4));
    StorageScene2::BI record{String("Kept"), {}};
    record.events.Append(StepOf({}));
    // The first unknown part ends the step, which keeps b0 alone. The bricks of the other steps
    // are b1 to b6, so the model is still complete and the load succeeds.
    record.events.Append(StepOf({PartOf(PartAt(0)), PartOf(unknown.Get()), PartOf(unknown.Get())}));
    record.events.Append(StepOf({PartOf(PartAt(1)), PartOf(PartAt(2)), PartOf(PartAt(3))}));
    record.events.Append(StepOf({PartOf(PartAt(4)), PartOf(PartAt(5)), PartOf(PartAt(6))}));
    RefPointer<BIStorage> storage = Make<BIStorage>();
    ASSERT_TRUE(storage->Load(record, world.maps.bones, world.scene.Get()));
    // Four records went in and three steps remain, because the one without children is dropped.
    // The step cut short is therefore at index 0.
    ASSERT_EQ(storage->GetEvents().GetSize(), 3u);
    EXPECT_EQ(static_cast<const BIStorage::Step&>(*storage->GetEvents()[0]).children.GetSize(), 1u);

    // A part the bad one ended its step before is a brick the instruction leaves out.
    StorageScene2::BI cut{String("Cut"), {}};
    // Here b1 follows the unknown part and is lost with the rest of the step. The later steps hold
    // b2 to b6, so only six of the seven bricks are placed.
    cut.events.Append(StepOf({PartOf(PartAt(0)), PartOf(unknown.Get()), PartOf(PartAt(1))}));
    cut.events.Append(StepOf({PartOf(PartAt(2)), PartOf(PartAt(3)), PartOf(PartAt(4))}));
    cut.events.Append(StepOf({PartOf(PartAt(5)), PartOf(PartAt(6))}));
    EXPECT_FALSE(storage->Load(cut, world.maps.bones, world.scene.Get()));
}

// The played guide, its pages and its parts list show what the instruction names: one that
// names a part twice or leaves bricks out does not build the model, and is refused (the
// model keeps no instruction, and a new one is made when asked for).
TEST_F(BIStorageTest, InstructionsThatDoNotBuildTheModelOnceAreRefused)
{
    // One step per brick from the given index on: rest(2) gives five steps, for b2 to b6. It
    // completes a case so that no brick is missing by accident.
    auto rest = [&](u32 from) {
        Records steps;
        for (u32 i = from; i < 7; ++i)
            steps.Append(StepOf({PartOf(PartAt(i))}));
        return steps;
    };
    // Takes the first list by value, so the appended records go into a copy that is then returned.
    auto with = [](Records first, const Records& more) {
        for (const RefPointer<StorageScene2::BIEvent>& record : more)
            first.Append(record);
        return first;
    };
    struct Case
    {
        const char* name;
        std::function<Records()> records;
        // The expected answer of Load, and also whether the storage holds events afterwards.
        bool loads;
    };
    // The refused cases that repeat a part still name all seven bricks, so the repetition alone is
    // what fails them. The last two repeat nothing and leave bricks out.
    const std::vector<Case> cases = {
        {"every brick once", [&] { return rest(0); }, true},
        {"two parts of one step", [&] { return with({StepOf({PartOf(PartAt(0)), PartOf(PartAt(1))})}, rest(2)); },
         true},
        {"a part in two steps", [&] { return with({StepOf({PartOf(PartAt(0))})}, rest(0)); }, false},
        {"a part twice in one step",
         [&] { return with({StepOf({PartOf(PartAt(0)), PartOf(PartAt(0))})}, rest(1)); }, false},
        {"a part in a step and its substep",
         [&] {
             return with({StepOf({PartOf(PartAt(0)), StepOf({PartOf(PartAt(0)), PartOf(PartAt(1))})})}, rest(2));
         },
         false},
        {"a part in two substeps",
         [&] {
             return with({StepOf({StepOf({PartOf(PartAt(0)), PartOf(PartAt(1))}),
                                  StepOf({PartOf(PartAt(1)), PartOf(PartAt(2))})})},
                         rest(3));
         },
         false},
        {"two bricks of seven", [&] { return Records{StepOf({PartOf(PartAt(0)), PartOf(PartAt(1))})}; }, false},
        {"all but the last brick",
         [&] {
             Records steps = rest(0);
             steps.RemoveLast();
             return steps;
         },
         false},
    };
    for (const Case& c : cases)
    {
        RefPointer<BIStorage> storage = Make<BIStorage>();
        StorageScene2::BI record{String("Guide"), c.records()};
        EXPECT_EQ(storage->Load(record, world.maps.bones, world.scene.Get()), c.loads) << c.name;
        EXPECT_EQ(storage->GetEvents().IsEmpty(), !c.loads) << c.name;
    }
}

TEST_F(BIStorageTest, EventsThatMakeNoInstructionAreRefusedWhenStored)
{
    RefPointer<BIStorage> storage = Make<BIStorage>();
    // Loaded for its repository: the events below need primitives and a substep that belong to
    // one.
    ASSERT_TRUE(storage->Load(House(), world.maps.bones, world.scene.Get()));
    BIBrickRepository& repository = *storage->GetRepository();
    BIBrickPrimitive* a =
        repository.GetPrimitive(world.BrickOf(stored[0])->GetParts()[0]->GetElements()[0].Get(), false);
    BIBrickPrimitive* b =
        repository.GetPrimitive(world.BrickOf(stored[1])->GetParts()[0]->GetElements()[0].Get(), false);
    ASSERT_TRUE(a && b);
    BIBrick::PrimitiveSet pair;
    pair.Insert(a);
    pair.Insert(b);
    BIBrick* substep = repository.FindSubstepContaining(pair);
    const auto step = [] { return Make<BIEventStep>(nullptr); };
    const auto brick = [](BIBrick* placed) { return Make<BIEventBrick>(placed); };
    struct Case
    {
        const char* name;
        BIEvent::EventList list;
        BIEvent::EventList substepList;
        // Tells a substep missing from the map from one whose list is there but empty, as
        // substepList is empty in both cases.
        bool substepListed;
        // The number of steps the result still holds after the refusal. Unlike Load, SetFromEvents
        // does not take back what it has stored so far.
        u32 storedBefore;
    };
    // The counts follow the step events reached before the failure: a brick ahead of the first
    // step leaves 0, a failure inside the first step leaves 1. In the last case the substep's list
    // places that same substep again, and the failure comes in the second step, which leaves 2.
    const std::vector<Case> cases = {
        {"a brick before the first step", {brick(a), step()}, {}, false, 0},
        {"a substep without a list", {step(), brick(substep)}, {}, false, 1},
        {"a substep whose list begins with a brick",
         {step(), brick(substep)},
         {brick(a), step(), brick(b)},
         true,
         1},
        {"a substep with an empty list", {step(), brick(substep)}, {}, true, 1},
        {"an unknown event", {step(), brick(a), Make<BIEventUnknown>()}, {}, false, 1},
        {"a jumper", {step(), Make<BIEventJumper>(2)}, {}, false, 1},
        {"a substep within a substep that fails",
         {step(), brick(a), step(), brick(substep)},
         {step(), brick(substep)},
         true,
         2},
    };
    for (const Case& c : cases)
    {
        BISubstepEventMap map;
        if (c.substepListed)
            map[static_cast<BIBrickSubstep*>(substep)] = c.substepList;
        RefPointer<BIStorage> result = Make<BIStorage>();
        result->SetRepository(storage->GetRepository());
        EXPECT_FALSE(result->SetFromEvents(c.list, map)) << c.name;
        EXPECT_EQ(result->GetEvents().GetSize(), c.storedBefore) << c.name;
    }
    BISubstepEventMap map;
    // The same substep is accepted once its list opens with a step and places both bricks, so the
    // refusals above are due to the lists and not to the substep.
    map[static_cast<BIBrickSubstep*>(substep)] = BIEvent::EventList{step(), brick(a), step(), brick(b)};
    RefPointer<BIStorage> result = Make<BIStorage>();
    EXPECT_TRUE(result->SetFromEvents(BIEvent::EventList{step(), brick(substep)}, map));
}

TEST_F(BIStorageTest, ASaveThatCannotBeWrittenLeavesTheModelAsItWas)
{
    RefPointer<BIStorage> storage = Make<BIStorage>();
    ASSERT_TRUE(storage->Load(House(), world.maps.bones, world.scene.Get()));
    RefPointer<StorageScene2> model(new StorageScene2);
    // Nothing is mapped, so no brick of the instruction has a counterpart in the model.
    SceneToStorageMaps empty;
    EXPECT_FALSE(storage->Save(*model, empty));
    EXPECT_TRUE(model->buildingInstructions.IsEmpty());

    // Elements the save did not map: no record, and no camera left behind.
    SceneToStorageMaps partial;
    world.scene->SaveToStorageScene(*model, partial);
    // The element of b6, the last brick the house names. The save meets both cameras and the other
    // bricks before it fails, which is when something could be left behind.
    const PrimitiveElement* last = world.BrickOf(stored[6])->GetParts()[0]->GetElements()[0].Get();
    partial.bones.Erase(last);
    // Counted after the scene was saved, so that cameras listed by that save are not held against
    // the storage.
    const u32 cameras = model->cameras.GetSize();
    EXPECT_FALSE(storage->Save(*model, partial));
    EXPECT_TRUE(model->buildingInstructions.IsEmpty());
    EXPECT_EQ(model->cameras.GetSize(), cameras);

    // An unnamed instruction names its steps from "Step".
    storage->SetName(String());
    // New maps are needed, as partial now lacks a bone.
    SceneToStorageMaps maps;
    RefPointer<StorageScene2> named(new StorageScene2);
    world.scene->SaveToStorageScene(*named, maps);
    ASSERT_TRUE(storage->Save(*named, maps));
    // Event 0 is the front camera, so the first step is event 1; the side camera at 2 puts the
    // second step at 3.
    const auto& first = static_cast<const StorageScene2::BIStep&>(*named->buildingInstructions[0].events[1]);
    EXPECT_EQ(first.name, String("Step1"));
    const auto& second = static_cast<const StorageScene2::BIStep&>(*named->buildingInstructions[0].events[3]);
    EXPECT_EQ(static_cast<const StorageScene2::BIStep&>(*second.events[0]).name, String("Step2Substep1"));
}

} // namespace
} // namespace VARO
