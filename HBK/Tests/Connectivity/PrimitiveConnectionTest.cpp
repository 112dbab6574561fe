/*
 * Checks how field pairs between two elements are gathered in one PrimitiveConnection and combined
 * into a single joint type with a frame on each side. Scripted fields supply the frames, rigidity
 * and attributes, so no real grids or axles have to be matched. Connect feeds a pair to
 * AddConnection, after which the tests find the connection from an element and read its joint,
 * stored pairs and limits. The last test stands apart and checks the mapping between joint types
 * and physics connection types.
 */
#include "Connectivity/PrimitiveConnection.h"

#include "Connectivity/PrimitiveElement.h"
#include "Connectivity/PrimitiveJointType.h"
#include "PhysicsInterfaces/PhysicsConnection.h"
#include "SceneTestSupport.h"
#include "ScriptedField.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

namespace VARO::Testing {

namespace {

using Frame = ScriptedField::Frame;
namespace Kind = ConnectionFieldKind;
namespace Joint = PrimitiveJointType;

const Vector3 Right(1.0f, 0.0f, 0.0f);
const Vector3 Forward(0.0f, 0.0f, 1.0f);

// One field pair of a case: the kind of both fields, side A's frame and rigidity.
struct PairScript
{
    // Connect hands the one frame below to both fields of the pair, so a case describes its joint
    // only once.
    u32 kind;
    Frame frame;
    bool rigid = false;
};

class PrimitiveConnectionTest : public ::testing::Test
{
protected:
    RefPointer<PrimitiveElement> NewElement()
    {
        // The static is made on the first call and shared by all later ones, so the elements have
        // one primitive in common and differ only as objects.
        static RefPointer<Primitive> primitive = MakePrimitive(7400, R"(
          <Bounding><AABB minX="-0.4" minY="0" minZ="-0.4" maxX="0.4" maxY="0.96" maxZ="0.4"/></Bounding>)");
        return Make<PrimitiveElement>(primitive.Get(), 0, Matrix3D(), nullptr);
    }

    // Connects a to b with the pair (found from a's side unless fromB) and answers what
    // AddConnection answered.
    PrimitiveElement::AddConnectionResult Connect(PrimitiveElement* a, PrimitiveElement* b, const PairScript& pair,
                                                  bool fromB = false)
    {
        RefPointer<ScriptedField> fieldA = ScriptedField::Make(pair.kind, pair.frame, pair.frame, pair.rigid);
        RefPointer<ScriptedField> fieldB = ScriptedField::Make(pair.kind, Frame{}, pair.frame, pair.rigid);
        // The info below takes raw pointers, so the fixture keeps a reference to each field after
        // this call's own references end.
        fields.push_back(fieldA);
        fields.push_back(fieldB);
        if (fromB)
        {
            PrimitiveConnectionInfo info{b, a, fieldB.Get(), fieldA.Get(), {}};
            return b->AddConnection(info, a);
        }
        PrimitiveConnectionInfo info{a, b, fieldA.Get(), fieldB.Get(), {}};
        return a->AddConnection(info, b);
    }

    // Belongs to the fixture and so outlives the elements, which are locals of the test bodies.
    std::vector<RefPointer<ScriptedField>> fields;
};

// Adds the pairs of a case in order to two new elements and compares the joint that results. A
// second pair can leave the joint as it is, narrow it (a ball and a hinge through its centre make
// a hinge) or, where the two do not fit, make it rigid.
TEST_F(PrimitiveConnectionTest, PairsCombineIntoOneJoint)
{
    const Vector3 origin;
    struct Case
    {
        const char* name;
        std::vector<PairScript> pairs;
        u32 joint;
    };
    // The near misses bracket the tolerances. A ball 0.05 off a hinge axis still counts as on it,
    // one 0.11 off does not. Ball centres 0.39 apart count as one point, while 0.4 apart they set
    // an axis and give a hinge. Parallel hinges 0.2 apart block each other, but a second hinge 2.0
    // further along the same line, even pointing the other way, changes nothing. Rails need only
    // the same or opposite direction: 0.8 apart they still slide, whereas a tilt of 0.05 in 1,
    // about 3 degrees, makes them rigid.
    const Case cases[] = {
        {"fixed", {{Kind::Fixed, {}}}, Joint::Rigid},
        {"slider", {{Kind::Slider, {}}}, Joint::Rigid},
        {"rigid stud pair", {{Kind::Planar, Along(Up, origin), true}}, Joint::Rigid},
        {"single stud", {{Kind::Planar, Along(Up, origin)}}, Joint::Hinge},
        {"loose axle", {{Kind::Axle, Along(Up, origin)}}, Joint::Hinge},
        {"rigid axle", {{Kind::Axle, Along(Up, origin), true}}, Joint::Rigid},
        {"hinge", {{Kind::Hinge, Along(Up, origin)}}, Joint::Hinge},
        {"rail", {{Kind::Rail, Along(Right, origin)}}, Joint::SlideHinge},
        {"ball", {{Kind::Ball, Along(Up, origin)}}, Joint::Ball},
        {"fixed first, hinge after",
         {{Kind::Fixed, {}}, {Kind::Hinge, Along(Up, origin)}},
         Joint::Rigid},
        {"hinge then fixed", {{Kind::Hinge, Along(Up, origin)}, {Kind::Fixed, {}}}, Joint::Rigid},
        {"hinges on one line",
         {{Kind::Hinge, Along(Up, origin)}, {Kind::Hinge, Along(-Up, Vector3(0.0f, 2.0f, 0.0f))}},
         Joint::Hinge},
        {"parallel hinges 0.2 apart",
         {{Kind::Hinge, Along(Up, origin)}, {Kind::Hinge, Along(Up, Vector3(0.2f, 0.0f, 0.0f))}},
         Joint::Rigid},
        {"crossed hinges", {{Kind::Hinge, Along(Up, origin)}, {Kind::Hinge, Along(Right, origin)}}, Joint::Rigid},
        {"hinge, ball 0.05 off the axis",
         {{Kind::Hinge, Along(Up, origin)}, {Kind::Ball, Along(Up, Vector3(0.05f, 1.0f, 0.0f))}},
         Joint::Hinge},
        {"hinge, ball 0.11 off the axis",
         {{Kind::Hinge, Along(Up, origin)}, {Kind::Ball, Along(Up, Vector3(0.11f, 1.0f, 0.0f))}},
         Joint::Rigid},
        {"hinge, rail", {{Kind::Hinge, Along(Up, origin)}, {Kind::Rail, Along(Up, origin)}}, Joint::Rigid},
        {"ball, hinge through its centre",
         {{Kind::Ball, Along(Up, Vector3(0.0f, 1.0f, 0.0f))}, {Kind::Hinge, Along(Up, origin)}},
         Joint::Hinge},
        {"ball, hinge beside its centre",
         {{Kind::Ball, Along(Up, Vector3(0.5f, 1.0f, 0.0f))}, {Kind::Hinge, Along(Up, origin)}},
         Joint::Rigid},
        {"balls 0.39 apart",
         {{Kind::Ball, Along(Up, origin)}, {Kind::Ball, Along(Up, Vector3(0.39f, 0.0f, 0.0f))}},
         Joint::Ball},
        {"balls 0.4 apart",
         {{Kind::Ball, Along(Up, origin)}, {Kind::Ball, Along(Up, Vector3(0.4f, 0.0f, 0.0f))}},
         Joint::Hinge},
        {"ball, rail", {{Kind::Ball, Along(Up, origin)}, {Kind::Rail, Along(Up, origin)}}, Joint::Rigid},
        {"rail, hinge", {{Kind::Rail, Along(Up, origin)}, {Kind::Hinge, Along(Up, origin)}}, Joint::Rigid},
        {"rail, ball", {{Kind::Rail, Along(Up, origin)}, {Kind::Ball, Along(Up, origin)}}, Joint::Rigid},
        {"parallel rails",
         {{Kind::Rail, Along(Right, origin)}, {Kind::Rail, Along(Right, Vector3(0.0f, 0.0f, 0.8f))}},
         Joint::SlideHinge},
        {"antiparallel rails", {{Kind::Rail, Along(Right, origin)}, {Kind::Rail, Along(-Right, origin)}},
         Joint::SlideHinge},
        {"rails slightly askew",
         {{Kind::Rail, Along(Right, origin)}, {Kind::Rail, Along(Vector3(1.0f, 0.05f, 0.0f).Normalize(), origin)}},
         Joint::Rigid},
        {"crossed rails", {{Kind::Rail, Along(Right, origin)}, {Kind::Rail, Along(Forward, origin)}}, Joint::Rigid},
    };
    for (const Case& testCase : cases)
    {
        // New elements for each case, as a connection left from the case before would bring its
        // pairs into the joint.
        RefPointer<PrimitiveElement> a = NewElement();
        RefPointer<PrimitiveElement> b = NewElement();
        for (const PairScript& pair : testCase.pairs)
            Connect(a.Get(), b.Get(), pair);
        PrimitiveConnection* connection = a->FindConnection(b.Get());
        ASSERT_NE(connection, nullptr) << testCase.name;
        EXPECT_EQ(connection->GetJointType(), testCase.joint) << testCase.name;
        // Pairs are stored even when they do not change the joint, so the count follows the script
        // and not the result.
        EXPECT_EQ(connection->GetConnections().GetSize(), testCase.pairs.size()) << testCase.name;
        if (testCase.joint == Joint::Rigid)
        {
            EXPECT_TRUE(connection->GetAttributes().IsEmpty()) << testCase.name;
        }
    }
}

TEST_F(PrimitiveConnectionTest, TwoDistantBallsMakeAHingeThroughBothCentres)
{
    RefPointer<PrimitiveElement> a = NewElement();
    RefPointer<PrimitiveElement> b = NewElement();
    Connect(a.Get(), b.Get(), {Kind::Ball, Along(Up, Vector3(1.0f, 0.0f, 0.0f))});
    Connect(a.Get(), b.Get(), {Kind::Ball, Along(Up, Vector3(1.0f, 0.0f, 2.0f))});
    PrimitiveConnection* connection = a->FindConnection(b.Get());
    ASSERT_EQ(connection->GetJointType(), Joint::Hinge);
    // The centres differ by (0, 0, 2), well over the 0.4 that makes two balls distinct; scaled to
    // length 1 this is Forward. The point stays at the first centre.
    EXPECT_EQ(connection->GetFrameA().axis, Forward);
    EXPECT_EQ(connection->GetFrameA().point, Vector3(1.0f, 0.0f, 0.0f));
    EXPECT_EQ(connection->GetFrameB().axis, Forward);
    // Many directions are square to the axis, so only the right angle and the unit length are
    // checked.
    EXPECT_NEAR(connection->GetFrameA().secondaryAxis.Dot(Forward), 0.0f, 1e-6f);
    EXPECT_NEAR(connection->GetFrameA().secondaryAxis.GetLength(), 1.0f, 1e-6f);
}

TEST_F(PrimitiveConnectionTest, AHingeThroughTheBallCentreTakesOverTheFrame)
{
    RefPointer<PrimitiveElement> a = NewElement();
    RefPointer<PrimitiveElement> b = NewElement();
    Connect(a.Get(), b.Get(), {Kind::Ball, Along(Up, Vector3(0.0f, 1.0f, 0.0f))});
    // The hinge line runs along x through (3, 1, 0) and so meets the ball centre at (0, 1, 0). The
    // joint takes the hinge's axis and point, not the ball's, on both sides.
    Connect(a.Get(), b.Get(), {Kind::Hinge, Along(Right, Vector3(3.0f, 1.0f, 0.0f))});
    PrimitiveConnection* connection = a->FindConnection(b.Get());
    ASSERT_EQ(connection->GetJointType(), Joint::Hinge);
    EXPECT_EQ(connection->GetFrameA().axis, Right);
    EXPECT_EQ(connection->GetFrameA().point, Vector3(3.0f, 1.0f, 0.0f));
    EXPECT_EQ(connection->GetFrameB().point, Vector3(3.0f, 1.0f, 0.0f));
}

TEST_F(PrimitiveConnectionTest, APairFoundFromTheOtherSideIsStoredMirrored)
{
    RefPointer<PrimitiveElement> a = NewElement();
    RefPointer<PrimitiveElement> b = NewElement();
    // This first pair makes a side A of the connection, and the pair found from b is turned round
    // to match.
    Connect(a.Get(), b.Get(), {Kind::Hinge, Along(Up, Vector3())});

    RefPointer<ScriptedField> fieldOfA = ScriptedField::Make(Kind::Hinge, Along(Up, Vector3()), Along(Up, Vector3()));
    RefPointer<ScriptedField> fieldOfB = ScriptedField::Make(Kind::Hinge, Along(Up, Vector3()), Frame{});
    // These attributes are given from b's side, so axisA is b's axis here and becomes axisB once
    // stored.
    fieldOfB->givenAttributes.axisA = Right;
    fieldOfB->givenAttributes.axisB = Forward;
    fieldOfB->givenAttributes.angularMinimum = Vector3(-1.0f, -1.0f, -1.0f);
    fieldOfB->givenAttributes.angularMaximum = Vector3(2.0f, 2.0f, 2.0f);
    fieldOfB->givenAttributes.hasAngularLimits = 1;
    fieldOfB->givenAttributes.excludeCollision = 1;
    PrimitiveConnectionInfo info{b.Get(), a.Get(), fieldOfB.Get(), fieldOfA.Get(), {}};
    // Index 4 belongs to b's field and 9 to a's, so the stored pair reads {9, 4}. The flipped mark
    // is expected to stay 1.
    info.indices.Append(ConnectionFieldIndex{4, 9});
    info.indices.flipped = 1;
    const PrimitiveElement::AddConnectionResult result = b->AddConnection(info, a.Get());

    PrimitiveConnection* connection = a->FindConnection(b.Get());
    ASSERT_EQ(result.connection.Get(), connection);
    ASSERT_EQ(connection->GetElementA(), a.Get());
    ASSERT_EQ(connection->GetConnections().GetSize(), 2u);
    const PrimitiveConnection::Connection& stored = connection->GetConnections()[1];
    EXPECT_EQ(stored.fieldA, fieldOfA.Get());
    EXPECT_EQ(stored.fieldB, fieldOfB.Get());
    ASSERT_EQ(stored.indices.GetSize(), 1u);
    EXPECT_EQ(stored.indices[0], (ConnectionFieldIndex{9, 4}));
    EXPECT_EQ(stored.indices.flipped, 1u);
    EXPECT_EQ(stored.attributes->axisA, Forward);
    EXPECT_EQ(stored.attributes->axisB, Right);
    // Seen from the other side a turn has the opposite sign, so the range -1 to 2 becomes -2 to 1:
    // the new minimum is the old maximum negated.
    EXPECT_EQ(stored.attributes->angularMinimum, Vector3(-2.0f, -2.0f, -2.0f));
    EXPECT_EQ(stored.attributes->excludeCollision, 1);
    EXPECT_EQ(connection->GetJointType(), Joint::Hinge);
    EXPECT_TRUE(result.changed) << "limits tell the caller to update";
    ASSERT_EQ(connection->GetAttributes().GetSize(), 1u) << "only pairs with limits are kept";
}

// A planar pair that is not rigid acts as a hinge about its axis. The second pair lies 0.5 further
// along the same axis and changes nothing; the third is 0.8 to the side, so no turn fits both and
// the joint becomes rigid.
TEST_F(PrimitiveConnectionTest, AddingTellsWhetherTheStructureMustFollow)
{
    RefPointer<PrimitiveElement> a = NewElement();
    RefPointer<PrimitiveElement> b = NewElement();
    EXPECT_TRUE(Connect(a.Get(), b.Get(), {Kind::Planar, Along(Up, Vector3())}).changed) << "a new connection";
    EXPECT_FALSE(Connect(a.Get(), b.Get(), {Kind::Planar, Along(Up, Vector3(0.0f, 0.5f, 0.0f))}).changed)
        << "still a hinge, no limits";
    EXPECT_TRUE(Connect(a.Get(), b.Get(), {Kind::Planar, Along(Up, Vector3(0.8f, 0.0f, 0.0f))}).changed)
        << "now rigid";
    EXPECT_EQ(a->FindConnection(b.Get())->GetJointType(), Joint::Rigid);
    EXPECT_EQ(a->GetConnections().GetSize(), 1u);
    EXPECT_EQ(b->GetConnections().GetSize(), 1u);
    // Both elements list the same connection object, not a copy each.
    EXPECT_EQ(a->FindConnection(b.Get()), b->FindConnection(a.Get()));
}

TEST_F(PrimitiveConnectionTest, ALockedJointKeepsItsTypeWhilePairsAreAdded)
{
    RefPointer<PrimitiveElement> a = NewElement();
    RefPointer<PrimitiveElement> b = NewElement();
    Connect(a.Get(), b.Get(), {Kind::Hinge, Along(Up, Vector3())});
    PrimitiveConnection* connection = a->FindConnection(b.Get());
    // In this lock state an added pair is stored but leaves the joint alone. Once the lock is
    // lifted, ComputeJointAxes works from the stored pairs, and the fixed one makes the joint
    // rigid.
    connection->SetLockState(2);
    EXPECT_FALSE(Connect(a.Get(), b.Get(), {Kind::Fixed, {}}).changed);
    EXPECT_EQ(connection->GetJointType(), Joint::Hinge);
    EXPECT_EQ(connection->GetConnections().GetSize(), 2u);
    connection->SetLockState(0);
    connection->ComputeJointAxes();
    EXPECT_EQ(connection->GetJointType(), Joint::Rigid);
}

TEST_F(PrimitiveConnectionTest, AReleasedElementLeavesNoConnectionBehind)
{
    RefPointer<PrimitiveElement> a = NewElement();
    RefPointer<PrimitiveElement> b = NewElement();
    Connect(a.Get(), b.Get(), {Kind::Hinge, Along(Up, Vector3())});
    // Holds a reference of its own so that the connection can still be looked at once a is gone.
    RefPointer<PrimitiveConnection> connection = b->FindConnection(a.Get());
    a = nullptr;
    EXPECT_TRUE(b->GetConnections().IsEmpty());
    // Only the test's reference is left, so b has let go of the connection too.
    EXPECT_EQ(connection->GetRefCount(), 1);
}

TEST(PrimitiveJointTypeTest, EveryMovableJointMapsToItsPhysicsConnectionAndBack)
{
    struct Case
    {
        u32 joint;
        u32 physics;
    };
    const Case cases[] = {
        {Joint::Hinge, PhysicsConnectionType::Hinge},
        {Joint::SlideHinge, PhysicsConnectionType::SlideHinge},
        {Joint::Ball, PhysicsConnectionType::Ball},
        {Joint::Free, PhysicsConnectionType::Free},
    };
    for (const Case& testCase : cases)
    {
        // The start value of 99 shows up in the comparison if the conversion answers true without
        // writing its result.
        u32 physics = 99;
        ASSERT_TRUE(Joint::ToPhysicsConnectionType(testCase.joint, physics)) << testCase.joint;
        EXPECT_EQ(physics, testCase.physics) << testCase.joint;
        u32 joint = 99;
        ASSERT_TRUE(Joint::FromPhysicsConnectionType(testCase.physics, joint)) << testCase.physics;
        EXPECT_EQ(joint, testCase.joint) << testCase.physics;
    }
    EXPECT_EQ(PhysicsConnectionType::SlideHinge, 4u) << "the two levels number the slide hinge differently";
    u32 unused = 0;
    // 4 is the slide hinge on the physics side but no movable joint here, so a number cannot be
    // passed across without conversion.
    for (u32 notMovable : {Joint::Rigid, 3u, 4u, 7u})
        EXPECT_FALSE(Joint::ToPhysicsConnectionType(notMovable, unused)) << notMovable;
    for (u32 unknown : {0u, 2u, 3u, 7u})
        EXPECT_FALSE(Joint::FromPhysicsConnectionType(unknown, unused)) << unknown;
}

} // namespace

} // namespace VARO::Testing
