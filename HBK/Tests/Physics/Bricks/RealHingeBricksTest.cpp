/*
 * Builds hinge bricks of the generated library as Bullet bodies from their own collision volumes
 * and joins them by frames worked out from their hinge fields. The fixture lays out four corners
 * in a square; a base goes at a corner and a top goes onto that base's field, so the two sides of
 * a joint meet there. Elements are made first, then the hinges between them, and the loop search
 * and the turning run on those hinges. One test turns an open chain, the other builds a closed
 * loop of four bars and expects the turn to be refused.
 */
#include "GeneratedLibrary.h"
#include "Physics/BulletPhysicsHingeConnection.h"
#include "Physics/BulletSceneFixture.h"
#include "PhysicsInterfaces/PhysicsGeometrySphere.h"
#include "Physics/LoopGroups.h"
#include "Physics/Tolerances.h"

#include "ConnectionFields/ConnectionFieldKind.h"

#include <numbers>
#include <vector>

namespace VARO {
namespace {

using namespace BrickLibraryTest;

constexpr u32 hingeBase = 3937;
constexpr u32 hingeTop = 3938;

// A brick placed in its element, whose frame is the world's.
struct PlacedBrick
{
    const Primitive* primitive;
    Matrix3D placement;
};

// Hinge bricks from the generated library, made into bodies with their own collision
// volumes and joined where their hinge fields meet.
class RealHingeBricksTest : public Testing::BulletSceneFixture
{
protected:
    void SetUp() override
    {
        // The field lookups below read the library's primitives, so a failed load has to end the
        // set-up here.
        ASSERT_TRUE(library.loaded) << library.loadTrace;
        baseField = FindField(Base(), ConnectionFieldKind::Hinge, 4);
        topField = FindField(Top(), ConnectionFieldKind::Hinge, 5);
        // Corners of a square across the hinge axis, far enough apart not to touch.
        const Vector3 axis = FieldFrame(Base(), Matrix3D(), baseField).axis;
        // u and v are unit vectors at right angles to the axis and to each other, so moving along
        // them keeps the hinge axes parallel.
        const Vector3 u = axis.GetPerpendicular().Normalize();
        const Vector3 v = Cross(axis, u);
        // The order goes round the square: origin, along u, the diagonal, along v. Neighbours in
        // the list are therefore 10 apart, and so are the last and the first.
        const Vector3 offsets[4] = {Vector3(), u * 10.0f, (u + v) * 10.0f, v * 10.0f};
        for (const Vector3& offset : offsets)
        {
            Matrix3D corner;
            corner.SetTranslation(offset);
            corners.push_back(corner);
        }
    }

    // Gives up the geometries that Volumes recorded, once each. The body runs after TearDown and
    // before the members of the base fixture are destroyed.
    ~RealHingeBricksTest() override
    {
        for (PhysicsGeometry* geometry : geometries)
            geometry->Release();
    }

    const Primitive& Base() { return library.GetPrimitive(hingeBase); }
    const Primitive& Top() { return library.GetPrimitive(hingeTop); }

    // A hinge side in world space, in the order in which CreateHingeConnection takes it.
    struct Frame
    {
        Vector3 axis;
        Vector3 zeroDirection;
        Vector3 point;
    };

    // As a hinge connection gives it: the field's y axis, its -x axis and its position.
    static Frame FieldFrame(const Primitive& primitive, const Matrix3D& placement, u32 field)
    {
        // The field's transformation is relative to its brick, so it is combined with the brick's
        // placement to reach the world.
        const Matrix3D world = placement * primitive.GetBone(0).connectionFields[field]->GetTransformation();
        // The two directions are only rotated, while the zero vector goes through the whole
        // transformation and so yields the field's position.
        return Frame{Vector3(0, 1, 0).GetRotated(world), Vector3(-1, 0, 0).GetRotated(world), Vector3() * world};
    }

    // Corners wrap round: with four of them, corner 4 is corner 0 again. The four-bar test relies
    // on this when it asks for the top at corner + 1.
    PlacedBrick BaseAt(size_t corner) { return PlacedBrick{&Base(), corners[corner % corners.size()]}; }
    // The top goes where its hinge field meets that of the base at the same corner, so a body with
    // that base and another with this top can be joined as they stand.
    PlacedBrick TopAt(size_t corner)
    {
        const Matrix3D& base = corners[corner % corners.size()];
        return PlacedBrick{&Top(), PlacementOnField(Base(), base, baseField, Top(), topField, 0.0f)};
    }

    // The brick's collision volumes as shared geometries.
    BulletPhysicsPrimitiveElement* Volumes(const Primitive& primitive)
    {
        std::vector<PhysicsShape> shapes;
        for (const Primitive::CollisionVolume& volume : primitive.GetBone(0).collisionVolumes)
        {
            // A volume that is neither box nor sphere is skipped before anything is recorded, so
            // both lists receive only shapes that were created. A sphere takes its radius argument
            // from the x component of the size.
            PhysicsShape shape;
            if (volume.type == Primitive::CollisionVolume::Box)
                shape.geometry = physics->CreateBox(volume.size);
            else if (volume.type == Primitive::CollisionVolume::Sphere)
                shape.geometry = physics->CreateSphere(volume.size.x);
            else
                continue;
            geometries.push_back(shape.geometry);
            shape.placement = volume.transformation;
            shapes.push_back(shape);
        }
        auto* element = static_cast<BulletPhysicsPrimitiveElement*>(physics->CreatePrimitiveElement(
            shapes.data(), static_cast<u32>(shapes.size()), PhysicsElementDescription()));
        // Adopt takes over the reference from the creation, so the returned raw pointer is only
        // borrowed and is good for as long as primitives holds the element.
        primitives.push_back(InterfacePointer<BaseBrickPhysicsPrimitiveElement>::Adopt(element));
        return element;
    }

    // Makes one body out of several bricks. It stands at the identity, so the bricks' world
    // placements serve as their placements in the body too.
    BulletPhysicsRigidElement* Element(std::initializer_list<PlacedBrick> bricks)
    {
        Scene().BeginUpdate();
        BulletPhysicsRigidElement* element = NewElement(Matrix3D());
        for (const PlacedBrick& brick : bricks)
            element->AddPrimitiveElement(Volumes(*brick.primitive), brick.placement);
        Scene().EndUpdate();
        return element;
    }

    // Joins the base side's element (first) and the top side's at one corner.
    BulletPhysicsHingeConnection* Hinge(BaseBrickPhysicsRigidElement* baseSide, BaseBrickPhysicsRigidElement* topSide,
                                        size_t corner)
    {
        // Both frames come from the corners and not from the bodies' present poses, so the tests
        // make their hinges before they turn anything.
        const PlacedBrick base = BaseAt(corner);
        const PlacedBrick top = TopAt(corner);
        const Frame first = FieldFrame(Base(), base.placement, baseField);
        const Frame second = FieldFrame(Top(), top.placement, topField);
        Scene().BeginUpdate();
        auto* hinge = static_cast<BulletPhysicsHingeConnection*>(
            Keep(physics->CreateHingeConnection(baseSide, first.axis, first.zeroDirection, first.point, topSide,
                                                second.axis, second.zeroDirection, second.point)));
        Scene().EndUpdate();
        return hinge;
    }

    GeneratedLibrary& library = GeneratedLibrary::Get();
    u32 baseField = 0;
    u32 topField = 0;
    std::vector<Matrix3D> corners;
    std::vector<PhysicsGeometry*> geometries;
    // Filled by FindLoopGroup: the connections of the group, and a record for each rigid element
    // in it with the elements attached to that one.
    BasicArray<BaseBrickPhysicsConnectionHelper*> group;
    BasicArray<ActiveRigidElement> active;
};

const Tolerances tight{1e-6f, 1e-4f, 0.99999f, 0.999f, 1};

TEST_F(RealHingeBricksTest, AChainOfHingeBricksTurnsItsFarEndOnly)
{
    BulletPhysicsRigidElement* ground = Element({BaseAt(0)});
    // The middle body carries the top of corner 0 and the base of corner 1, so it is the top side
    // of the first hinge and the base side of the second.
    BulletPhysicsRigidElement* middle = Element({TopAt(0), BaseAt(1)});
    BulletPhysicsRigidElement* end = Element({TopAt(1)});
    BulletPhysicsHingeConnection* first = Hinge(ground, middle, 0);
    BulletPhysicsHingeConnection* second = Hinge(middle, end, 1);
    ASSERT_TRUE(first->HasConstraint());
    // The fields of the real bricks meet: the joints hold as placed.
    EXPECT_EQ(first->Check(tight), JointCheck::Fulfilled);
    EXPECT_EQ(second->Check(tight), JointCheck::Fulfilled);
    EXPECT_NEAR(first->GetAngle(), 0.0f, 1e-5f);

    // Without a loop the group is the first hinge alone with its two elements. The end lies beyond
    // the second hinge, so it is listed as attached to the middle and gets no record of its own.
    FindLoopGroup(&Scene(), first, middle, group, active);
    ASSERT_EQ(group.GetSize(), 1u);
    ASSERT_EQ(active.GetSize(), 2u);
    EXPECT_EQ(active[0].element, ground);
    EXPECT_EQ(active[1].element, middle);
    ASSERT_EQ(active[1].attached.GetSize(), 1u);
    EXPECT_EQ(active[1].attached[0].element, end);

    ASSERT_TRUE(first->Change(false, std::numbers::pi_v<float> / 4));
    EXPECT_NEAR(first->GetAngle(), std::numbers::pi_v<float> / 4, 1e-4f);
    EXPECT_NEAR(second->GetAngle(), 0.0f, 1e-4f);
    // Still joined where the bricks' fields meet, now from the moved bodies.
    EXPECT_EQ(first->Check(tight), JointCheck::Fulfilled);
    EXPECT_EQ(second->Check(tight), JointCheck::Fulfilled);
    // The ground is compared exactly, not within a tolerance, since the turn must leave it
    // untouched.
    Matrix3D groundPose;
    ground->GetTransformation(groundPose);
    EXPECT_EQ(groundPose, Matrix3D());
}

TEST_F(RealHingeBricksTest, AFourBarLinkageOfHingeBricksMovesAsOneLoop)
{
    std::vector<BulletPhysicsRigidElement*> bars;
    // Bar n holds the base of corner n and the top of corner n + 1, so bar 3 closes the square
    // with the top of corner 0.
    for (size_t corner = 0; corner < 4; ++corner)
        bars.push_back(Element({BaseAt(corner), TopAt(corner + 1)}));
    std::vector<BulletPhysicsHingeConnection*> hinges;
    // The top at a corner belongs to the bar before it. Adding 3 instead of subtracting 1 keeps
    // the unsigned index from going below zero: corner 0 gives bar 3, corner 1 gives bar 0.
    for (size_t corner = 0; corner < 4; ++corner)
        hinges.push_back(Hinge(bars[corner], bars[(corner + 3) % 4], corner));
    for (BulletPhysicsHingeConnection* hinge : hinges)
        EXPECT_EQ(hinge->Check(tight), JointCheck::Fulfilled);
    // A tail hangs from the third bar.
    BulletPhysicsRigidElement* tail = Element({TopAt(2)});
    // This hinge stays out of hinges: the group must hold just the four joints of the loop, and
    // the tail must appear as attached to bars[2].
    Hinge(bars[2], tail, 2);

    FindLoopGroup(&Scene(), hinges[1], bars[1], group, active);
    ASSERT_EQ(group.GetSize(), 4u);
    EXPECT_EQ(group[0], hinges[1]);
    for (BulletPhysicsHingeConnection* hinge : hinges)
        EXPECT_TRUE(group.Contains(hinge));
    ASSERT_EQ(active.GetSize(), 4u);
    // The order of the records is left open; it matters only that they are bars and that the third
    // alone carries an attachment.
    for (const ActiveRigidElement& record : active)
    {
        EXPECT_NE(std::find(bars.begin(), bars.end(), record.element), bars.end());
        EXPECT_EQ(record.attached.GetSize(), record.element == bars[2] ? 1u : 0u);
    }

    // A closed loop is not turned rigidly: nothing moves.
    EXPECT_FALSE(hinges[1]->Change(false, 0.3f));
    for (BulletPhysicsHingeConnection* hinge : hinges)
        EXPECT_EQ(hinge->Check(tight), JointCheck::Fulfilled);
}

} // namespace
} // namespace VARO
