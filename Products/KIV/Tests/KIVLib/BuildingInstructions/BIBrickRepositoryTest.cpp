/*
 * Tests how a repository turns a loaded scene into primitives and keeps track of which bricks are
 * still free. Build fills the repository from the scene, and GetPrimitive leads from a scene
 * element back to the primitive that stands for it. SetAside and MarkUsed change a brick's state,
 * which later lookups depend on. Two tests load a scene from a storage tree; the last registers
 * bare primitives by hand, since substep lookup needs nothing but sets of primitives.
 */
#include "KIVLib/BuildingInstructions/BIBrickRepository.h"

#include "BITestSupport.h"
#include "KIVLib/BuildingInstructions/BIBrickPrimitive.h"
#include "KIVLib/BuildingInstructions/BIBrickSubstep.h"
#include "Support/BrickNumbers.h"

#include <gtest/gtest.h>

namespace VARO {
namespace {

using namespace Testing;

// The first test relies on the make-up of these designs: three parts in kWire, at least three in
// kFigure and two or more bones in the first part of kRod.
constexpr u32 kWire = 900200;
constexpr u32 kFigure = 75107;
constexpr u32 kRod = 58124;

// Elements of the scene brick, over all its parts.
u32 ElementCount(const Brick& brick)
{
    u32 count = 0;
    for (const RefPointer<Part>& part : brick.GetParts())
        count += part->GetElements().GetSize();
    return count;
}

// The distinct primitives that stand for the brick's elements.
BIBrick::PrimitiveSet PrimitivesOf(const BIBrickRepository& repository, const Brick& brick)
{
    BIBrick::PrimitiveSet primitives;
    for (const RefPointer<Part>& part : brick.GetParts())
    {
        for (const RefPointer<PrimitiveElement>& element : part->GetElements())
        {
            // The false accepts a primitive in whatever state it is. A missing one fails the test
            // but stays out of the set, so null is not counted as a primitive.
            BIBrickPrimitive* primitive = repository.GetPrimitive(element.Get(), false);
            EXPECT_TRUE(primitive);
            if (primitive)
                primitives.Insert(primitive);
        }
    }
    return primitives;
}

TEST(BIBrickRepositoryTest, BuildGivesOnePrimitivePerBrickPerWirePartAndPerRodElement)
{
    InstructionScene world;
    RefPointer<StorageScene2> tree(new StorageScene2);
    const StorageScene2::Brick* figure = world.Add(*tree, kFigure, PlacedAt(Vector3(0.0f, 0.0f, 0.0f)));
    const StorageScene2::Brick* wire = world.Add(*tree, kWire, PlacedAt(Vector3(20.0f, 0.0f, 0.0f)));
    const StorageScene2::Brick* rod = world.Add(*tree, kRod, PlacedAt(Vector3(-20.0f, 0.0f, 0.0f)));
    const StorageScene2::Brick* brick = world.Add(*tree, Brick2x4, PlacedAt(Vector3(0.0f, 0.0f, 20.0f)));
    ASSERT_NO_FATAL_FAILURE(world.Load(*tree));
    // A figure of one part would give one primitive anyway, so the designs are checked before the
    // counts are trusted to show the grouping.
    ASSERT_GE(figure->parts.GetSize(), 3u);
    ASSERT_EQ(wire->parts.GetSize(), 3u);
    ASSERT_GE(rod->parts[0]->bones.GetSize(), 2u);

    RefPointer<BIBrickRepository> repository = Make<BIBrickRepository>();
    repository->Build(*world.scene);

    // An assembly of several parts is one brick to place.
    const BIBrick::PrimitiveSet ofFigure = PrimitivesOf(*repository, *world.BrickOf(figure));
    ASSERT_EQ(ofFigure.GetSize(), 1u);
    EXPECT_EQ((*ofFigure.begin())->GetElements().GetSize(), ElementCount(*world.BrickOf(figure)));
    // A wire's parts are placed one by one, each part's elements together.
    for (const RefPointer<Part>& part : world.BrickOf(wire)->GetParts())
    {
        // Collected part by part, since the total of 3 would also hold if one part gave two
        // primitives and the other two shared one.
        const BIBrick::PrimitiveSet ofPart = [&] {
            BIBrick::PrimitiveSet set;
            for (const RefPointer<PrimitiveElement>& element : part->GetElements())
                set.Insert(repository->GetPrimitive(element.Get(), false));
            return set;
        }();
        EXPECT_EQ(ofPart.GetSize(), 1u) << part->GetDesignID();
    }
    EXPECT_EQ(PrimitivesOf(*repository, *world.BrickOf(wire)).GetSize(), 3u);
    // Each element of the rod is a brick of its own.
    EXPECT_EQ(PrimitivesOf(*repository, *world.BrickOf(rod)).GetSize(), ElementCount(*world.BrickOf(rod)));
    EXPECT_EQ(PrimitivesOf(*repository, *world.BrickOf(brick)).GetSize(), 1u);

    BIBrick::PrimitiveSet unused;
    repository->CollectUnusedPrimitives(unused);
    // Equal counts show that Build registers primitives alone and leaves each of them unused.
    EXPECT_EQ(unused.GetSize(), repository->GetBricks().GetSize());
}

TEST(BIBrickRepositoryTest, OnlyUnusedPrimitivesAreFoundWhenAskedFor)
{
    InstructionScene world;
    RefPointer<StorageScene2> tree(new StorageScene2);
    world.Add(*tree, Brick2x4, PlacedAt(Vector3(0.0f, 0.0f, 0.0f)));
    ASSERT_NO_FATAL_FAILURE(world.Load(*tree));
    RefPointer<BIBrickRepository> repository = Make<BIBrickRepository>();
    repository->Build(*world.scene);
    PrimitiveElement* element = world.scene->GetPrimitiveElements()[0].Get();
    BIBrickPrimitive* primitive = repository->GetPrimitive(element, false);
    ASSERT_TRUE(primitive);

    EXPECT_EQ(repository->GetPrimitive(element, true), primitive);
    // Neither a brick set aside nor a used one counts as unused, so the strict lookup gives null
    // in both states, while the plain one still finds the primitive.
    repository->SetAside(primitive);
    EXPECT_EQ(repository->GetPrimitive(element, true), nullptr);
    repository->MarkUsed(primitive);
    EXPECT_EQ(repository->GetPrimitive(element, true), nullptr);
    EXPECT_EQ(repository->GetPrimitive(element, false), primitive);
}

TEST(BIBrickRepositoryTest, AnEqualSubstepSetAsideIsTakenBackInsteadOfTheNewOne)
{
    RefPointer<BIBrickRepository> repository = Make<BIBrickRepository>();
    RefPointer<BIBrickPrimitive> a = Make<BIBrickPrimitive>();
    RefPointer<BIBrickPrimitive> b = Make<BIBrickPrimitive>();
    repository->AddBrick(a);
    repository->AddBrick(b);
    BIBrick::PrimitiveSet set;
    set.Insert(a.Get());
    set.Insert(b.Get());
    // No substep exists yet, so this lookup registers one that holds a and b.
    BIBrick* registered = repository->FindSubstepContaining(set);
    ASSERT_TRUE(registered);
    repository->SetAside(registered);
    const u32 count = repository->GetBricks().GetSize();

    // The new substep holds the same two primitives, so the old object comes back, becomes unused
    // again and the number of bricks does not grow.
    EXPECT_EQ(repository->AddSubstep(Make<BIBrickSubstep>(set, nullptr, 1.0f)), registered);
    EXPECT_EQ(repository->GetState(registered), BIBrickRepository::StateUnused);
    EXPECT_EQ(repository->GetBricks().GetSize(), count);

    // A used one is not taken back: a new substep is registered.
    repository->MarkUsed(registered);
    BIBrick* fresh = repository->FindSubstepContaining(set);
    EXPECT_NE(fresh, registered);
    EXPECT_EQ(repository->GetBricks().GetSize(), count + 1);
    BIBrick::PrimitiveSet one;
    one.Insert(a.Get());
    // A set of one primitive gives no substep, although a itself is registered.
    EXPECT_EQ(repository->FindSubstepContaining(one), nullptr);
}

} // namespace
} // namespace VARO
