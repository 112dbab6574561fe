/*
 * Tests how a connection manipulator picks a joint at a given element, gathers the bodies that
 * move with it, turns it and lets go again. The fixture places small boxes, joins them through
 * pairs of scripted fields in one scene update and passes an element, or the rigid body it belongs
 * to, to a manipulator's Create. Results are read from two sides that have to agree: the
 * manipulator's own getters and the scene's single slot for the active manipulator. The closing
 * test uses library bricks instead, to follow a locked joint as it is unlocked for turning and
 * locked again by End.
 */
#include "ConnectionFields/ConnectionFieldKind.h"
#include "Connectivity/HingedElement.h"
#include "Connectivity/PrimitiveConnection.h"
#include "Connectivity/PrimitiveConnectionManipulator.h"
#include "Connectivity/RigidConnection.h"
#include "Connectivity/RigidConnectionManipulator.h"
#include "Connectivity/RigidElement.h"
#include "LibrarySceneSupport.h"
#include "SceneTestSupport.h"
#include "ScriptedField.h"
#include "Support/FakePhysics/FakeConnection.h"

#include <gtest/gtest.h>

#include <vector>

namespace VARO::Testing {
namespace {

const Vector3 Up(0, 1, 0);

// Counts the moves and rigid-element rounds the observers hear.
struct ManipulationObserver : SceneObserver
{
    void OnElementsMoved() override { ++moves; }
    void OnRigidElementsChanged(const BasicArray<RigidElement*>&, const BasicArray<RigidElement*>&,
                                const BasicArray<RigidElement*>&) override
    {
        // Adds one per call, however many elements the three arrays hold, so a test can tell one
        // announcement from several.
        ++rigidRounds;
    }
    int moves = 0;
    int rigidRounds = 0;
};

// Elements standing alone, hinged to each other through scripted fields.
class ConnectionManipulatorTest : public ::testing::Test
{
protected:
    PrimitiveElement* Element(const Vector3& position)
    {
        // Built on the first call and shared by every element made later in the run. The box
        // reaches 0.4 to each side, so bodies placed 2 apart have a gap of 1.2 between them.
        static RefPointer<Primitive> primitive = MakePrimitive(7411, R"(
          <Bounding><AABB minX="-0.4" minY="0" minZ="-0.4" maxX="0.4" maxY="0.96" maxZ="0.4"/></Bounding>)");
        Matrix3D placement;
        placement.SetTranslationMatrix(position);
        RefPointer<PrimitiveElement> element(world.creator->CreatePrimitiveElement(primitive.Get(), 0, placement));
        world.Place(element.Get());
        // The caller gets a plain pointer; the reference stored here keeps it valid until the
        // fixture is destroyed.
        elements.push_back(element);
        return element.Get();
    }

    // Takes the joint's point in world space and gives each field two frames, its own side first.
    // With a at x = 0, b at x = 2 and the point at x = 1, fieldA gets offsets +1 and -1, and
    // fieldB gets -1 and +1. Subtracting the translation alone is enough because Element places
    // bodies without rotation.
    PrimitiveConnectionInfo Joint(PrimitiveElement* a, PrimitiveElement* b, u32 kind, const Vector3& point,
                                  u32 type = 0)
    {
        Matrix3D at;
        a->GetTransformation(at);
        Matrix3D bt;
        b->GetTransformation(bt);
        const Vector3 side = Up.GetPerpendicular();
        RefPointer<ScriptedField> fieldA = ScriptedField::Make(
            kind, {Up, side, point - at.GetTranslation()}, {Up, side, point - bt.GetTranslation()}, false, type);
        // The type argument goes to field A alone, so a test that passes one marks just the first
        // element's side of the joint.
        RefPointer<ScriptedField> fieldB =
            ScriptedField::Make(kind, {Up, side, point - bt.GetTranslation()}, {Up, side, point - at.GetTranslation()});
        // The returned record carries the fields as plain pointers, so the fixture has to hold
        // references to them.
        fields.push_back(fieldA);
        fields.push_back(fieldB);
        return PrimitiveConnectionInfo{a, b, fieldA.Get(), fieldB.Get(), {}};
    }

    void Connect(const std::vector<PrimitiveConnectionInfo>& infos)
    {
        BasicArray<PrimitiveConnectionInfo> list;
        for (const PrimitiveConnectionInfo& info : infos)
            list.Append(info);
        // The whole list goes in within one update, so a loop is handed over closed and not joint
        // by joint.
        world.scene->BeginUpdate();
        world.scene->AddPrimitiveConnections(list);
        world.scene->EndUpdate();
    }

    static RigidElement* RigidOf(PrimitiveElement* element)
    {
        // Looked up afresh on each call. Joining or splitting bodies can give an element another
        // rigid element, so don't carry a result across such a change.
        return element->GetPrimitiveRigidElement()->GetRigidElement();
    }

    // Four bodies hinged in a closed loop, and a fifth hanging off the third.
    void BuildLoop()
    {
        const Vector3 corners[4] = {Vector3(0, 0, 0), Vector3(4, 0, 0), Vector3(4, 0, 4), Vector3(0, 0, 4)};
        for (const Vector3& corner : corners)
            bars.push_back(Element(corner));
        std::vector<PrimitiveConnectionInfo> joints;
        // The modulo closes the ring: for i = 3 the partner is bars[0], and the joint lies halfway
        // between (0, 0, 4) and (0, 0, 0), at (0, 0, 2).
        for (int i = 0; i < 4; ++i)
            joints.push_back(Joint(bars[i], bars[(i + 1) % 4], ConnectionFieldKind::Hinge,
                                   (corners[i] + corners[(i + 1) % 4]) * 0.5f));
        tail = Element(Vector3(8, 0, 4));
        joints.push_back(Joint(bars[2], tail, ConnectionFieldKind::Hinge, Vector3(6, 0, 4)));
        Connect(joints);
    }

    // The fields outlive the scene, whose last Clear disconnects them.
    std::vector<RefPointer<ScriptedField>> fields;
    SceneWorld world;
    // Declared after the world, so these references are dropped before it is destroyed. The
    // pointers in bars and tail refer to elements held here.
    std::vector<RefPointer<PrimitiveElement>> elements;
    std::vector<PrimitiveElement*> bars;
    PrimitiveElement* tail = nullptr;
};

TEST_F(ConnectionManipulatorTest, AFourBodyHingeLoopIsWalkedWhole)
{
    BuildLoop();
    RefPointer<RigidConnectionManipulator> manipulator(RigidConnectionManipulator::Create(RigidOf(bars[1])));
    ASSERT_TRUE(manipulator);
    EXPECT_EQ(world.scene->GetActiveManipulator(), manipulator.Get());
    RigidConnection* turned = manipulator->GetRigidConnection();
    ASSERT_NE(turned, nullptr);
    EXPECT_EQ(manipulator->GetAnchor(), RigidOf(bars[1]));
    // Five hinges were built, but the one to the tail is not counted: it lies outside the loop
    // that has to move together.
    ASSERT_EQ(manipulator->GetConnections().GetSize(), 4u) << "every hinge of the loop moves";
    EXPECT_EQ(manipulator->GetConnections()[0], turned);
    ASSERT_EQ(manipulator->GetActiveRigidElements().GetSize(), 4u);
    u32 followers = 0;
    for (const Scene::ActiveRigidElement& record : manipulator->GetActiveRigidElements())
    {
        // Summed over all four records, so a follower listed under a wrong body, or listed twice,
        // would show in the total.
        followers += record.followers.GetSize();
        if (record.element == RigidOf(bars[2]))
        {
            ASSERT_EQ(record.followers.GetSize(), 1u);
            EXPECT_EQ(record.followers[0], RigidOf(tail));
        }
    }
    EXPECT_EQ(followers, 1u) << "only the body hanging off the loop follows";

    // The loop's other hinge at the same body is the next selection.
    bool changed = false;
    EXPECT_TRUE(manipulator->Update(&changed));
    EXPECT_TRUE(changed);
    // bars[1] carries two hinges, to bars[0] and to bars[2], so the selection has another one to
    // go to. The count stays at 4 because the same loop is walked from either hinge.
    EXPECT_NE(manipulator->GetRigidConnection(), turned);
    EXPECT_EQ(manipulator->GetConnections().GetSize(), 4u);

    manipulator->End();
    EXPECT_EQ(world.scene->GetActiveManipulator(), nullptr);
    EXPECT_EQ(manipulator->GetRigidConnection(), nullptr);
    EXPECT_FALSE(manipulator->Update(&changed)) << "nothing is selected after the end";
    // The flag was still true from the first Update, so reading false shows that a failing Update
    // writes it too.
    EXPECT_FALSE(changed);
}

TEST_F(ConnectionManipulatorTest, TurningAHingeCountsOnlyWhatThePhysicsTook)
{
    PrimitiveElement* a = Element(Vector3(0, 0, 0));
    PrimitiveElement* b = Element(Vector3(2, 0, 0));
    Connect({Joint(a, b, ConnectionFieldKind::Hinge, Vector3(1, 0, 0))});
    RefPointer<ManipulationObserver> observer = Make<ManipulationObserver>();
    observer->Connect(world.scene.Get());

    RefPointer<PrimitiveConnectionManipulator> manipulator(PrimitiveConnectionManipulator::Create(a));
    ASSERT_TRUE(manipulator);
    // Starts as true so that the false expected below must have been written by Update.
    bool changed = true;
    EXPECT_TRUE(manipulator->Update(&changed)) << "one hinge: the selection stays";
    EXPECT_FALSE(changed);
    ASSERT_EQ(manipulator->GetActiveRigidElements().GetSize(), 2u);

    // The cast gives null for any other kind of joint, so this settles that the physics side holds
    // a hinge before it is turned.
    auto* hinge = dynamic_cast<FakeHingeConnection*>(manipulator->GetRigidConnection()->GetPhysicsConnection());
    ASSERT_NE(hinge, nullptr);
    EXPECT_TRUE(manipulator->ChangeHinge(true, 0.5f));
    // 0.5 is exact both as float and as double, so the double total can be compared closely with
    // the float angle passed in.
    EXPECT_DOUBLE_EQ(manipulator->GetTotalAngle(), 0.5);
    EXPECT_FLOAT_EQ(manipulator->GetHingeAngle(), 0.5f);
    EXPECT_EQ(observer->moves, 1);
    EXPECT_FALSE(manipulator->ChangeBall(true, 0.5f, Up)) << "a hinge is no ball";
    // Three seeds of 7 add up to exactly 21, so the sum shows whether the getter wrote to them.
    float x = 7, y = 7, z = 7;
    manipulator->GetBallAngles(&x, &y, &z);
    EXPECT_EQ(x + y + z, 21.0f) << "left untouched without a ball";

    // Another manipulator takes over: the first one is ended.
    RefPointer<PrimitiveConnectionManipulator> other(PrimitiveConnectionManipulator::Create(b));
    ASSERT_TRUE(other);
    EXPECT_EQ(world.scene->GetActiveManipulator(), other.Get());
    // The test still holds the first manipulator, so its getters can be called; once ended, it
    // answers null for both connection and element.
    EXPECT_EQ(manipulator->GetRigidConnection(), nullptr);
    EXPECT_EQ(manipulator->GetElement(), nullptr);
    // Detached by hand while the scene is still alive, before the local reference goes.
    observer->Disconnect();
}

TEST_F(ConnectionManipulatorTest, NothingToTurnGivesNoManipulator)
{
    PrimitiveElement* lonely = Element(Vector3(0, 0, 0));
    PrimitiveElement* a = Element(Vector3(4, 0, 0));
    PrimitiveElement* b = Element(Vector3(6, 0, 0));
    Connect({Joint(a, b, ConnectionFieldKind::Hinge, Vector3(5, 0, 0))});
    RefPointer<PrimitiveConnectionManipulator> active(PrimitiveConnectionManipulator::Create(a));
    ASSERT_TRUE(active);

    // A Create that finds nothing still has an effect: the active manipulation is ended all the
    // same. A caller that gets null can't count on the previous manipulator going on.
    EXPECT_EQ(PrimitiveConnectionManipulator::Create(lonely), nullptr);
    EXPECT_EQ(world.scene->GetActiveManipulator(), nullptr) << "the one before was ended";
    EXPECT_EQ(active->GetElement(), nullptr);
    EXPECT_EQ(RigidConnectionManipulator::Create(RigidOf(lonely)), nullptr);
    EXPECT_EQ(world.scene->GetActiveManipulator(), nullptr);
}

TEST_F(ConnectionManipulatorTest, HiddenFieldTypesAreNotOffered)
{
    PrimitiveElement* a = Element(Vector3(0, 0, 0));
    PrimitiveElement* b = Element(Vector3(2, 0, 0));
    // Same layout as the other two-body hinges; the type 999000 in place of the default 0 is the
    // one difference, so it alone accounts for the null results.
    Connect({Joint(a, b, ConnectionFieldKind::Hinge, Vector3(1, 0, 0), 999000)});
    EXPECT_EQ(PrimitiveConnectionManipulator::Create(a), nullptr);
    EXPECT_EQ(RigidConnectionManipulator::Create(RigidOf(a)), nullptr);
    EXPECT_EQ(world.scene->GetActiveManipulator(), nullptr);
}

TEST_F(ConnectionManipulatorTest, SetConnectionWithoutAnAnchorDoesNotWalk)
{
    PrimitiveElement* a = Element(Vector3(0, 0, 0));
    PrimitiveElement* b = Element(Vector3(2, 0, 0));
    Connect({Joint(a, b, ConnectionFieldKind::Hinge, Vector3(1, 0, 0))});
    RefPointer<RigidConnectionManipulator> manipulator(RigidConnectionManipulator::Create(RigidOf(a)));
    ASSERT_TRUE(manipulator);
    ASSERT_EQ(manipulator->GetConnections().GetSize(), 1u);
    // Sets the connection that is already selected, so the null anchor is the only change. The one
    // connection gathered by Create is dropped and neither list is filled again.
    manipulator->SetConnection(manipulator->GetRigidConnection(), nullptr);
    EXPECT_TRUE(manipulator->GetConnections().IsEmpty());
    EXPECT_TRUE(manipulator->GetActiveRigidElements().IsEmpty());
}

TEST_F(ConnectionManipulatorTest, ReleasingTheLastReferenceEndsTheManipulation)
{
    PrimitiveElement* a = Element(Vector3(0, 0, 0));
    PrimitiveElement* b = Element(Vector3(2, 0, 0));
    Connect({Joint(a, b, ConnectionFieldKind::Hinge, Vector3(1, 0, 0))});
    {
        // The inner scope drops the only reference the test holds. The scene's slot is empty
        // afterwards, so a caller must keep its RefPointer for as long as the manipulation should
        // last.
        RefPointer<RigidConnectionManipulator> manipulator(RigidConnectionManipulator::Create(RigidOf(a)));
        ASSERT_TRUE(manipulator);
    }
    EXPECT_EQ(world.scene->GetActiveManipulator(), nullptr);
}

TEST_F(ConnectionManipulatorTest, ChangingTheStructureEndsTheActiveManipulator)
{
    PrimitiveElement* a = Element(Vector3(0, 0, 0));
    PrimitiveElement* b = Element(Vector3(2, 0, 0));
    PrimitiveElement* c = Element(Vector3(4, 0, 0));
    Connect({Joint(a, b, ConnectionFieldKind::Hinge, Vector3(1, 0, 0)),
             Joint(b, c, ConnectionFieldKind::Hinge, Vector3(3, 0, 0))});
    RefPointer<PrimitiveConnectionManipulator> manipulator(PrimitiveConnectionManipulator::Create(a));
    ASSERT_TRUE(manipulator);
    BasicArray<PrimitiveConnection*> dropped;
    // The joint between b and c is not the one being turned, since a is hinged to b alone.
    // Dropping it ends the manipulation all the same.
    dropped.Append(b->FindConnection(c));
    world.scene->UpdatePrimitiveConnections(dropped);
    EXPECT_EQ(world.scene->GetActiveManipulator(), nullptr);
    EXPECT_EQ(manipulator->GetRigidConnection(), nullptr);

    // The hinge from a to b still stands, so a second Create succeeds and gives the detach below
    // something to end.
    manipulator = RefPointer<PrimitiveConnectionManipulator>(PrimitiveConnectionManipulator::Create(a));
    ASSERT_TRUE(manipulator);
    BasicArray<RefPointer<PrimitiveElement>> leaving;
    leaving.Append(RefPointer<PrimitiveElement>(b));
    world.scene->BeginUpdate();
    world.scene->DetachPrimitiveElements(leaving, true);
    world.scene->EndUpdate();
    EXPECT_EQ(world.scene->GetActiveManipulator(), nullptr);
    EXPECT_EQ(manipulator->GetElement(), nullptr);
}


TEST(FrozenConnectionManipulatorTest, ARigidDesignOnOneStudUnlocksIntoAHingeAndWeldsAgain)
{
    LibraryScene world;
    world.Put(Brick2x4, At(Vector3()));
    // Checked up front because the rest depends on the library listing this design as rigid; a
    // change there then fails here and not in some later expectation.
    ASSERT_TRUE(GetLibraryDatabase()->GetRigidDesigns().Contains(Plate1x1));
    RefPointer<Brick> plate = world.Put(Plate1x1, At(Vector3(-0.4f, BrickHeight, -1.2f)));
    PrimitiveElement* plateElement = world.ElementOf(plate.Get());
    PrimitiveConnection* welded = plateElement->FindConnection(world.elements[0]);
    ASSERT_NE(welded, nullptr);
    // The lock state is followed through the whole test: 2 while the two bricks are one body, 0
    // while the joint is manipulated, and 2 again after End.
    ASSERT_EQ(welded->GetLockState(), 2u);
    ASSERT_EQ(world.RigidOf(plate.Get()), world.RigidOf(world.bricks[0].Get()));

    // Connected after both bricks are placed, so the count starts with the manipulation: 1 after
    // the split, 2 after the weld.
    RefPointer<ManipulationObserver> observer = Make<ManipulationObserver>();
    observer->Connect(world.scene.Get());
    // Create changes the scene here and does not merely read it: the joint is unlocked and the
    // plate has a rigid element of its own before the call returns.
    RefPointer<PrimitiveConnectionManipulator> manipulator(PrimitiveConnectionManipulator::Create(plateElement));
    ASSERT_TRUE(manipulator);
    EXPECT_TRUE(manipulator->IsUnlocked());
    EXPECT_EQ(welded->GetLockState(), 0u);
    EXPECT_EQ(welded->GetJointType(), PrimitiveJointType::Hinge);
    EXPECT_NE(world.RigidOf(plate.Get()), world.RigidOf(world.bricks[0].Get())) << "split into a hinge";
    ASSERT_NE(manipulator->GetRigidConnection(), nullptr);
    EXPECT_EQ(manipulator->GetRigidConnection()->GetPhysicsType(), PhysicsConnectionType::Hinge);
    EXPECT_EQ(observer->rigidRounds, 1) << "the split is announced at once";
    // Comparing with an empty vector, where a test for emptiness would do, makes a failure print
    // the faults themselves.
    EXPECT_EQ(world.Faults(), std::vector<std::string>{});

    // End is what undoes the unlocking, so the joint type and the shared body come back here, with
    // a second round sent to observers.
    manipulator->End();
    EXPECT_FALSE(manipulator->IsUnlocked());
    EXPECT_EQ(welded->GetLockState(), 2u);
    EXPECT_EQ(welded->GetJointType(), PrimitiveJointType::Rigid);
    EXPECT_EQ(world.RigidOf(plate.Get()), world.RigidOf(world.bricks[0].Get())) << "welded again";
    EXPECT_EQ(observer->rigidRounds, 2) << "the weld is announced";
    EXPECT_EQ(world.Faults(), std::vector<std::string>{});
    EXPECT_EQ(world.scene->GetActiveManipulator(), nullptr);
    observer->Disconnect();
}

} // namespace
} // namespace VARO::Testing
