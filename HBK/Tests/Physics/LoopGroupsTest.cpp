/*
 * Checks the search that starts at one connection and works out which connections close a loop
 * with it, which elements move and what hangs from them. Each test places bodies along the x axis,
 * joins them and calls Find, which refills group and active; the assertions then read those two
 * arrays. The last test carries the records on through moving, snapshotting, rest checks and
 * syncing, so each step there relies on the state the step before it left.
 */
#include "BulletSceneFixture.h"

#include "PhysicsInterfaces/BaseBrickPhysicsConnectionHelper.h"
#include "PhysicsInterfaces/PhysicsSnapshot.h"
#include "Physics/LoopGroups.h"

#include <algorithm>
#include <memory>
#include <numbers>
#include <vector>

namespace VARO {
namespace {

// A joint that is only a record of the two elements it joins.
class Link : public BaseBrickPhysicsConnectionHelper
{
public:
    // Both sides get the same axis, zero direction and point, so links differ only in the pair of
    // elements they join.
    Link(BaseBrickPhysicsRigidElement* first, BaseBrickPhysicsRigidElement* second)
        : BaseBrickPhysicsConnectionHelper(first, Vector3(0, 0, 1), Vector3(1, 0, 0), Vector3(), second,
                                           Vector3(0, 0, 1), Vector3(1, 0, 0), Vector3())
    {
    }
    u32 GetHelperType() override { return 1; }
    // Reports success without making a constraint, so no joint pulls on the bodies when a test
    // moves them or steps the scene.
    bool BuildConstraint() override { return true; }
    void DestroyConstraint() override {}
};

class LoopGroupsTest : public Testing::BulletSceneFixture
{
protected:
    BulletPhysicsRigidElement* Element(float x) { return NewBody(At(x, 0, 0)); }

    Link* Join(BaseBrickPhysicsRigidElement* first, BaseBrickPhysicsRigidElement* second)
    {
        // The vector owns the link; the returned pointer stays valid as later joins grow the
        // vector, because only the unique_ptr is moved.
        links.push_back(std::make_unique<Link>(first, second));
        return links.back().get();
    }

    void Find(Link* start, BaseBrickPhysicsRigidElement* moving)
    {
        // Cleared first because a test may search several times with the same arrays.
        group.Clear();
        active.Clear();
        FindLoopGroup(&Scene(), start, moving, group, active);
    }

    std::vector<BaseBrickPhysicsRigidElement*> ActiveElements() const
    {
        // Keeps record order, so comparing the result with a list checks the order as well as the
        // members.
        std::vector<BaseBrickPhysicsRigidElement*> found;
        for (const ActiveRigidElement& record : active)
            found.push_back(record.element);
        return found;
    }

    static std::vector<BaseBrickPhysicsRigidElement*> Attached(const ActiveRigidElement& record)
    {
        std::vector<BaseBrickPhysicsRigidElement*> found;
        for (const TransformedElement& entry : record.attached)
            found.push_back(entry.element);
        return found;
    }

    std::vector<std::unique_ptr<Link>> links;
    BasicArray<BaseBrickPhysicsConnectionHelper*> group;
    BasicArray<ActiveRigidElement> active;
};

using Elements = std::vector<BaseBrickPhysicsRigidElement*>;

TEST_F(LoopGroupsTest, AChainTurnsTheMovingSideWithEverythingHangingFromIt)
{
    BulletPhysicsRigidElement* a = Element(0);
    BulletPhysicsRigidElement* b = Element(2);
    BulletPhysicsRigidElement* c = Element(4);
    BulletPhysicsRigidElement* d = Element(6);
    Link* ab = Join(a, b);
    Join(b, c);
    Join(c, d);

    Find(ab, b);
    ASSERT_EQ(group.GetSize(), 1u);
    // Without ab no path leads from b back to a, so the group is the start alone, yet both its
    // ends get a record.
    EXPECT_EQ(group[0], ab);
    EXPECT_EQ(ActiveElements(), (Elements{a, b}));
    EXPECT_TRUE(active[0].attached.IsEmpty());
    // c is one joint away from b and d two, but both land in the same flat list on b's record.
    EXPECT_EQ(Attached(active[1]), (Elements{c, d}));
    EXPECT_EQ(active[1].transformation, At(2, 0, 0));
    // An attached entry holds the placement in the scene, x = 6 for d, not its offset of 4 from b.
    EXPECT_EQ(active[1].attached[1].transformation, At(6, 0, 0));

    RemoveActiveElement(active, a);
    EXPECT_EQ(ActiveElements(), (Elements{b}));
    // Removing an element that has no record any more leaves the array as it is.
    RemoveActiveElement(active, a);
    EXPECT_EQ(active.GetSize(), 1u);

    // From the other side the chain beyond hangs from nothing that moves.
    Find(ab, a);
    EXPECT_EQ(group.GetSize(), 1u);
    EXPECT_TRUE(active[0].attached.IsEmpty());
    EXPECT_EQ(Attached(active[1]), (Elements{c, d}));
}

TEST_F(LoopGroupsTest, AClosedSquareMovesAllFourElementsTogether)
{
    BulletPhysicsRigidElement* a = Element(0);
    BulletPhysicsRigidElement* b = Element(2);
    BulletPhysicsRigidElement* c = Element(4);
    BulletPhysicsRigidElement* d = Element(6);
    BulletPhysicsRigidElement* hanging = Element(8);
    Link* ab = Join(a, b);
    Link* bc = Join(b, c);
    Link* cd = Join(c, d);
    Link* da = Join(d, a);
    Join(c, hanging);

    Find(ab, b);
    // The connections come in walking order from the start: a to b, b to c, c to d, and back to a.
    EXPECT_EQ(std::vector<BaseBrickPhysicsConnectionHelper*>(group.begin(), group.end()),
              (std::vector<BaseBrickPhysicsConnectionHelper*>{ab, bc, cd, da}));
    EXPECT_EQ(ActiveElements(), (Elements{a, b, c, d}));
    // No loop passes through hanging, so it is attached to c instead of getting a record of its
    // own.
    for (const ActiveRigidElement& record : active)
        EXPECT_EQ(Attached(record), record.element == c ? Elements{hanging} : Elements{});
}

TEST_F(LoopGroupsTest, LoopsSharingARunStillReachEveryConnectionOfBoth)
{
    // Two squares side by side share the edge b–e; a tail hangs from f.
    BulletPhysicsRigidElement* a = Element(0);
    BulletPhysicsRigidElement* b = Element(2);
    BulletPhysicsRigidElement* c = Element(4);
    BulletPhysicsRigidElement* d = Element(6);
    BulletPhysicsRigidElement* e = Element(8);
    BulletPhysicsRigidElement* f = Element(10);
    BulletPhysicsRigidElement* tail = Element(12);
    Link* ab = Join(a, b);
    Link* be = Join(b, e);
    Link* ed = Join(e, d);
    Link* da = Join(d, a);
    Link* bc = Join(b, c);
    Link* cf = Join(c, f);
    Link* fe = Join(f, e);
    Join(f, tail);

    Find(ab, b);
    // Four connections of the square a, b, e, d plus three of b, c, f, e: be lies on both but
    // counts once, and the joint to tail is left out.
    EXPECT_EQ(group.GetSize(), 7u);
    for (Link* link : {ab, be, ed, da, bc, cf, fe})
        EXPECT_TRUE(group.Contains(link));
    EXPECT_EQ(active.GetSize(), 6u);
    const Elements moved = ActiveElements();
    EXPECT_EQ(std::count(moved.begin(), moved.end(), tail), 0);

    // A connection off every loop still finds only itself.
    Link* loose = Join(tail, Element(14));
    // Though tail also leads to both squares, no way leads back to the new element, so nothing
    // else joins the group.
    Find(loose, loose->GetSecondElement());
    EXPECT_EQ(group.GetSize(), 1u);
}

TEST_F(LoopGroupsTest, AttachedElementsFollowTheirRecordAndSnapshotInRecordOrder)
{
    BulletPhysicsRigidElement* a = Element(0);
    BulletPhysicsRigidElement* b = Element(2);
    BulletPhysicsRigidElement* c = Element(4);
    Link* ab = Join(a, b);
    Link* bc = Join(b, c);
    Find(ab, b);
    // Leaves b's record alone, with c attached, so what follows concerns only b and c.
    RemoveActiveElement(active, a);

    Matrix3D quarter;
    quarter.SetRotation(Vector3(0, 0, 1), std::numbers::pi_v<float> / 2);
    // Only b is turned here; carrying c along is the work of MoveAttachedAll.
    b->SetTransformation(At(2, 0, 0) * quarter);
    MoveAttachedAll(active);
    Matrix3D movedB, movedC, inverseB;
    b->GetTransformation(movedB);
    c->GetTransformation(movedC);
    inverseB.Invert(movedB);
    // This is c's placement in the frame of b: 4 - 2 = 2 along x, the same as before the turn.
    EXPECT_TRUE((inverseB * movedC).IsEqual(At(2, 0, 0), 1e-5f));
    Matrix3D bodyC;
    c->ReadTransformation(&bodyC);
    EXPECT_TRUE(bodyC.IsEqual(movedC, 1e-5f));

    InterfacePointer<PhysicsSnapshot> snapshot =
        InterfacePointer<PhysicsSnapshot>::Adopt(CreateSnapshotOf(&Scene(), active));
    // One record and one attached element make two entries, b ahead of the c that hangs from it.
    ASSERT_EQ(snapshot->GetCount(), 2u);
    EXPECT_EQ(snapshot->GetElement(0), b);
    EXPECT_EQ(snapshot->GetElement(1), c);

    EXPECT_TRUE(AllAtRestWithAttached(active));
    Scene().EnableElementMotion(c);
    c->GetPart()->SetLinearVelocity(1, 0, 0);
    c->GetPart()->SetAngularVelocity(1, 0, 0);
    // Only c moves, and c has no record of its own, so the check of the records alone still
    // passes.
    EXPECT_TRUE(AllAtRest(active));
    EXPECT_FALSE(AllAtRestWithAttached(active));

    // The stored transformations catch up with where the bodies went.
    Scene().StepPhysics(0.1f);
    SyncTransformations(active);
    Matrix3D stored, body;
    c->GetTransformation(stored);
    c->ReadTransformation(&body);
    EXPECT_EQ(stored, body);
    // The velocity points along +x, so the x translation in m[12] must have grown during the step.
    EXPECT_GT(stored.m[12], movedC.m[12]);

    // A chain has no loop, so Find left bc out of the group; it is appended by hand to see its
    // counter reset.
    bc->SetMissCount(4);
    group.Append(bc);
    ResetMissCounters(group);
    EXPECT_EQ(bc->GetMissCount(), 0u);
}

} // namespace
} // namespace VARO
