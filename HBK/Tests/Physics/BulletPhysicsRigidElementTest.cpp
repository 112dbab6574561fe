/*
 * Builds bodies out of primitives through the scene and checks what the kit's part then holds:
 * composites, mass, control, transformation and speed. Membership changes go between BeginUpdate
 * and EndUpdate, and the part appears or disappears at the flush that ends the outermost update,
 * so the tests fetch GetPart after it. The fixture's primitives list keeps the primitives in the
 * order they were made, which is why tests can reach one by index, also one that NewBody made.
 * Later tests step the simulation, feed in distorted matrices and switch shape configurations on a
 * body already built.
 */
#include "BulletSceneFixture.h"

#include "Physics/Kit/KitCollisionGeometry.h"
#include "Physics/Kit/KitUniverse.h"
#include "PhysicsInterfaces/PhysicsGeometryConfigable.h"
#include "Kit/KitTestShapes.h"

#include <cmath>
#include <vector>

namespace VARO {
namespace {

using BulletPhysicsRigidElementTest = Testing::BulletSceneFixture;

TEST_F(BulletPhysicsRigidElementTest, TheBodyIsBuiltOnceAtTheOutermostFlushAndGoesWithItsLastPrimitive)
{
    // Two updates are opened, so the first EndUpdate below closes the inner one and must not
    // flush.
    Scene().BeginUpdate();
    Scene().BeginUpdate();
    BulletPhysicsRigidElement* element = NewElement(At(0, 5, 0));
    element->AddPrimitiveElement(NewPrimitive(), Matrix3D());
    element->AddPrimitiveElement(NewPrimitive(), At(3, 0, 0));
    Scene().EndUpdate();
    EXPECT_EQ(element->GetPart(), nullptr);
    // Two primitives were added, yet the element is listed as dirty once.
    EXPECT_EQ(Scene().GetDirtyElements().GetSize(), 1u);
    Scene().EndUpdate();

    KitPart* part = element->GetPart();
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(Scene().GetKitUniverse().GetPartCount(), 1u);
    EXPECT_EQ(part->GetUserData(), static_cast<PhysicsRigidElement*>(element));
    EXPECT_DOUBLE_EQ(Height(*part), 5.0);
    // Both primitives' boxes share the one composite of the body.
    ASSERT_EQ(part->GetGeometryCount(), 1u);
    EXPECT_EQ(part->GetGeometry(0)->GetChildCount(), 2u);
    // Elements 12, 13 and 14 of a matrix hold x, y and z of the position, so the second primitive,
    // added at x 3, shows 3.0 here.
    EXPECT_DOUBLE_EQ(part->GetGeometry(0)->GetChild(1)->GetTransform().m[12], 3.0);

    // A later flush with primitives still there keeps the body it has.
    Scene().BeginUpdate();
    element->AddPrimitiveElement(NewPrimitive(), At(6, 0, 0));
    Scene().EndUpdate();
    // Code that holds the part's pointer relies on this: adding a third primitive extends the
    // composite and doesn't replace the part.
    EXPECT_EQ(element->GetPart(), part);
    EXPECT_EQ(part->GetGeometry(0)->GetChildCount(), 3u);

    Scene().BeginUpdate();
    // The shapes leave the part at once, inside the update, while the part itself stays until the
    // flush. After the EndUpdate below, the local pointer must not be used any more.
    for (int i = 2; i >= 0; --i)
        element->RemovePrimitiveElement(primitives[i].Get());
    EXPECT_EQ(part->GetGeometryCount(), 0u);
    Scene().EndUpdate();
    EXPECT_EQ(element->GetPart(), nullptr);
    EXPECT_EQ(Scene().GetKitUniverse().GetPartCount(), 0u);
}

// A composite takes up to 16 children, and a child is a whole primitive, not a box: 17 primitives
// of two boxes fill one composite with 16 and start a second with 1, though there are 34 boxes.
TEST_F(BulletPhysicsRigidElementTest, SeventeenPrimitivesMakeTwoCompositesOfABodyOfMassOne)
{
    Scene().BeginUpdate();
    BulletPhysicsRigidElement* element = NewElement(Matrix3D());
    // A primitive's second box sits at x 1, so steps of 2 put the primitives end to end without
    // overlap.
    for (int i = 0; i < 17; ++i)
        element->AddPrimitiveElement(NewPrimitive(2), At(static_cast<float>(2 * i), 0, 0));
    Scene().EndUpdate();
    KitPart* part = element->GetPart();
    ASSERT_NE(part, nullptr);
    ASSERT_EQ(part->GetGeometryCount(), 2u);
    EXPECT_EQ(part->GetGeometry(0)->GetChildCount(), 16u);
    EXPECT_EQ(part->GetGeometry(1)->GetChildCount(), 1u);
    EXPECT_DOUBLE_EQ(part->GetMass(), 1.0);
    EXPECT_EQ(part->GetControl(), KitControl::Dynamic);
    // A new body is dynamic and frozen at the same time: it stays put until its motion is enabled,
    // with no change of control needed.
    EXPECT_TRUE(part->IsFrozen());

    // Taking the primitives out empties both composites, which go.
    Scene().BeginUpdate();
    for (auto& primitive : primitives)
        element->RemovePrimitiveElement(primitive.Get());
    EXPECT_EQ(part->GetGeometryCount(), 0u);
    Scene().EndUpdate();
}

TEST_F(BulletPhysicsRigidElementTest, APrimitiveLeavesTheBodyWholeAndJoinsTheNextBody)
{
    BulletPhysicsRigidElement* first = NewBody(Matrix3D(), 2);
    // Index 0 is the primitive NewBody made for the first body; the second body adds its own
    // behind it.
    BulletPhysicsPrimitiveElement* primitive = static_cast<BulletPhysicsPrimitiveElement*>(primitives[0].Get());
    BulletPhysicsRigidElement* second = NewBody(At(10, 0, 0));

    Scene().BeginUpdate();
    // Removing comes before adding, because a primitive still attached to one body is refused by
    // another. Within one update the first body becomes empty and loses its part, while the second
    // ends up with its own primitive and this one.
    first->RemovePrimitiveElement(primitive);
    second->AddPrimitiveElement(primitive, At(0, 2, 0));
    Scene().EndUpdate();

    EXPECT_EQ(first->GetPart(), nullptr);
    KitPart* part = second->GetPart();
    ASSERT_EQ(part->GetGeometryCount(), 1u);
    EXPECT_EQ(part->GetGeometry(0)->GetChildCount(), 2u);
    KitCollisionGeometry* shown = primitive->GetBodyGeometry();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->GetPart(), part);
    // Placed in the body by its primitive's transformation; its shapes by their placements.
    EXPECT_DOUBLE_EQ(shown->GetTransform().m[13], 2.0);
    ASSERT_NE(shown->GetShared(), nullptr);
    EXPECT_DOUBLE_EQ(shown->GetShared()->GetChild(1)->GetTransform().m[12], 1.0);
    // In a body the primitive is shown by one geometry over its set of shapes, so a single placed
    // shape has none.
    EXPECT_EQ(primitive->GetPlacedShape(1).GetCollisionGeometry(), nullptr) << "no geometry of its own";
}

TEST_F(BulletPhysicsRigidElementTest, AttachingAPrimitiveTwiceIsReportedAndChangesNothing)
{
    BulletPhysicsRigidElement* element = NewBody(Matrix3D(), 2);
    BulletPhysicsRigidElement* other = NewBody(At(5, 0, 0));
    // Listening starts once both bodies stand, so the text compared at the end comes from the two
    // repeated attachments alone.
    Listen();

    // The attaching step is called directly, with the primitive already in this body. The count of
    // 1 afterwards shows that it was not entered a second time.
    element->OnAddPrimitiveElement(primitives[0].Get());
    EXPECT_EQ(element->GetPart()->GetGeometry(0)->GetChildCount(), 1u);
    other->OnAddPrimitiveElement(primitives[0].Get());
    EXPECT_EQ(other->GetPart()->GetGeometry(0)->GetChildCount(), 1u);
    KitMessages::SilenceAll();

    // Compared character by character, in this order, so any change to the wording of the messages
    // has to be made here too.
    EXPECT_EQ(heard, "BulletPhysicsRigidElement::addRigidElements: cg alreadty added.\n"
                     "BulletPhysicsRigidElement::addRigidElements: cg already added to another body.\n");
}

TEST_F(BulletPhysicsRigidElementTest, BodyModesDecideWhatFallsUnderGravity)
{
    BulletPhysicsRigidElement* frozen = NewBody(At(0, 10, 0));
    BulletPhysicsRigidElement* dynamic = NewBody(At(5, 10, 0));
    BulletPhysicsRigidElement* released = NewBody(At(10, 10, 0));
    BulletPhysicsRigidElement* refrozen = NewBody(At(15, 10, 0));
    // Four bodies start at height 10 in different states: the first stays frozen, the second may
    // move, the third is released and the fourth is prepared for a move. They stand 5 apart so
    // that they don't touch.
    Scene().EnableElementMotion(dynamic);
    Scene().ReleaseElement(released);
    Scene().PrepareElementMove(refrozen);
    Scene().SetGravity(Vector3(0, -9.82f, 0));

    // Thirty steps of 1/60 s make half a second, in which free fall covers about 9.82 * 0.5 * 0.5
    // / 2 = 1.2. A falling body is then near 8.8, clearly below the limit of 9.0.
    for (int step = 0; step < 30; ++step)
        Scene().StepPhysics(1.0f / 60.0f);
    EXPECT_DOUBLE_EQ(Height(*frozen->GetPart()), 10.0);
    EXPECT_LT(Height(*dynamic->GetPart()), 9.0);
    EXPECT_DOUBLE_EQ(Height(*released->GetPart()), 10.0);
    // A released body is no longer frozen but still hangs in place, because its control is static.
    EXPECT_FALSE(released->GetPart()->IsFrozen());
    EXPECT_EQ(released->GetPart()->GetControl(), KitControl::Static);
    EXPECT_LT(Height(*refrozen->GetPart()), 9.0);

    // Freezing stops it where it is, with no speed left, and makes it dynamic again.
    Scene().FreezeElement(dynamic);
    Scene().FreezeElement(released);
    const double stopped = Height(*dynamic->GetPart());
    double velocity[3];
    dynamic->GetPart()->GetLinearVelocity(velocity);
    EXPECT_EQ(velocity[1], 0.0);
    for (int step = 0; step < 10; ++step)
        Scene().StepPhysics(1.0f / 60.0f);
    EXPECT_DOUBLE_EQ(Height(*dynamic->GetPart()), stopped);
    EXPECT_EQ(released->GetPart()->GetControl(), KitControl::Dynamic);

    // Thawed, it falls on from there with its speed started afresh.
    Scene().EnableElementMotion(dynamic);
    Scene().StepPhysics(1.0f / 60.0f);
    EXPECT_LT(Height(*dynamic->GetPart()), stopped);
    // From rest, one step drops it about 9.82 / 3600 = 0.003. Had it kept the roughly 4.9 per
    // second it had when frozen, the step would cover about 0.08 and break the limit of 0.01.
    EXPECT_GT(Height(*dynamic->GetPart()), stopped - 0.01);
}

TEST_F(BulletPhysicsRigidElementTest, TransformationsMoveTheBodyAndReadBack)
{
    BulletPhysicsRigidElement* element = NewBody(At(1, 2, 3));
    Matrix3D turned;
    // A turn with a shift is a rigid transformation, so nothing has to be corrected and both ways
    // of reading must give back what was set.
    turned.SetRotation(Vector3(0, 1, 0), 0.5f);
    turned.SetTranslation(Vector3(4, 5, 6));
    element->SetTransformation(turned);

    Matrix3D stored, read;
    element->GetTransformation(stored);
    element->ReadTransformation(&read);
    EXPECT_EQ(stored, turned);
    EXPECT_EQ(read, turned);
    EXPECT_DOUBLE_EQ(element->GetPart()->GetTransform().m[12], 4.0);
}

// Orthonormal axes that turn the right way round.
void ExpectRotation(const KitTransform& pose)
{
    // Axis a lies in elements 4a to 4a + 2. An axis with itself must give 1, which is unit length,
    // and with another 0, which is a right angle.
    for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b)
        {
            double dot = 0.0;
            for (int r = 0; r < 3; ++r)
                dot += pose.m[4 * a + r] * pose.m[4 * b + r];
            EXPECT_NEAR(dot, a == b ? 1.0 : 0.0, 1e-12) << a << b;
        }
    const double* m = pose.m;
    // Mirrored axes pass the loop above as well, but their determinant is -1, so this sign is what
    // tells a rotation from a reflection.
    const double determinant = m[0] * (m[5] * m[10] - m[9] * m[6]) - m[4] * (m[1] * m[10] - m[9] * m[2]) +
                               m[8] * (m[1] * m[6] - m[5] * m[2]);
    EXPECT_NEAR(determinant, 1.0, 1e-12);
}

TEST_F(BulletPhysicsRigidElementTest, ScaleShearAndMirroringNeverReachTheBody)
{
    BulletPhysicsRigidElement* element = NewBody(Matrix3D());
    Matrix3D distorted;
    // The negative z factor mirrors: the determinant is 2 * 0.5 * -3 = -3, and the shear doesn't
    // change it. The body must take a proper rotation from this and still keep the position.
    distorted.SetScaling(2.0f, 0.5f, -3.0f);
    distorted.m[4] = 0.7f; // shear y into x
    distorted.SetTranslation(Vector3(1, 1, 1));
    element->SetTransformation(distorted);
    ExpectRotation(element->GetPart()->GetTransform());
    EXPECT_DOUBLE_EQ(element->GetPart()->GetTransform().m[12], 1.0);

    // Axes collapsed to nothing or onto each other still give a rotation.
    Matrix3D collapsed;
    // Zero axes have no length to divide by. A result that is not a number would fail the checks
    // in ExpectRotation.
    collapsed.SetScaling(0.0f, 0.0f, 0.0f);
    element->SetTransformation(collapsed);
    ExpectRotation(element->GetPart()->GetTransform());
    Matrix3D folded;
    // This makes the y axis (1, 0, 0), the same as x, so nothing of it is left once its share
    // along x is taken away.
    folded.m[4] = 1.0f;
    folded.m[5] = 0.0f;
    element->SetTransformation(folded);
    ExpectRotation(element->GetPart()->GetTransform());
}

TEST_F(BulletPhysicsRigidElementTest, OnlyABodyThatMovesAndTurnsIsMoving)
{
    BulletPhysicsRigidElement* element = NewBody(Matrix3D());
    KitPart* part = element->GetPart();
    Scene().EnableElementMotion(element);
    // Spin alone doesn't count as moving, nor does sliding alone further down; a speed of 0.01
    // together with the spin does.
    part->SetAngularVelocity(0, 1, 0);
    EXPECT_FALSE(element->IsMoving());
    part->SetLinearVelocity(0.01, 0, 0);
    EXPECT_TRUE(element->IsMoving());
    part->SetAngularVelocity(0, 0, 0);
    EXPECT_FALSE(element->IsMoving());

    part->SetDamping(0.3, 0.4);
    element->ClearDamping();
    EXPECT_EQ(part->GetLinearDamping(), 0.0);
    EXPECT_EQ(part->GetAngularDamping(), 0.0);
}

TEST_F(BulletPhysicsRigidElementTest, ShapesAndLinksOfAPrimitive)
{
    BulletPhysicsPrimitiveElement* primitive = NewPrimitive(2);
    BulletPhysicsPrimitiveElement* other = NewPrimitive();
    PhysicsShape shape;
    ASSERT_TRUE(primitive->GetShape(1, shape));
    EXPECT_EQ(shape.geometry, static_cast<PhysicsGeometry*>(box));
    EXPECT_FLOAT_EQ(shape.placement.m[12], 1.0f);
    // GetShape hands the geometry out with a reference that the caller has to release. The call
    // for index 2, past the two shapes, fails and leaves nothing to release.
    shape.geometry->Release();
    EXPECT_FALSE(primitive->GetShape(2, shape));

    // One call links both ways: each filter ignores the other, though only one side was asked.
    primitive->Link(other);
    EXPECT_TRUE(primitive->GetFilter().Ignores(&other->GetFilter()));
    EXPECT_TRUE(other->GetFilter().Ignores(&primitive->GetFilter()));
    primitive->Unlink(other);
    EXPECT_FALSE(other->GetFilter().Ignores(&primitive->GetFilter()));
}

// Configurations set together (as a brick covers several studs at once) leave the body
// showing the same set of shapes as setting them one by one; an index past the shapes is
// passed over.
TEST_F(BulletPhysicsRigidElementTest, ConfigurationsSetTogetherShowWhatOneByOneShows)
{
    // A shape of three looks: none by default, a box in 1 and a box higher up in 2.
    PhysicsGeometryConfigable* looks = physics->CreateConfigable();
    // Configuration 1 puts the box at y 1 and configuration 2 at y 2. Configuration 0, in which
    // shapes start, gets no entry and so shows nothing.
    for (u32 configuration : {1u, 2u})
    {
        PhysicsPlacedGeometry entry;
        entry.geometry = box;
        entry.placement = At(0, static_cast<float>(configuration), 0);
        looks->SetConfiguration(configuration, &entry, 1);
    }
    // Makes a primitive of three such shapes at x 0, 1 and 2 and hands it to the fixture's list,
    // which keeps it for the rest of the test.
    const auto primitiveOfLooks = [&] {
        std::vector<PhysicsShape> shapes(3);
        for (u32 i = 0; i < 3; ++i)
        {
            shapes[i].geometry = looks;
            shapes[i].placement = At(static_cast<float>(i), 0, 0);
        }
        auto* primitive = static_cast<BulletPhysicsPrimitiveElement*>(
            physics->CreatePrimitiveElement(shapes.data(), 3, PhysicsElementDescription()));
        primitives.push_back(InterfacePointer<BaseBrickPhysicsPrimitiveElement>::Adopt(primitive));
        return primitive;
    };
    Scene().BeginUpdate();
    BulletPhysicsPrimitiveElement* together = primitiveOfLooks();
    NewElement(At(0, 0, 0))->AddPrimitiveElement(together, Matrix3D());
    BulletPhysicsPrimitiveElement* oneByOne = primitiveOfLooks();
    NewElement(At(10, 0, 0))->AddPrimitiveElement(oneByOne, Matrix3D());
    Scene().EndUpdate();
    ASSERT_NE(together->GetBodyGeometry(), nullptr);
    ASSERT_NE(oneByOne->GetBodyGeometry(), nullptr);
    const KitCollisionGeometry* before = together->GetBodyGeometry()->GetShared();

    // Shape 0 takes configuration 1 and shape 2 takes configuration 2; the third pair names index
    // 7 of three shapes and has no effect. Shape 1 stays at its default, as it does in the other
    // primitive.
    const u32 indices[] = {0, 2, 7};
    const u32 configurations[] = {1, 2, 1};
    together->SetShapeConfigurations(indices, configurations, 3);
    oneByOne->SetShapeConfiguration(0, 1);
    oneByOne->SetShapeConfiguration(2, 2);

    EXPECT_NE(together->GetBodyGeometry()->GetShared(), before);
    // Equal shapes share one set, so the same pointer means both primitives show the same boxes in
    // the same places.
    EXPECT_EQ(together->GetBodyGeometry()->GetShared(), oneByOne->GetBodyGeometry()->GetShared());
    for (u32 index = 0; index < 3; ++index)
    {
        PhysicsShape a;
        PhysicsShape b;
        ASSERT_TRUE(together->GetShape(index, a));
        ASSERT_TRUE(oneByOne->GetShape(index, b));
        EXPECT_EQ(a.configuration, b.configuration) << index;
        a.geometry->Release();
        b.geometry->Release();
    }
    looks->Release();
}

} // namespace
} // namespace VARO
