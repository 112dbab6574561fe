/*
 * Records the poses of three moving bodies in snapshots, lets the scene run on, and checks that
 * restoring brings the recorded poses back. SetUp starts the bodies and runs seven steps; each
 * test then takes a snapshot, steps further and compares Poses from before and after. A snapshot
 * depends on its scene: an update bracket there empties it, and another scene leaves the bodies
 * alone when given it. Bodies must therefore be made before the snapshot is taken, since NewBody
 * opens such a bracket.
 */
#include "BulletSceneFixture.h"

#include "Physics/BulletPhysicsSnapshot.h"

#include <array>
#include <vector>

namespace VARO {
namespace {

class BulletPhysicsSnapshotTest : public Testing::BulletSceneFixture
{
protected:
    // Three bodies falling and spinning, so that their poses use every digit.
    void SetUp() override
    {
        for (int i = 0; i < 3; ++i)
        {
            BulletPhysicsRigidElement* body = NewBody(At(3.0f * static_cast<float>(i), 1, 0));
            Scene().EnableElementMotion(body);
            // The x rates are 0, 0.3 and 0.6, so no two bodies spin alike.
            body->GetPart()->SetAngularVelocity(0.3 * i, 1.1, 0.7);
            bodies.push_back(body);
        }
        Scene().SetGravity(Vector3(0, -9.82f, 0));
        Run(7);
    }

    void Run(int steps)
    {
        for (int step = 0; step < steps; ++step)
            Scene().StepPhysics(1.0f / 60.0f);
    }

    // Reads the kit's own double values instead of the program's matrices, and the tests compare
    // them without a tolerance.
    std::vector<std::array<double, 16>> Poses()
    {
        std::vector<std::array<double, 16>> poses;
        for (BulletPhysicsRigidElement* body : bodies)
        {
            const KitTransform pose = body->GetPart()->GetTransform();
            std::array<double, 16> values;
            std::copy(pose.m, pose.m + 16, values.begin());
            poses.push_back(values);
        }
        return poses;
    }

    InterfacePointer<PhysicsSnapshot> Snapshot()
    {
        // CreateSnapshot takes an array of base pointers, and an array of derived pointers cannot
        // stand in for one, so the pointers are copied over. The copy lasts until this function
        // returns.
        std::vector<BaseBrickPhysicsRigidElement*> recorded(bodies.begin(), bodies.end());
        return InterfacePointer<PhysicsSnapshot>::Adopt(
            Scene().CreateSnapshot(recorded.data(), static_cast<u32>(recorded.size())));
    }

    std::vector<BulletPhysicsRigidElement*> bodies;
};

TEST_F(BulletPhysicsSnapshotTest, RestoringPutsEveryBodyBackExactlyWhereItWas)
{
    const auto before = Poses();
    InterfacePointer<PhysicsSnapshot> snapshot = Snapshot();
    ASSERT_EQ(snapshot->GetCount(), 3u);
    EXPECT_EQ(snapshot->GetElement(2), bodies[2]);

    Run(20);
    // Had the bodies stayed where they were, the comparison after the restore would prove nothing.
    ASSERT_NE(Poses(), before);
    Scene().RestoreSnapshot(snapshot.Get());
    EXPECT_EQ(Poses(), before);
    // The program's own transformations come back as well.
    for (BulletPhysicsRigidElement* body : bodies)
    {
        Matrix3D stored, read;
        body->GetTransformation(stored);
        body->ReadTransformation(&read);
        EXPECT_EQ(stored, read);
    }

    // Restoring twice changes nothing; restoring through the other name does the same.
    Run(5);
    Scene().ApplySnapshot(snapshot.Get());
    EXPECT_EQ(Poses(), before);
}

TEST_F(BulletPhysicsSnapshotTest, CaptureTakesThePresentPoses)
{
    InterfacePointer<PhysicsSnapshot> snapshot = Snapshot();
    Run(10);
    snapshot->Capture();
    const auto captured = Poses();
    Run(10);
    Scene().RestoreSnapshot(snapshot.Get());
    EXPECT_EQ(Poses(), captured);
}

TEST_F(BulletPhysicsSnapshotTest, ReadsBeyondTheEntriesStopWithAnError)
{
    InterfacePointer<PhysicsSnapshot> snapshot = Snapshot();
    Listen();
    EXPECT_EQ(snapshot->GetElement(3), nullptr);
    EXPECT_EQ(snapshot->GetElement(0xFFFFFFFF), nullptr);
    KitMessages::SilenceAll();
    // Three entries have the indices 0 to 2, so both reads miss and each adds the message once.
    EXPECT_EQ(heard, "BulletArray::isValidIndex : range error\nBulletArray::isValidIndex : range error\n");

    // An update bracket empties every live snapshot; restoring an empty one moves nothing.
    Scene().BeginUpdate();
    Scene().EndUpdate();
    EXPECT_EQ(snapshot->GetCount(), 0u);
    EXPECT_EQ(snapshot->GetElement(0), nullptr);
    const auto now = Poses();
    Scene().RestoreSnapshot(snapshot.Get());
    EXPECT_EQ(Poses(), now);
}

TEST_F(BulletPhysicsSnapshotTest, ADeadSnapshotLeavesItsSceneAndAForeignOneIsIgnored)
{
    InterfacePointer<PhysicsSnapshot> kept = Snapshot();
    Snapshot().Reset();
    // The bracket clears the live snapshots only; the dead one is no longer listed.
    Scene().BeginUpdate();
    Scene().EndUpdate();
    EXPECT_EQ(kept->GetCount(), 0u);

    InterfacePointer<BaseBrickPhysicsScene> other =
        InterfacePointer<BaseBrickPhysicsScene>::Adopt(physics->CreatePhysicsScene(nullptr));
    InterfacePointer<PhysicsSnapshot> foreign = Snapshot();
    Run(5);
    const auto now = Poses();
    // The snapshot is five steps old by now, so a scene that applied it would visibly move the
    // bodies back.
    other->RestoreSnapshot(foreign.Get());
    EXPECT_EQ(Poses(), now);
}

TEST_F(BulletPhysicsSnapshotTest, AnElementGoneSinceIsLeftAlone)
{
    InterfacePointer<PhysicsSnapshot> snapshot = Snapshot();
    const auto before = Poses();
    Scene().RemoveRigidElement(bodies[1]);
    // The holder is emptied in place, which the fixture's destructor allows for, and the body
    // leaves the list so that Poses no longer reads it. Index 1 fits both lists because NewBody
    // adds one element per call.
    elements[1].Reset();
    bodies.erase(bodies.begin() + 1);
    Run(10);
    // Capturing and restoring both have to get past the entry whose element is gone.
    snapshot->Capture();
    Scene().RestoreSnapshot(snapshot.Get());
    // The two left were captured where they had fallen to.
    EXPECT_NE(Poses()[0], before[0]);
    EXPECT_EQ(Poses().size(), 2u);
}

} // namespace
} // namespace VARO
