/*
 * Builds a static box and a dynamic one joined by a six-way joint, then checks when the joint's
 * constraint comes into being and what the joint does to probes. A joint can be configured before
 * its constraint exists, in which case the settings must take effect once the universe first
 * steps. Two identical worlds are stepped side by side to show that early and late making give the
 * same motion. The remaining tests destroy joints and watch the universe return to its earlier
 * behaviour.
 */
#include "Physics/Kit/KitJoint.h"
#include "Physics/Kit/KitProbeOperations.h"
#include "Physics/Kit/KitUniverse.h"
#include "KitTestShapes.h"

#include <gtest/gtest.h>

#include <memory>

namespace VARO {
namespace {

using namespace KitJointCoordinate;

// A fixed box and a falling one beside it, held by a six-way joint between them.
struct JointedPair
{
    // The boxes stand 1.5 apart, leaving a gap of 0.5 between their faces. Each part gets its
    // geometry first, as the mass properties are computed from it, and joins the universe last.
    JointedPair()
    {
        universe.SetGravity(0, -9.81, 0);
        for (KitPart* part : {&fixed, &moving})
            part->AddOwnedGeometry(UnitBoxAt(0, 0, 0));
        fixed.SetControl(KitControl::Static);
        moving.SetTransform(KitTransform::Translation(1.5, 0, 0));
        for (KitPart* part : {&fixed, &moving})
        {
            part->UpdateGeometry();
            part->ComputeMassProperties();
            universe.AddPart(*part);
        }
    }

    // Both frames name the same world point: 0 + 0.75 on the fixed box and 1.5 - 0.75 on the
    // moving one. The joint therefore starts with no offset to correct. The axis is z and the zero
    // direction x in both.
    std::unique_ptr<KitJoint> Join()
    {
        KitJointFrame fixedFrame;
        fixedFrame.point[0] = 0.75;
        fixedFrame.axis[0] = 0;
        fixedFrame.axis[2] = 1;
        fixedFrame.zeroDirection[0] = 1;
        fixedFrame.zeroDirection[1] = 0;
        KitJointFrame movingFrame = fixedFrame;
        movingFrame.point[0] = -0.75;
        return KitJoint::MakeSixWay(fixed, fixedFrame, moving, movingFrame);
    }

    // Members are destroyed in reverse order, so the parts go before the universe. A joint
    // declared after its pair in a test goes before both.
    KitUniverse universe;
    KitPart fixed;
    KitPart moving;
};

// Every kind of setting, some overriding earlier ones: a hinge about z within limits,
// driven first by a motor and then by a servo, with a sprung slide along its axis.
void Configure(KitJoint& joint)
{
    // Locking every coordinate first means that only those named below can move.
    for (int coordinate = 0; coordinate < 6; ++coordinate)
        joint.SetLocked(coordinate);
    joint.SetFree(AboutAxis);
    joint.SetLimits(AboutAxis, -0.2, 0.4);
    joint.SetMotor(AboutAxis, 1.5, 100.0);
    joint.SetLimits(AlongAxis, -0.1, 0.1);
    joint.SetSpring(AlongAxis, 50.0, 5.0, 0.05);
    // The target of 0.3 lies inside the limits of -0.2 and 0.4, so the hinge can reach it.
    joint.SetServo(AboutAxis, 0.3, 1.0, 100.0);
    joint.SetForceLimit(1e6);
}

TEST(KitJointTest, AJointMadeWhenItsWorldFirstStepsMovesItsPartsAsOneMadeAtOnce)
{
    JointedPair early;
    std::unique_ptr<KitJoint> madeAtOnce = early.Join();
    // Asking for the constraint before configuring has it made now, so the settings below act on
    // an existing constraint. The late joint is configured without one.
    ASSERT_NE(madeAtOnce->GetConstraint(), nullptr);
    Configure(*madeAtOnce);
    early.universe.AddJoint(*madeAtOnce);

    JointedPair late;
    std::unique_ptr<KitJoint> madeLate = late.Join();
    Configure(*madeLate);
    late.universe.AddJoint(*madeLate);
    EXPECT_FALSE(madeLate->IsConstraintMade());

    for (int step = 0; step < 60; ++step)
    {
        early.universe.Step(1.0 / 60.0);
        late.universe.Step(1.0 / 60.0);
    }
    EXPECT_TRUE(madeLate->IsConstraintMade());
    const KitTransform expected = early.moving.GetTransform();
    const KitTransform actual = late.moving.GetTransform();
    // Compared exactly, not within a tolerance: both worlds must run the same calculation, so even
    // a different order of settings inside the constraint could show.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(actual.m[i], expected.m[i]) << "element " << i;
    EXPECT_EQ(madeLate->GetPosition(AboutAxis), madeAtOnce->GetPosition(AboutAxis));
    EXPECT_EQ(madeLate->GetPosition(AlongAxis), madeAtOnce->GetPosition(AlongAxis));
    // The servo took over from the motor and turned the hinge towards its target.
    EXPECT_NEAR(madeLate->GetPosition(AboutAxis), 0.3, 0.05);
}

TEST(KitJointTest, JointsWaitForTheNextStepOnceTheWorldHoldsNoneAgain)
{
    JointedPair pair;
    std::unique_ptr<KitJoint> first = pair.Join();
    pair.universe.AddJoint(*first);
    pair.universe.Step(1.0 / 60.0);
    std::unique_ptr<KitJoint> second = pair.Join();
    pair.universe.AddJoint(*second);
    EXPECT_TRUE(second->IsConstraintMade()) << "a world that steps takes new joints at once";

    // Both must go: the universe holds no joints only once the last one is destroyed.
    first.reset();
    second.reset();
    std::unique_ptr<KitJoint> third = pair.Join();
    pair.universe.AddJoint(*third);
    EXPECT_FALSE(third->IsConstraintMade());
    pair.universe.Step(1.0 / 60.0);
    EXPECT_TRUE(third->IsConstraintMade());
}

struct ContactCount : KitContactSubscriber
{
    // True lets the query go on, so the count covers every contact.
    bool OnContact(const KitContact&) override
    {
        ++count;
        return true;
    }
    int count = 0;
};

int ContactsOf(const JointedPair& pair)
{
    ContactCount contacts;
    KitProbeOperations::Intersect(pair.universe, pair.moving, contacts);
    return contacts.count;
}

TEST(KitJointTest, PartsOfAJointInAUniverseMeetNoProbeOfEachOtherBeforeAndAfterItSteps)
{
    JointedPair pair;
    // Half sunk into each other.
    pair.moving.SetTransform(KitTransform::Translation(0.5, 0, 0));
    ASSERT_GT(ContactsOf(pair), 0);

    std::unique_ptr<KitJoint> joint = pair.Join();
    EXPECT_GT(ContactsOf(pair), 0) << "a joint outside any universe keeps no parts apart";
    pair.universe.AddJoint(*joint);
    EXPECT_EQ(ContactsOf(pair), 0);
    pair.universe.Step(1.0 / 60.0, false);
    // Stepping may have moved the part, so it is put back to the same overlap; otherwise no
    // contact could simply mean the boxes had come apart.
    pair.moving.SetTransform(KitTransform::Translation(0.5, 0, 0));
    EXPECT_EQ(ContactsOf(pair), 0);

    // Destroying the joint is enough to let the two parts meet again; nothing removes it from the
    // universe first.
    joint.reset();
    EXPECT_GT(ContactsOf(pair), 0);
}

} // namespace
} // namespace VARO
