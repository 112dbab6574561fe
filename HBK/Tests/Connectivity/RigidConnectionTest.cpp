/*
 * Exercises the chain that turns field pairs into a physics joint. A field pair makes a primitive
 * connection, Link wraps that in a link between two primitive rigid elements, and a
 * RigidConnection gathers such links into one joint between rigid elements A and B. The order
 * matters, since each step is built from the result of the one before. The tests add and remove
 * links and watch the joint type, the physics joint and the back pointers follow.
 */
#include "Connectivity/RigidConnection.h"

#include "Connectivity/PrimitiveConnection.h"
#include "Connectivity/PrimitiveRigidConnection.h"
#include "SceneTestSupport.h"
#include "ScriptedField.h"

#include <gtest/gtest.h>

#include <vector>

namespace VARO::Testing {

namespace {

using Frame = ScriptedField::Frame;
namespace Kind = ConnectionFieldKind;
namespace Joint = PrimitiveJointType;

const Vector3 XAxis(1.0f, 0.0f, 0.0f);

// Element b stands alone in rigid element B; every element "a" gets its own primitive
// rigid element inside rigid element A, so each pair makes its own link.
class RigidConnectionTest : public ::testing::Test
{
protected:
    // Both elements are placed in the world here, so rigidA and rigidB exist before a test links
    // them. A test that needs a second pair calls AddElementToA.
    RigidConnectionTest()
    {
        b = NewElement();
        rigidB = world.Place(b.Get());
        RefPointer<PrimitiveElement> first = NewElement();
        rigidA = world.Place(first.Get());
        elementsA.push_back(first);
    }

    RefPointer<PrimitiveElement> NewElement()
    {
        // The static is built on the first call, so the elements of all tests share one primitive.
        static RefPointer<Primitive> primitive = MakePrimitive(7401, R"(
          <Bounding><AABB minX="-0.4" minY="0" minZ="-0.4" maxX="0.4" maxY="0.96" maxZ="0.4"/></Bounding>)");
        return Make<PrimitiveElement>(primitive.Get(), 0, Matrix3D(), nullptr);
    }

    // A further element of A in a primitive rigid element of its own.
    PrimitiveElement* AddElementToA()
    {
        RefPointer<PrimitiveElement> element = NewElement();
        RefPointer<PrimitiveRigidElement> group = Make<PrimitiveRigidElement>();
        group->SetTransformation(Matrix3D());
        // The element joins its group before the group joins A. The reference kept in elementsA
        // keeps the returned raw pointer valid for the rest of the test.
        group->AddPrimitiveElement(element.Get());
        rigidA->AddPrimitiveRigidElement(group.Get());
        elementsA.push_back(element);
        return element.Get();
    }

    // Connects a to b by one field pair and makes the link between their groups.
    RefPointer<PrimitiveRigidConnection> Link(PrimitiveElement* a, u32 kind, const Frame& frame,
                                              const ConnectionFieldAttributes& limits = {})
    {
        RefPointer<ScriptedField> fieldA = ScriptedField::Make(kind, frame, frame);
        RefPointer<ScriptedField> fieldB = ScriptedField::Make(kind, frame, frame);
        // Only the first field carries the limits, so one pair yields one attribute and the limits
        // test can expect a count of exactly 1.
        fieldA->givenAttributes = limits;
        fields.push_back(fieldA);
        fields.push_back(fieldB);
        PrimitiveConnectionInfo info{a, b.Get(), fieldA.Get(), fieldB.Get(), {}};
        // Call Link once per element of A: a second field pair between the same two elements comes
        // back as the same connection, and this would build another link around it.
        PrimitiveElement::AddConnectionResult result = a->AddConnection(info, b.Get());
        return Make<PrimitiveRigidConnection>(result.connection.Get());
    }

    // The fields outlive the scene, whose last Clear disconnects them.
    std::vector<RefPointer<ScriptedField>> fields;
    // Declared after fields so that it is destroyed before them.
    SceneWorld world;
    RefPointer<PrimitiveElement> b;
    RigidElement* rigidA = nullptr;
    RigidElement* rigidB = nullptr;
    std::vector<RefPointer<PrimitiveElement>> elementsA;
};

TEST_F(RigidConnectionTest, EachMovableJointGetsItsPhysicsConnection)
{
    struct Case
    {
        const char* name;
        u32 kind;
        Frame frame;
        u32 joint;
        // 0 stands for no physics joint type, which is what a fixed pair gives.
        u32 physics;
    };
    const Case cases[] = {
        {"hinge", Kind::Hinge, Along(Up, Vector3()), Joint::Hinge, PhysicsConnectionType::Hinge},
        {"rail", Kind::Rail, Along(XAxis, Vector3()), Joint::SlideHinge, PhysicsConnectionType::SlideHinge},
        {"ball", Kind::Ball, Along(Up, Vector3()), Joint::Ball, PhysicsConnectionType::Ball},
        {"fixed", Kind::Fixed, Along(Up, Vector3()), Joint::Rigid, 0},
    };
    for (const Case& testCase : cases)
    {
        // A fresh element per case gives each field kind a pair, and so a link, of its own.
        PrimitiveElement* a = AddElementToA();
        RefPointer<PrimitiveRigidConnection> link = Link(a, testCase.kind, testCase.frame);
        RefPointer<RigidConnection> connection = Make<RigidConnection>(link.Get());
        EXPECT_EQ(connection->GetJointType(), testCase.joint) << testCase.name;
        EXPECT_EQ(connection->GetPhysicsType(), testCase.physics) << testCase.name;
        // Taken before Update, to show that an update with nothing changed keeps the physics joint
        // instead of replacing it.
        PhysicsConnection* physics = connection->GetPhysicsConnection();
        connection->Update();
        EXPECT_EQ(connection->GetPhysicsConnection(), physics) << testCase.name << ": an equal joint keeps its joint";
        // Taking out the only link ends the connection between A and B, so the next case starts
        // with the two rigid elements unconnected.
        connection->RemovePrimitiveRigidConnection(link.Get());
    }
}

// Hinges combine only while they share one line. The first runs along Up through the origin, and
// one at (0, 2, 0) lies on that same line, so the joint stays a hinge. One at (1, 0, 0) is
// parallel but 1 aside, and two separate axes leave nothing free to turn, so the joint becomes
// rigid and loses its physics joint.
TEST_F(RigidConnectionTest, AHingeOffTheLineMakesTheJointRigidAndRemovingItFreesItAgain)
{
    RefPointer<PrimitiveRigidConnection> first = Link(elementsA[0].Get(), Kind::Hinge, Along(Up, Vector3()));
    RefPointer<RigidConnection> connection = Make<RigidConnection>(first.Get());
    PhysicsConnection* hinge = connection->GetPhysicsConnection();
    ASSERT_NE(hinge, nullptr);
    EXPECT_EQ(rigidA->FindConnection(rigidB), connection.Get());
    EXPECT_EQ(rigidB->FindConnection(rigidA), connection.Get());

    RefPointer<PrimitiveRigidConnection> onLine = Link(AddElementToA(), Kind::Hinge, Along(Up, Vector3(0, 2, 0)));
    // Adding returns whether the joint changed: false here, true for the hinge off the line, and
    // false again for a link that is already a member.
    EXPECT_FALSE(connection->AddPrimitiveRigidConnection(onLine.Get()));
    EXPECT_EQ(connection->GetPhysicsConnection(), hinge);

    RefPointer<PrimitiveRigidConnection> offLine = Link(AddElementToA(), Kind::Hinge, Along(Up, Vector3(1, 0, 0)));
    EXPECT_TRUE(connection->AddPrimitiveRigidConnection(offLine.Get()));
    EXPECT_EQ(connection->GetJointType(), Joint::Rigid);
    EXPECT_EQ(connection->GetPhysicsConnection(), nullptr);
    EXPECT_FALSE(connection->AddPrimitiveRigidConnection(offLine.Get())) << "already a member";
    EXPECT_EQ(connection->GetPrimitiveRigidConnections().GetSize(), 3u);

    // Removing returns whether the connection is now empty, not whether the joint changed: this
    // call gives false although the joint goes from rigid back to hinge.
    EXPECT_FALSE(connection->RemovePrimitiveRigidConnection(offLine.Get()));
    EXPECT_EQ(connection->GetPhysicsType(), PhysicsConnectionType::Hinge);
    EXPECT_FALSE(connection->RemovePrimitiveRigidConnection(onLine.Get()));
    EXPECT_TRUE(connection->RemovePrimitiveRigidConnection(first.Get()));
    // The local reference keeps the emptied connection readable after both rigid elements and the
    // link have let go of it.
    EXPECT_EQ(connection->GetPhysicsConnection(), nullptr);
    EXPECT_EQ(rigidA->FindConnection(rigidB), nullptr);
    EXPECT_EQ(rigidB->FindConnection(rigidA), nullptr);
    EXPECT_EQ(first->GetRigidConnection(), nullptr);
}

TEST_F(RigidConnectionTest, LimitsTravelUpToThePhysicsJointOnceEach)
{
    ConnectionFieldAttributes limits;
    limits.hasAngularLimits = 1;
    limits.angularMinimum = Vector3(-1, -1, -1);
    limits.angularMaximum = Vector3(1, 1, 1);
    RefPointer<PrimitiveRigidConnection> link = Link(elementsA[0].Get(), Kind::Hinge, Along(Up, Vector3()), limits);
    EXPECT_EQ(link->GetAttributes().GetSize(), 1u);
    RefPointer<RigidConnection> connection = Make<RigidConnection>(link.Get());
    EXPECT_EQ(connection->GetAttributeHandleCount(), 1u);
    // Both calls revisit limits that the connection already holds. The counts must stay at 1, or
    // each update would pile another copy onto the physics joint.
    connection->Update();
    connection->UpdatePhysicsAttributes();
    EXPECT_EQ(connection->GetAttributeHandleCount(), 1u);
    // The cast gives null for any other kind of physics connection, and the assertion then stops
    // the test before the pointer is used.
    auto* hinge = dynamic_cast<FakeHingeConnection*>(connection->GetPhysicsConnection());
    ASSERT_NE(hinge, nullptr);
    EXPECT_EQ(hinge->attributes.GetSize(), 1u);
}

TEST_F(RigidConnectionTest, AReleasedElementDissolvesItsConnections)
{
    RefPointer<PrimitiveRigidConnection> link = Link(elementsA[0].Get(), Kind::Hinge, Along(Up, Vector3()));
    RefPointer<RigidConnection> connection = Make<RigidConnection>(link.Get());
    PrimitiveConnection* primitive = elementsA[0]->FindConnection(b.Get());
    ASSERT_EQ(primitive->GetPrimitiveRigidConnection(), link.Get());
    // Dissolving the link has to clear every level: the back pointer in the primitive connection,
    // the lists of the rigid element and the primitive rigid element, and the physics joint. The
    // primitive connection itself survives and is read afterwards.
    link->Dissolve();
    EXPECT_EQ(primitive->GetPrimitiveRigidConnection(), nullptr);
    EXPECT_TRUE(rigidA->GetConnections().IsEmpty());
    EXPECT_TRUE(b->GetPrimitiveRigidElement()->GetConnections().IsEmpty());
    EXPECT_EQ(connection->GetPhysicsConnection(), nullptr);
}

} // namespace

} // namespace VARO::Testing

namespace VARO::Testing {

namespace {

// A connection that gained a pair is handed to its link again: the link takes in its new
// joint but keeps holding it once.
TEST_F(RigidConnectionTest, AConnectionAddedToItsLinkAgainIsHeldOnce)
{
    PrimitiveElement* a = elementsA[0].Get();
    RefPointer<PrimitiveRigidConnection> link = Link(a, Kind::Hinge, Along(Up, Vector3()));
    PrimitiveConnection* connection = a->FindConnection(b.Get());
    // Half a unit up along the same axis, so the second hinge lies on the line of the first and
    // leaves the joint a hinge.
    const Frame higher = Along(Up, Vector3(0.0f, 0.5f, 0.0f));
    RefPointer<ScriptedField> fieldA = ScriptedField::Make(Kind::Hinge, higher, higher);
    RefPointer<ScriptedField> fieldB = ScriptedField::Make(Kind::Hinge, higher, higher);
    fields.push_back(fieldA);
    fields.push_back(fieldB);
    PrimitiveConnectionInfo info{a, b.Get(), fieldA.Get(), fieldB.Get(), {}};
    // The two elements are already connected, so the new field pair joins the existing connection
    // and no second one is made.
    ASSERT_EQ(a->AddConnection(info, b.Get()).connection.Get(), connection);

    link->AddPrimitiveConnection(connection);
    EXPECT_EQ(link->GetPrimitiveConnections().GetSize(), 1u);
    EXPECT_EQ(link->GetJointType(), Joint::Hinge) << "two hinges on one line stay a hinge";
    // Were the connection held twice, the first removal would leave one entry behind and the link
    // would not report itself empty.
    EXPECT_TRUE(link->RemovePrimitiveConnection(connection)) << "the one removal empties the link";
}

} // namespace

} // namespace VARO::Testing
