/*
 * Checks the matrices KIVUtilities makes to stretch a unit cube over the bounding box of a part or
 * brick. The fixture loads a small brick library, builds parts from it and places their elements
 * at a known transform. The tests then map cube corners through the matrix and compare them with a
 * design box carried along by that transform, or with a world box worked out here from the bones.
 * One element gives a box that turns with the part, while several bones or several parts give one
 * aligned to the world axes.
 */
#include "KIVLib/Application/KIVUtilities.h"

#include "Base/Geometry/BoundingBox.h"
#include "BrickDatabase/Primitive.h"
#include "Connectivity/Brick.h"
#include "Connectivity/BrickConnect.h"
#include "Connectivity/Part.h"
#include "Connectivity/PrimitiveElement.h"
#include "PhysicsInterfaces/InterfacePointer.h"
#include "../BuildingView/SceneControlTestSupport.h"
#include "Support/FakePhysics/FakeBrickPhysics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace VARO {
namespace {

using namespace Testing;

constexpr float kTolerance = 1e-4f;

void ExpectNear(const Vector3& actual, const Vector3& expected, const char* what)
{
    SCOPED_TRACE(what);
    EXPECT_NEAR(actual.x, expected.x, kTolerance);
    EXPECT_NEAR(actual.y, expected.y, kTolerance);
    EXPECT_NEAR(actual.z, expected.z, kTolerance);
}

// The image of a corner of the unit cube.
Vector3 Corner(const Matrix3D& unitToBox, float x, float y, float z)
{
    // The point stands on the left of the matrix. A coordinate of 0 picks the low side of the box
    // along that axis and 1 the high side, so (1, 0, 0) is the far end of its first edge.
    return Vector3(x, y, z) * unitToBox;
}

// Looks at the six off-diagonal entries of the upper 3×3 block; m[0], m[5] and m[10] hold the
// box's extents and may have any value. The comparison is exact, so even a tiny leftover rotation
// fails.
bool HasNoTurn(const Matrix3D& matrix)
{
    return matrix.m[1] == 0.0f && matrix.m[2] == 0.0f && matrix.m[4] == 0.0f && matrix.m[6] == 0.0f &&
           matrix.m[8] == 0.0f && matrix.m[9] == 0.0f;
}

class BoxMatricesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The factories are registered before the library is loaded, and the database has to exist
        // before the creator that is built on it.
        RegisterStorageFactories();
        ASSERT_TRUE(folder.IsCreated());
        database = library.Load();
        creator = new BrickConnect(physics.Get(), database.Get());
        // A turn of 0.5 radians plus an offset, so a box that ignored either the rotation or the
        // position would miss the expected corners.
        turned.SetRotationY(0.5f);
        turned.SetTranslation(Vector3(3.0f, 1.0f, -2.0f));
    }
    // Runs before the members are destroyed, so the physics and the database are still there when
    // the creator lets go.
    void TearDown() override { creator->FinalRelease(); }

    // A free part of the design with every bone at placement × its design transform.
    RefPointer<Part> MakePart(u32 designID, const Matrix3D& placement, Brick* brick)
    {
        Primitive* primitive = database->GetPrimitive(designID);
        // ASSERT_TRUE can't be used here because the function returns a value.
        EXPECT_TRUE(primitive) << designID;
        RefPointer<Part> part(creator->CreatePart(primitive));
        PlaceElements(*creator, primitive, *part, placement);
        if (brick)
            part->SetBrick(brick);
        return part;
    }

    // The world box of every bone of the parts, each bone's box at its element.
    static BoundingBox WorldBoxOfBones(const BasicArray<RefPointer<Part>>& parts)
    {
        // Starts empty so that the first corner sets both limits. With no elements in the parts,
        // the box comes back still empty.
        BoundingBox all;
        all.SetEmpty();
        for (const RefPointer<Part>& part : parts)
        {
            for (const RefPointer<PrimitiveElement>& element : part->GetElements())
            {
                const BoundingBox& bone = part->GetPrimitive()->GetBone(element->GetBone()).boundingBox;
                Matrix3D at;
                element->GetTransformation(at);
                // All eight corners are needed, since after a turn any of them can be the
                // outermost one. The bits of the index choose the sides: 5 is binary 101, which
                // takes max x, min y and max z.
                for (int corner = 0; corner < 8; ++corner)
                {
                    const Vector3 p((corner & 1) ? bone.max.x : bone.min.x,
                                    (corner & 2) ? bone.max.y : bone.min.y,
                                    (corner & 4) ? bone.max.z : bone.min.z);
                    const Vector3 q = p * at;
                    all.min =
                        Vector3(std::min(all.min.x, q.x), std::min(all.min.y, q.y), std::min(all.min.z, q.z));
                    all.max =
                        Vector3(std::max(all.max.x, q.x), std::max(all.max.y, q.y), std::max(all.max.z, q.z));
                }
            }
        }
        return all;
    }

    Testing::TemporaryFolder folder{"boxmatrices"};
    // Reads from the folder above, so it must be declared after it.
    SmallLibrary library{folder.Native()};
    RefPointer<BrickDatabase> database;
    InterfacePointer<FakeBrickPhysics> physics =
        InterfacePointer<FakeBrickPhysics>::Adopt(new FakeBrickPhysics);
    RefPointer<BrickConnect> creator;
    KIVUtilities utilities;
    Matrix3D turned;
};

TEST_F(BoxMatricesTest, APartOfOneElementTurnsWithItAndGrowsAlongItsOwnAxes)
{
    RefPointer<Part> part = MakePart(3001, turned, nullptr);
    const BoundingBox bone = part->GetPrimitive()->GetBone(0).boundingBox;
    struct Case
    {
        bool grow;
        float margin;
    };
    // The margin is what growing should add on each side: nothing, or 0.025.
    for (const Case& test : {Case{false, 0.0f}, Case{true, 0.025f}})
    {
        SCOPED_TRACE(test.grow);
        Matrix3D unitToBox;
        utilities.GetPartBoundingBoxMatrix(part.Get(), unitToBox, test.grow);
        const Vector3 margin(test.margin, test.margin, test.margin);
        // The margin is applied before the transform, so the growth follows the part's own axes
        // and not the world's.
        ExpectNear(Corner(unitToBox, 0, 0, 0), (bone.min - margin) * turned, "first corner");
        ExpectNear(Corner(unitToBox, 1, 1, 1), (bone.max + margin) * turned, "opposite corner");
        ExpectNear(Corner(unitToBox, 1, 0, 0),
                   Vector3(bone.max.x + test.margin, bone.min.y - test.margin, bone.min.z - test.margin) *
                       turned,
                   "corner along the part's first axis");
        // The box's edges run along the part's own axes, 0.05 longer when grown.
        EXPECT_NEAR(Vector3(unitToBox.m[0], unitToBox.m[1], unitToBox.m[2]).GetLength(),
                    bone.GetWidth() + 2.0f * test.margin, kTolerance);
        // Dividing two entries of the same row cancels the scale, which leaves just the direction
        // of the edge to compare.
        EXPECT_NEAR(unitToBox.m[2] / unitToBox.m[0], turned.m[2] / turned.m[0], kTolerance);
    }
}

TEST_F(BoxMatricesTest, AFlexiblePartIsAxisAlignedAroundAllItsBones)
{
    // Bend it: the last bone turns away from the others, so no one frame fits the part.
    Primitive* primitive = database->GetPrimitive(63141);
    ASSERT_TRUE(primitive);
    // With a single bone the part would be boxed in its own frame and the bend below would prove
    // nothing.
    ASSERT_GT(primitive->GetBoneCount(), 1u);
    RefPointer<Brick> brick(creator->CreateBrick(63141));
    RefPointer<Part> part = MakePart(63141, turned, brick.Get());
    const u32 last = primitive->GetBoneCount() - 1;
    Matrix3D bend;
    bend.SetRotationZ(1.2f);
    bend.SetTranslation(Vector3(0.0f, 4.0f, 0.0f));
    RefPointer<PrimitiveElement> bent(creator->CreatePrimitiveElement(
        primitive, last, turned * bend * primitive->GetBone(last).transformation));
    // Replaces the element MakePart put in the last slot. The expected box reads the elements'
    // current transforms, so it is worked out after this.
    part->SetElement(last, bent.Get());

    const BoundingBox expected = WorldBoxOfBones({part});
    Matrix3D unitToBox;
    utilities.GetPartBoundingBoxMatrix(part.Get(), unitToBox, false);
    EXPECT_TRUE(HasNoTurn(unitToBox));
    ExpectNear(Corner(unitToBox, 0, 0, 0), expected.min, "lowest corner");
    ExpectNear(Corner(unitToBox, 1, 1, 1), expected.max, "highest corner");

    // Its brick, of that one part, is boxed the same way.
    utilities.GetBoundingBoxMatrix(brick.Get(), unitToBox, false);
    EXPECT_TRUE(HasNoTurn(unitToBox));
    ExpectNear(Corner(unitToBox, 0, 0, 0), expected.min, "the brick's lowest corner");
    ExpectNear(Corner(unitToBox, 1, 1, 1), expected.max, "the brick's highest corner");
}

TEST_F(BoxMatricesTest, ABrickOfOnePartTakesItsDesignBoxAndOfSeveralTheWorldBox)
{
    RefPointer<Brick> single(creator->CreateBrick(3001));
    // The returned reference is dropped, so from here on the part is reached through its brick.
    MakePart(3001, turned, single.Get());
    // For a single part the expected box is the primitive's own box moved by the placement, not
    // one gathered from the bones.
    const BoundingBox design = database->GetPrimitive(3001)->GetBoundingBox();
    Matrix3D unitToBox;
    utilities.GetBoundingBoxMatrix(single.Get(), unitToBox, false);
    ExpectNear(Corner(unitToBox, 0, 0, 0), design.min * turned, "one part: first corner");
    ExpectNear(Corner(unitToBox, 1, 1, 1), design.max * turned, "one part: opposite corner");

    utilities.GetBoundingBoxMatrix(single.Get(), unitToBox, true);
    const Vector3 margin(0.025f, 0.025f, 0.025f);
    ExpectNear(Corner(unitToBox, 0, 0, 0), (design.min - margin) * turned, "one part grown: first corner");
    ExpectNear(Corner(unitToBox, 1, 1, 1), (design.max + margin) * turned, "one part grown: opposite corner");

    RefPointer<Brick> pair(creator->CreateBrick(3001));
    Matrix3D elsewhere;
    elsewhere.SetTranslation(Vector3(-5.0f, 0.0f, 1.0f));
    // The first part is turned and the second is not, so no shared frame fits both and the brick
    // falls back to the world axes.
    RefPointer<Part> first = MakePart(3001, turned, pair.Get());
    RefPointer<Part> second = MakePart(3068, elsewhere, pair.Get());
    const BoundingBox expected = WorldBoxOfBones({first, second});
    utilities.GetBoundingBoxMatrix(pair.Get(), unitToBox, false);
    EXPECT_TRUE(HasNoTurn(unitToBox));
    ExpectNear(Corner(unitToBox, 0, 0, 0), expected.min, "two parts: lowest corner");
    ExpectNear(Corner(unitToBox, 1, 1, 1), expected.max, "two parts: highest corner");
}

TEST_F(BoxMatricesTest, NothingPlacedGivesABoxOfNoSizeInsteadOfInfinities)
{
    RefPointer<Brick> empty(creator->CreateBrick(3001));
    // Its primitive has bones, but no elements were placed, so there is nothing to take a position
    // from.
    RefPointer<Part> unplaced(creator->CreatePart(database->GetPrimitive(63141)));
    Matrix3D unitToBox;
    // An empty box has no usable limits; each matrix entry must still be finite, and the far
    // corner must land on the origin.
    utilities.GetBoundingBoxMatrix(empty.Get(), unitToBox, false);
    for (float value : unitToBox.m)
        EXPECT_TRUE(std::isfinite(value));
    ExpectNear(Corner(unitToBox, 1, 1, 1), Vector3(), "a brick without parts");

    // Growing still applies to the sizeless box: from the origin, 0.025 on each side puts the far
    // corner at 0.025 on every axis.
    utilities.GetPartBoundingBoxMatrix(unplaced.Get(), unitToBox, true);
    for (float value : unitToBox.m)
        EXPECT_TRUE(std::isfinite(value));
    ExpectNear(Corner(unitToBox, 1, 1, 1), Vector3(0.025f, 0.025f, 0.025f), "a part without elements, grown");
}

} // namespace
} // namespace VARO
