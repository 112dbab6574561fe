/*
 * Builds small structures out of box-shaped elements and checks how the scene sorts them into
 * rigid elements, whose parts cannot move against each other, and hinged elements, which gather
 * rigid elements linked by movable joints. Tests create elements, describe joints by lines in the
 * world and hand them to the scene inside an update bracket. They then compare counts and
 * identities of the resulting rigid and hinged elements and run the invariant check over the
 * structure. Two tests look at the loop search behind a turning joint, and the last two listen
 * through an observer to what is announced.
 */
#include "ConnectionFields/ConnectionFieldKind.h"
#include "Connectivity/HingedElement.h"
#include "Connectivity/PrimitiveConnection.h"
#include "Connectivity/RigidConnection.h"
#include "Connectivity/RigidElement.h"
#include "SceneTestSupport.h"
#include "ScriptedField.h"
#include "Support/ConnectivityInvariants.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace VARO::Testing {
namespace {

// Elements standing alone, joined through scripted fields whose joint lines the tests
// place in the world.
class SceneJointTest : public ::testing::Test
{
protected:
    // Creates the element and also places it in the scene; a test that needs one in no structure
    // calls Loose and adds it to the scene itself.
    PrimitiveElement* Element(const Vector3& position)
    {
        PrimitiveElement* element = Loose(position);
        world.Place(element);
        return element;
    }

    // An element in no structure yet, as one being inserted.
    PrimitiveElement* Loose(const Vector3& position)
    {
        // One primitive serves all elements, as the static is made on the first call and kept for
        // later tests. Its box is 0.8 wide and deep and 0.96 high, so elements standing 2 or more
        // apart, as they do in these tests, do not touch.
        static RefPointer<Primitive> primitive = MakePrimitive(7410, R"(
          <Bounding><AABB minX="-0.4" minY="0" minZ="-0.4" maxX="0.4" maxY="0.96" maxZ="0.4"/></Bounding>)");
        // Placements are pure translations. Joint depends on this when it turns a world point into
        // a local one by plain subtraction.
        Matrix3D placement;
        placement.SetTranslationMatrix(position);
        RefPointer<PrimitiveElement> element(
            world.creator->CreatePrimitiveElement(primitive.Get(), 0, placement));
        elements.push_back(element);
        return element.Get();
    }

    // A joint of the kind on the world line through point along axis.
    PrimitiveConnectionInfo Joint(PrimitiveElement* a, PrimitiveElement* b, u32 kind, const Vector3& axis,
                                  const Vector3& point)
    {
        Matrix3D at;
        a->GetTransformation(at);
        Matrix3D bt;
        b->GetTransformation(bt);
        // Both fields share this perpendicular, so the two halves of the joint agree on the turn
        // about the axis as well as on the axis itself.
        const Vector3 side = axis.GetPerpendicular();
        // Each field takes its own element's side first and the other side second, which is why
        // the second call swaps the two. For a joint at (1, 0, 0) between elements at (0, 0, 0)
        // and (2, 0, 0), the local points are (1, 0, 0) and (-1, 0, 0).
        RefPointer<ScriptedField> fieldA = ScriptedField::Make(
            kind, {axis, side, point - at.GetTranslation()}, {axis, side, point - bt.GetTranslation()});
        RefPointer<ScriptedField> fieldB = ScriptedField::Make(
            kind, {axis, side, point - bt.GetTranslation()}, {axis, side, point - at.GetTranslation()});
        // Keeps the fields alive after the local references are gone, since the returned info is
        // filled from plain Get pointers.
        fields.push_back(fieldA);
        fields.push_back(fieldB);
        return PrimitiveConnectionInfo{a, b, fieldA.Get(), fieldB.Get(), {}};
    }

    // Hands over all joints in one call and one update, so the scene receives a whole loop
    // together instead of joint by joint. A caller may hold an update bracket of its own around
    // this one.
    void Connect(const std::vector<PrimitiveConnectionInfo>& infos)
    {
        BasicArray<PrimitiveConnectionInfo> list;
        for (const PrimitiveConnectionInfo& info : infos)
            list.Append(info);
        world.scene->BeginUpdate();
        world.scene->AddPrimitiveConnections(list);
        world.scene->EndUpdate();
    }

    // The element must stand in a structure: a detached element has no primitive rigid element,
    // and the chain would go through null.
    RigidElement* RigidOf(PrimitiveElement* element)
    {
        return element->GetPrimitiveRigidElement()->GetRigidElement();
    }

    // Counts distinct rigid elements, as the set drops repeats: four elements welded in two pairs
    // give 2. It walks the fixture's list, so a detached element has to leave that list first.
    u32 RigidCount()
    {
        std::set<RigidElement*> rigids;
        for (const RefPointer<PrimitiveElement>& element : elements)
            rigids.insert(RigidOf(element.Get()));
        return static_cast<u32>(rigids.size());
    }

    // Loops that lock hold rigid elements together whose parts are joined movably.
    std::vector<std::string> Faults(bool lockedLoops = false)
    {
        std::vector<PrimitiveElement*> placed;
        for (const RefPointer<PrimitiveElement>& element : elements)
            placed.push_back(element.Get());
        return ConnectivityInvariants::Check(*world.scene, placed, lockedLoops);
    }

    // Lets one test run several cases on the same scene. The scene is cleared before the test
    // gives up its element references, and the fields are kept on purpose.
    void Restart()
    {
        world.scene->Clear();
        elements.clear();
    }

    // The fields outlive the scene, whose last Clear disconnects them.
    std::vector<RefPointer<ScriptedField>> fields;
    SceneWorld world;
    // Kept in order of creation, which the detaching test relies on when it erases the second
    // entry.
    std::vector<RefPointer<PrimitiveElement>> elements;
};

// Unit axes for the joint lines.
const Vector3 X(1, 0, 0);
const Vector3 Y(0, 1, 0);
const Vector3 Z(0, 0, 1);

// Two welded pairs are joined by two hinges. With both axes along Y, the points (1, 0, 0) and (1,
// 3, 0) lie on one line, so the pairs can still turn and two rigid elements remain. With the
// second axis along X neither hinge can turn without breaking the other, and all four elements
// become one rigid element.
TEST_F(SceneJointTest, TwoCoaxialHingesStayHingedTwoCrossedOnesWeld)
{
    for (const bool crossed : {false, true})
    {
        SCOPED_TRACE(crossed ? "crossed" : "coaxial");
        Restart();
        PrimitiveElement* a1 = Element(Vector3(0, 0, 0));
        PrimitiveElement* a2 = Element(Vector3(0, 3, 0));
        PrimitiveElement* b1 = Element(Vector3(2, 0, 0));
        PrimitiveElement* b2 = Element(Vector3(2, 3, 0));
        Connect({Joint(a1, a2, ConnectionFieldKind::Fixed, Y, Vector3()),
                 Joint(b1, b2, ConnectionFieldKind::Fixed, Y, Vector3(2, 0, 0)),
                 Joint(a1, b1, ConnectionFieldKind::Hinge, Y, Vector3(1, 0, 0)),
                 Joint(a2, b2, ConnectionFieldKind::Hinge, crossed ? X : Y, Vector3(1, 3, 0))});
        EXPECT_EQ(Faults(), std::vector<std::string>{});
        EXPECT_EQ(RigidCount(), crossed ? 1u : 2u);
        // Holds in both cases: hinged pairs share a hinged element, and welded ones share even the
        // rigid element.
        EXPECT_EQ(RigidOf(a1)->GetHingedElement(), RigidOf(b2)->GetHingedElement());
    }
}

// Three rigid elements joined in a triangle of hinges.
TEST_F(SceneJointTest, TriangleLoopsLockWhereTheirJointLinesDisagree)
{
    // Describes one triangle: an axis and a point for each of the three joints, and the number of
    // rigid elements expected to remain. The joint kind defaults to a hinge, and the ball case
    // alone overrides it.
    struct Case
    {
        const char* name;
        Vector3 axisAB, pointAB, axisBX, pointBX, axisXA, pointXA;
        u32 rigidElements;
        u32 kind = ConnectionFieldKind::Hinge;
    };
    // The cases at 0.09 and 0.11 enclose the tolerance within which two parallel lines count as
    // the same. When two hinges share a line and the third does not, the element between the two
    // can still turn, so only the third hinge's pair locks and two rigid elements remain.
    const Case cases[] = {
        {"three coincident axes", Y, Vector3(), Y, Vector3(0, 1, 0), Y, Vector3(0, 2, 0), 3},
        {"one line 0.09 away is still the same line", Y, Vector3(), Y, Vector3(), Y, Vector3(0.09f, 0, 0), 3},
        {"one line 0.11 away locks its pair", Y, Vector3(), Y, Vector3(), Y, Vector3(0.11f, 0, 0), 2},
        {"one tilted axis locks its pair", Y, Vector3(), Y, Vector3(), X, Vector3(), 2},
        {"three different axes lock all three", X, Vector3(), Y, Vector3(), Z, Vector3(), 1},
        {"balls never lock", X, Vector3(), Y, Vector3(1, 0, 0), Z, Vector3(0, 0, 1), 3,
         ConnectionFieldKind::Ball},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        Restart();
        PrimitiveElement* a = Element(Vector3(0, 0, 0));
        PrimitiveElement* b = Element(Vector3(4, 0, 0));
        PrimitiveElement* x = Element(Vector3(0, 0, 4));
        Connect({Joint(a, b, test.kind, test.axisAB, test.pointAB),
                 Joint(b, x, test.kind, test.axisBX, test.pointBX),
                 Joint(x, a, test.kind, test.axisXA, test.pointXA)});
        // Locked loops are allowed here because a and x, for example, can end in one rigid element
        // although only a hinge joins them.
        EXPECT_EQ(Faults(true), std::vector<std::string>{});
        EXPECT_EQ(RigidCount(), test.rigidElements);
        if (test.rigidElements == 2)
        {
            EXPECT_EQ(RigidOf(a), RigidOf(x)) << "the pair joined by the odd hinge";
        }
    }
}

// Takes the joints away one by one. The first hinge leaves its twin on the same line, so nothing
// changes in the counts; the second separates the pairs into two hinged elements; the weld then
// splits a1 from a2, which gives three of each.
TEST_F(SceneJointTest, DroppingOneOfTwoCoaxialHingesKeepsThemHinged)
{
    PrimitiveElement* a1 = Element(Vector3(0, 0, 0));
    PrimitiveElement* a2 = Element(Vector3(0, 3, 0));
    PrimitiveElement* b1 = Element(Vector3(2, 0, 0));
    PrimitiveElement* b2 = Element(Vector3(2, 3, 0));
    Connect({Joint(a1, a2, ConnectionFieldKind::Fixed, Y, Vector3()),
             Joint(b1, b2, ConnectionFieldKind::Fixed, Y, Vector3(2, 0, 0)),
             Joint(a1, b1, ConnectionFieldKind::Hinge, Y, Vector3(1, 0, 0)),
             Joint(a2, b2, ConnectionFieldKind::Hinge, Y, Vector3(1, 3, 0))});
    ASSERT_EQ(world.scene->GetHingedElements().GetSize(), 1u);

    // The array is reused for each step, and each connection is looked up just before it is
    // dropped.
    BasicArray<PrimitiveConnection*> dropped;
    dropped.Append(a1->FindConnection(b1));
    world.scene->UpdatePrimitiveConnections(dropped);
    EXPECT_EQ(Faults(), std::vector<std::string>{});
    EXPECT_EQ(a1->FindConnection(b1), nullptr);
    EXPECT_EQ(world.scene->GetHingedElements().GetSize(), 1u);
    EXPECT_EQ(RigidCount(), 2u);

    dropped[0] = a2->FindConnection(b2);
    world.scene->UpdatePrimitiveConnections(dropped);
    EXPECT_EQ(Faults(), std::vector<std::string>{});
    EXPECT_EQ(world.scene->GetHingedElements().GetSize(), 2u);

    // Dropping the weld between a1 and a2 splits their rigid element.
    dropped[0] = a1->FindConnection(a2);
    world.scene->UpdatePrimitiveConnections(dropped);
    EXPECT_EQ(Faults(), std::vector<std::string>{});
    EXPECT_EQ(RigidCount(), 3u);
    EXPECT_EQ(world.scene->GetHingedElements().GetSize(), 3u);

    // An empty list has to be accepted as well.
    world.scene->UpdatePrimitiveConnections({});
}

// Here a is welded to c and hinged to b. Once b has left, a and c still form one rigid element, so
// the scene is back to a single hinged element without b's part in it.
TEST_F(SceneJointTest, DetachingTheOnlyHingedNeighbourLeavesOneHingedElement)
{
    PrimitiveElement* a = Element(Vector3(0, 0, 0));
    PrimitiveElement* b = Element(Vector3(2, 0, 0));
    PrimitiveElement* c = Element(Vector3(0, 2, 0));
    Connect({Joint(a, c, ConnectionFieldKind::Fixed, Y, Vector3()),
             Joint(a, b, ConnectionFieldKind::Hinge, Y, Vector3(1, 0, 0))});
    ASSERT_EQ(world.scene->GetHingedElements().GetSize(), 1u);
    // Keeps b alive for the check on it below, after the fixture's own reference has been erased.
    RefPointer<PrimitiveElement> leaving(b);
    BasicArray<RefPointer<PrimitiveElement>> detached;
    detached.Append(leaving);
    world.scene->BeginUpdate();
    world.scene->DetachPrimitiveElements(detached, true);
    world.scene->EndUpdate();
    // Removes b, the second element created. Faults would otherwise check it as if it were still
    // placed.
    elements.erase(elements.begin() + 1);
    EXPECT_EQ(Faults(), std::vector<std::string>{});
    EXPECT_EQ(world.scene->GetHingedElements().GetSize(), 1u);
    EXPECT_EQ(b->GetPrimitiveRigidElement(), nullptr);
    EXPECT_TRUE(a->GetConnections().GetSize() == 1u);
}

// With no loop around the turned joint, the search returns that joint alone, and two active
// records for its two sides. The element c hangs beyond b, so it is listed as b's follower and
// gets no record of its own.
TEST_F(SceneJointTest, TheLoopSearchOfAChainAndOfAFourBarLinkage)
{
    // A chain a-b-c of hinges on parallel lines, turned at a-b.
    PrimitiveElement* a = Element(Vector3(0, 0, 0));
    PrimitiveElement* b = Element(Vector3(2, 0, 0));
    PrimitiveElement* c = Element(Vector3(4, 0, 0));
    Connect({Joint(a, b, ConnectionFieldKind::Hinge, Y, Vector3(1, 0, 0)),
             Joint(b, c, ConnectionFieldKind::Hinge, Y, Vector3(3, 0, 0))});
    RigidConnection* turned = RigidOf(a)->FindConnection(RigidOf(b));
    ASSERT_NE(turned, nullptr);
    BasicArray<RigidConnection*> loop;
    BasicArray<Scene::ActiveRigidElement> active;
    world.scene->CollectRigidElementsBeyond(turned, RigidOf(a), loop, active);
    ASSERT_EQ(loop.GetSize(), 1u);
    EXPECT_EQ(loop[0], turned);
    ASSERT_EQ(active.GetSize(), 2u);
    EXPECT_TRUE(active[0].followers.IsEmpty());
    ASSERT_EQ(active[1].followers.GetSize(), 1u);
    EXPECT_EQ(active[1].element, RigidOf(b));
    EXPECT_EQ(active[1].followers[0], RigidOf(c));
}

// Four bars on the corners of a square, each hinged to the next halfway between them, form a
// closed ring, and a fifth bar hangs from the third. The hinge lines are parallel but apart, so
// the ring keeps moving and all five bars stay separate rigid elements.
TEST_F(SceneJointTest, AFourBarLinkageIsOneLoop)
{
    const Vector3 corners[4] = {Vector3(0, 0, 0), Vector3(4, 0, 0), Vector3(4, 0, 4), Vector3(0, 0, 4)};
    std::vector<PrimitiveElement*> bars;
    for (const Vector3& corner : corners)
        bars.push_back(Element(corner));
    std::vector<PrimitiveConnectionInfo> joints;
    // The modulo closes the ring by joining bar 3 to bar 0. The first joint, between (0, 0, 0) and
    // (4, 0, 0), lies at (2, 0, 0).
    for (int i = 0; i < 4; ++i)
        joints.push_back(Joint(bars[i], bars[(i + 1) % 4], ConnectionFieldKind::Hinge, Y,
                               (corners[i] + corners[(i + 1) % 4]) * 0.5f));
    PrimitiveElement* tail = Element(Vector3(8, 0, 4));
    joints.push_back(Joint(bars[2], tail, ConnectionFieldKind::Hinge, Y, Vector3(6, 0, 4)));
    Connect(joints);
    ASSERT_EQ(RigidCount(), 5u);
    RigidConnection* turned = RigidOf(bars[1])->FindConnection(RigidOf(bars[2]));
    BasicArray<RigidConnection*> loop;
    BasicArray<Scene::ActiveRigidElement> active;
    world.scene->CollectRigidElementsBeyond(turned, RigidOf(bars[1]), loop, active);
    // Turning one hinge involves all four of the ring, but not the tail's hinge.
    ASSERT_EQ(loop.GetSize(), 4u);
    EXPECT_EQ(loop[0], turned);
    ASSERT_EQ(active.GetSize(), 4u);
    // Looks each record up by its element, so the test does not depend on their order beyond the
    // turned joint coming first in the loop. The tail appears only as a follower of the bar that
    // carries it.
    for (const Scene::ActiveRigidElement& record : active)
    {
        if (record.element == RigidOf(bars[2]))
        {
            ASSERT_EQ(record.followers.GetSize(), 1u);
            EXPECT_EQ(record.followers[0], RigidOf(tail));
        }
        else
        {
            EXPECT_TRUE(record.followers.IsEmpty());
        }
    }
}

// Counts what the observers hear.
struct JointCountingObserver : SceneObserver
{
    void OnElementsChanged() override { ++elementsChanged; }
    void OnRigidElementsChanged(const BasicArray<RigidElement*>& added,
                                const BasicArray<RigidElement*>& changed,
                                const BasicArray<RigidElement*>& removed) override
    {
        // Calls and entries are counted apart, so that a call with empty lists differs from no
        // call at all.
        ++rigidCalls;
        rigidEntries += added.GetSize() + changed.GetSize() + removed.GetSize();
    }
    int elementsChanged = 0;
    int rigidCalls = 0;
    u32 rigidEntries = 0;
};

// A new element hinged to two elements of one standing rigid element on crossed axes: the
// second hinge makes the link rigid while only the standing side has a rigid element, and
// the new element joins that rigid element at once. Left to the rigid stage, the shape
// would come out the same (one rigid element holding both groups), but through a second
// body made for the new element, which wins the tie of the merge: the standing rigid
// element and its body would be replaced by new ones.
TEST_F(SceneJointTest, ARigidLinkToAnElementWithoutStructureJoinsTheStandingRigidElementAtOnce)
{
    // Runs with the new element on either side of the joints, as the result must not depend on
    // which one is named first.
    for (const bool newFirst : {false, true})
    {
        SCOPED_TRACE(newFirst ? "the new element first" : "the standing elements first");
        Restart();
        PrimitiveElement* lower = Element(Vector3(0, 0, 0));
        PrimitiveElement* upper = Element(Vector3(0, 2, 0));
        Connect({Joint(lower, upper, ConnectionFieldKind::Fixed, Y, Vector3())});
        RigidElement* standing = RigidOf(lower);
        ASSERT_EQ(RigidOf(upper), standing);
        // Kept for the checks below, should the connection release it.
        RefPointer<RigidElement> keepStanding(standing);
        BaseBrickPhysicsRigidElement* body = standing->GetPhysicsElement();
        PrimitiveElement* added = Loose(Vector3(2, 1, 0));
        auto hinge = [&](PrimitiveElement* old, const Vector3& axis, const Vector3& point) {
            return newFirst ? Joint(added, old, ConnectionFieldKind::Hinge, axis, point)
                            : Joint(old, added, ConnectionFieldKind::Hinge, axis, point);
        };
        // Connected after the standing structure is complete, so only the changes made by the new
        // element are counted.
        RefPointer<JointCountingObserver> counting = Make<JointCountingObserver>();
        counting->Connect(world.scene.Get());
        // This bracket encloses the one in Connect, so the joints and the entry in the element
        // list belong to one update.
        world.scene->BeginUpdate();
        Connect({hinge(lower, Y, Vector3(1, 0, 0)), hinge(upper, X, Vector3(1, 2, 0))});
        world.scene->AddToPrimitiveElementList(added);
        world.scene->EndUpdate();
        counting->Disconnect();

        EXPECT_EQ(Faults(), std::vector<std::string>{});
        EXPECT_EQ(RigidOf(added), standing);
        EXPECT_EQ(standing->GetPhysicsElement(), body);
        EXPECT_EQ(added->GetPhysicsElement()->GetRigidElement(), body);
        // The welded pair is one group and the new element the other.
        EXPECT_EQ(standing->GetPrimitiveRigidElements().GetSize(), 2u)
            << "the hinges join two groups rigidly";
        EXPECT_EQ(world.scene->GetHingedElements().GetSize(), 1u);
        EXPECT_EQ(counting->rigidEntries, 1u) << "one rigid element changed, none made or removed";
    }
}

TEST_F(SceneJointTest, NotificationsSayOnlyWhatChanged)
{
    Element(Vector3());
    // Closes an update before the observer connects, so nothing left over from placing the element
    // can reach it.
    world.scene->BeginUpdate();
    world.scene->EndUpdate();
    RefPointer<JointCountingObserver> counting = Make<JointCountingObserver>();
    JointCountingObserver& observer = *counting;
    observer.Connect(world.scene.Get());
    world.scene->BeginUpdate();
    world.scene->EndUpdate();
    EXPECT_EQ(observer.elementsChanged, 0);
    EXPECT_EQ(observer.rigidCalls, 0) << "nothing changed";

    world.scene->NotifyRigidElementChanges();
    EXPECT_EQ(observer.rigidCalls, 1) << "told at once, even of empty lists";
    EXPECT_EQ(observer.rigidEntries, 0u);

    world.scene->BeginUpdate();
    // Marking elements as changed leads to one element notification when the bracket closes, and
    // the count of rigid notifications stays where it was.
    world.scene->MarkElementsChanged();
    world.scene->EndUpdate();
    EXPECT_EQ(observer.elementsChanged, 1);
    EXPECT_EQ(observer.rigidCalls, 1);
    observer.Disconnect();
}

} // namespace
} // namespace VARO::Testing
