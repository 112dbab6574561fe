/*
 * Moves one brick of a welded pair with a target list that names it twice, and checks where it
 * ends and that the structure stays consistent.
 */
#include "LibrarySceneSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace VARO::Testing {
namespace {

Matrix3D WorldPlacementOf(PrimitiveElement* element)
{
    Matrix3D placement;
    element->GetTransformation(placement);
    return placement;
}

// A move lists each element with its target; a list that names an element twice moves it
// once, to its first target, and leaves the structure whole.
TEST(SceneMoveTest, AnElementListedTwiceMovesOnceToItsFirstTarget)
{
    // This is where the upper brick already stands, so as a first target it asks for no movement.
    const Matrix3D onTop = At(Vector3(0, BrickHeight, 0));
    const Matrix3D aside = At(Vector3(10, 0, 0));
    const Matrix3D further = At(Vector3(20, 0, 0));
    const struct
    {
        const char* name;
        Matrix3D first;
        Matrix3D second;
        Matrix3D expected;
    } cases[] = {
        {"two targets", aside, further, aside},
        {"the same target twice", aside, aside, aside},
        {"first where it stands, then elsewhere", onTop, aside, onTop},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.name);
        // Each case gets a fresh scene, as the move changes the structure.
        LibraryScene world;
        RefPointer<Brick> base = world.Put(Brick2x4, At(Vector3()));
        RefPointer<Brick> top = world.Put(Brick2x4, onTop);
        ASSERT_EQ(world.RigidOf(base.Get()), world.RigidOf(top.Get()));
        PrimitiveElement* element = world.ElementOf(top.Get());
        Scene::PlacedElements targets;
        // Order decides: with (10, 0, 0) before (20, 0, 0), the brick ends at 10.
        targets.Append({element, test.first});
        targets.Append({element, test.second});

        EXPECT_TRUE(world.scene->SetElementTransformations(targets, false));
        EXPECT_EQ(WorldPlacementOf(element), test.expected);
        EXPECT_EQ(world.scene->GetPrimitiveElements().GetSize(), 2u);
        EXPECT_EQ(world.Faults(), std::vector<std::string>{});
    }
}

} // namespace
} // namespace VARO::Testing
