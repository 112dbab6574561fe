/*
 * Merges structures at three levels, primitive rigid elements, rigid elements and hinged elements,
 * and checks what the survivor holds afterwards. The larger side survives and the argument of
 * Merge wins a tie. The fixture builds groups at known placements, and the tests record placements
 * and boxes before a merge and compare them after it, for the scene elements as well as for their
 * physics bodies. Absorbed objects are held by an extra reference wherever they are read after the
 * merge.
 */
#include "Connectivity/HingedElement.h"
#include "Connectivity/PrimitiveConnection.h"
#include "Connectivity/PrimitiveRigidConnection.h"
#include "Connectivity/PrimitiveRigidElement.h"
#include "Connectivity/RigidConnection.h"
#include "Connectivity/RigidElement.h"
#include "SceneTestSupport.h"
#include "ScriptedField.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace VARO::Testing {

namespace {

Matrix3D PlacedAt(float x, float y, float z)
{
    Matrix3D placement;
    placement.SetTranslationMatrix(Vector3(x, y, z));
    return placement;
}

// Position is set after the rotation, so it is where the element stands and is not itself turned.
// Three quarter turns give about 4.712 radians. Whole quarter turns map a box along the axes onto
// another such box, so boxes can be moved between frames and compared without growing; an angle in
// between would make them looser.
Matrix3D TurnedAt(float quarterTurns, const Vector3& position)
{
    Matrix3D placement;
    placement.SetRotationY(1.5707964f * quarterTurns);
    placement.SetTranslation(position);
    return placement;
}

void ExpectNear(const BoundingBox& actual, const BoundingBox& expected, const std::string& name)
{
    // Absorbs the rounding that builds up when placements are multiplied through several frames.
    constexpr float tolerance = 1e-4f;
    EXPECT_NEAR(actual.min.x, expected.min.x, tolerance) << name;
    EXPECT_NEAR(actual.min.y, expected.min.y, tolerance) << name;
    EXPECT_NEAR(actual.min.z, expected.min.z, tolerance) << name;
    EXPECT_NEAR(actual.max.x, expected.max.x, tolerance) << name;
    EXPECT_NEAR(actual.max.y, expected.max.y, tolerance) << name;
    EXPECT_NEAR(actual.max.z, expected.max.z, tolerance) << name;
}

BoundingBox WorldBox(RigidElement* rigid)
{
    // With true the box comes back in world space; with false, as used further down, it is in the
    // rigid element's own frame. The result is a copy, so one taken before a merge still describes
    // the state before it.
    BoundingBox box;
    rigid->GetBoundingBox(box, true);
    return box;
}

class RigidElementMergeTest : public ::testing::Test
{
protected:
    RefPointer<PrimitiveElement> NewElement(const Matrix3D& placement)
    {
        static RefPointer<Primitive> primitive = MakePrimitive(7402, R"(
          <Bounding><AABB minX="-0.4" minY="0" minZ="-0.4" maxX="0.4" maxY="0.96" maxZ="0.4"/></Bounding>
          <Collision><Box sX="0.39" sY="0.47" sZ="0.39" ty="0.48"/></Collision>)");
        // The world's creator is passed so that the element has a physics element, which
        // ExpectInPlace casts to the fake type.
        RefPointer<PrimitiveElement> element(
            new PrimitiveElement(primitive.Get(), 0, placement, world.creator.Get()));
        // The position in this list is the element's index in the placements recorded by the
        // tests, so no element may be made between recording and comparing.
        elements.push_back(element);
        return element;
    }

    // A primitive rigid element of count elements in a rigid element and hinged element
    // of its own, standing at x.
    PrimitiveRigidElement* NewGroup(u32 count, float x)
    {
        RefPointer<PrimitiveElement> first = NewElement(PlacedAt(x, 0, 0));
        world.Place(first.Get());
        PrimitiveRigidElement* group = first->GetPrimitiveRigidElement();
        // The first element is already placed, so a count of 3 adds two more, at heights 0.96 and
        // 1.92. A count of 0 would still give a group of one.
        for (u32 i = 1; i < count; ++i)
            group->AddPrimitiveElement(NewElement(PlacedAt(x, 0.96f * static_cast<float>(i), 0.5f)).Get());
        return group;
    }

    // A group in a rigid element of its own: one element at placement and the others
    // stacked above it, each in turn a quarter turned and a little aside.
    PrimitiveRigidElement* NewTurnedGroup(u32 count, const Matrix3D& placement)
    {
        RefPointer<PrimitiveElement> first = NewElement(placement);
        world.Place(first.Get());
        PrimitiveRigidElement* group = first->GetPrimitiveRigidElement();
        for (u32 i = 1; i < count; ++i)
        {
            // This placement is relative to the first element and is multiplied onto it, so the
            // whole stack turns with the group. With a count of 3 the second element is turned by
            // 90 degrees at height 0.96 and the third by 180 degrees at height 1.92.
            const Matrix3D above =
                TurnedAt(static_cast<float>(i), Vector3(0.4f, 0.96f * static_cast<float>(i), 0.8f));
            group->AddPrimitiveElement(NewElement(placement * above).Get());
        }
        return group;
    }

    // Every element's world placement, in the order made.
    std::vector<Matrix3D> Placements()
    {
        std::vector<Matrix3D> placements;
        for (const RefPointer<PrimitiveElement>& element : elements)
        {
            placements.emplace_back();
            element->GetTransformation(placements.back());
        }
        return placements;
    }

    // Each element stands where it stood, and its physics element stands there in its body.
    void ExpectInPlace(const std::vector<Matrix3D>& before, const std::string& name)
    {
        // Two separate paths have to agree with the old placement: the element's own
        // transformation, and the world placement of its body times its placement within that
        // body. A merge that moves the elements but forgets the physics side passes the first
        // check and fails the second.
        for (u32 i = 0; i < elements.size(); ++i)
        {
            PrimitiveElement* element = elements[i].Get();
            Matrix3D after;
            element->GetTransformation(after);
            EXPECT_TRUE(after.IsEqual(before[i], 1e-4f)) << name << ": element " << i << " moved";
            auto* volumes = static_cast<FakePrimitiveElement*>(element->GetPhysicsElement());
            BaseBrickPhysicsRigidElement* body = volumes->GetRigidElement();
            // A failed assertion leaves only this helper, and the calling test goes on.
            ASSERT_NE(body, nullptr) << name << ": element " << i;
            // The body must be that of the rigid element the element now belongs to, which catches
            // a physics element left behind in an absorbed body.
            EXPECT_EQ(body, element->GetPrimitiveRigidElement()->GetRigidElement()->GetPhysicsElement())
                << name;
            Matrix3D bodyWorld;
            body->GetTransformation(bodyWorld);
            EXPECT_TRUE((bodyWorld * volumes->placementInRigid).IsEqual(before[i], 1e-4f))
                << name << ": element " << i << " stands elsewhere in its body";
        }
    }

    // A hinge between the first elements of two groups, with its link and rigid connection.
    PrimitiveConnection* Hinge(PrimitiveRigidElement* a, PrimitiveRigidElement* b)
    {
        PrimitiveElement* elementA = a->GetPrimitiveElements()[0].Get();
        PrimitiveElement* elementB = b->GetPrimitiveElements()[0].Get();
        // The hinge axis runs along Up through the origin of each first element, so hinges on two
        // different elements have axes as far apart as the elements stand.
        const ScriptedField::Frame frame{Up, Up.GetPerpendicular(), Vector3()};
        RefPointer<ScriptedField> fieldA = ScriptedField::Make(ConnectionFieldKind::Hinge, frame, frame);
        RefPointer<ScriptedField> fieldB = ScriptedField::Make(ConnectionFieldKind::Hinge, frame, frame);
        fields.push_back(fieldA);
        fields.push_back(fieldB);
        PrimitiveConnectionInfo info{elementA, elementB, fieldA.Get(), fieldB.Get(), {}};
        PrimitiveConnection* connection = elementA->AddConnection(info, elementB).connection.Get();
        // The local references to the link and the rigid connection end on return. Tests reach
        // both afterwards through the returned connection or through FindConnection.
        RefPointer<PrimitiveRigidConnection> link = Make<PrimitiveRigidConnection>(connection);
        RefPointer<RigidConnection> rigid = Make<RigidConnection>(link.Get());
        return connection;
    }

    // The fields outlive the scene, whose last Clear disconnects them.
    std::vector<RefPointer<ScriptedField>> fields;
    SceneWorld world;
    std::vector<RefPointer<PrimitiveElement>> elements;
    // Merge reports the links and connections it changed in these two arrays. They start empty for
    // each test but are not cleared between the cases of a loop, so a count is only meaningful
    // after a single merge.
    BasicArray<RefPointer<PrimitiveRigidConnection>> changedLinks;
    BasicArray<RefPointer<RigidConnection>> changedRigidConnections;
};

TEST_F(RigidElementMergeTest, TheLargerSideSurvivesAndOtherWinsATie)
{
    struct Case
    {
        u32 countThis;
        u32 countOther;
        bool otherSurvives;
    };
    // A tie, a larger first side and a larger second side. In the tie of 3 and 3 the argument of
    // Merge survives.
    const Case cases[] = {{3, 3, true}, {4, 2, false}, {1, 2, true}};
    for (const Case& testCase : cases)
    {
        PrimitiveRigidElement* mine = NewGroup(testCase.countThis, 0.0f);
        PrimitiveRigidElement* other = NewGroup(testCase.countOther, 5.0f);
        // The merge may drop the last other reference to the absorbed group, so both are held
        // until the checks are done.
        RefPointer<PrimitiveRigidElement> keepMine(mine);
        RefPointer<PrimitiveRigidElement> keepOther(other);
        // Looked up before the merge, because afterwards the absorbed group no longer leads to its
        // old rigid element.
        RigidElement* rigidOfAbsorbed = (testCase.otherSurvives ? mine : other)->GetRigidElement();
        RefPointer<RigidElement> keepRigid(rigidOfAbsorbed);
        // The scene is not cleared between cases, so the elements of earlier cases are recorded
        // too and the indices stay in step with the elements list.
        std::vector<Matrix3D> before;
        for (const RefPointer<PrimitiveElement>& element : elements)
        {
            before.emplace_back();
            element->GetTransformation(before.back());
        }
        // Compared as a difference, since survivors of earlier cases are still in the scene. Each
        // new group brings a hinged element of its own, and the merge must remove exactly one.
        const std::size_t hingedBefore = world.scene->GetHingedElements().GetSize();

        PrimitiveRigidElement* survivor = mine->Merge(other, changedLinks, changedRigidConnections);

        const std::string name = std::to_string(testCase.countThis) + "+" + std::to_string(testCase.countOther);
        EXPECT_EQ(survivor, testCase.otherSurvives ? other : mine) << name;
        EXPECT_EQ(survivor->GetPrimitiveElements().GetSize(), testCase.countThis + testCase.countOther) << name;
        RigidElement* rigid = survivor->GetRigidElement();
        ASSERT_NE(rigid, nullptr) << name;
        EXPECT_EQ(rigid->GetPrimitiveRigidElements().GetSize(), 1u) << name;
        EXPECT_EQ(rigidOfAbsorbed->GetPhysicsElement()->GetScene(), nullptr) << name << ": the absorbed body left";
        EXPECT_EQ(world.scene->GetHingedElements().GetSize(), hingedBefore - 1) << name;
        for (u32 i = 0; i < elements.size(); ++i)
        {
            // Skips elements that belong to the survivors of earlier cases.
            if (elements[i]->GetPrimitiveRigidElement() != survivor)
                continue;
            EXPECT_EQ(elements[i]->GetPhysicsElement()->GetRigidElement(), rigid->GetPhysicsElement()) << name;
            Matrix3D after;
            elements[i]->GetTransformation(after);
            // The distance is squared, so 1e-8 allows a shift of up to 1e-4.
            EXPECT_LT(TranslationDistanceSquared(after, before[i]), 1e-8f) << name << ": element " << i << " moved";
        }
    }
}

// The absorbed side's groups go into the survivor's frame by survivor⁻¹ · absorbed: every
// element keeps its world place and the survivor's box covers both sides.
TEST_F(RigidElementMergeTest, ARigidMergeMovesTheAbsorbedIntoTheSurvivorsFrame)
{
    struct Case
    {
        // More than a label: the words "this survives" decide below whether the extra group is
        // built and which side is expected to survive. Rewording a name can change its case.
        const char* name;
        u32 countThis;
        Matrix3D placementThis;
        u32 countOther;
        Matrix3D placementOther;
    };
    // Rigid elements are weighed by their groups, not by their elements. The last case has 3
    // elements against 2 but one group on each side, so it is a tie and the other side survives.
    // The middle case gets a second group below, and with 2 against 1 this side survives.
    const Case cases[] = {
        {"beside, other survives", 1, PlacedAt(0, 0, 0), 1, PlacedAt(3, 0, 1)},
        {"turned, this survives", 1, TurnedAt(1, Vector3(0, 0, 0)), 1, TurnedAt(0, Vector3(2, 0.96f, -1))},
        {"both turned and stacked", 3, TurnedAt(3, Vector3(1, 0, 2)), 2,
         TurnedAt(1, Vector3(-2, 1.92f, 0.5f))},
    };
    for (const Case& testCase : cases)
    {
        // ExpectInPlace walks every element in the list, so those of the previous case have to be
        // gone from both the scene and the list.
        world.scene->Clear();
        elements.clear();
        RigidElement* mine = NewTurnedGroup(testCase.countThis, testCase.placementThis)->GetRigidElement();
        RigidElement* other = NewTurnedGroup(testCase.countOther, testCase.placementOther)->GetRigidElement();
        // A second group in this rigid element decides the survivor where the names say so.
        if (std::string(testCase.name).find("this survives") != std::string::npos)
        {
            // Stands one element height below the first element, in the frame of this side, so it
            // is turned along with it.
            RefPointer<PrimitiveElement> extra = NewElement(testCase.placementThis * PlacedAt(0, -0.96f, 0));
            RefPointer<PrimitiveRigidElement> group = Make<PrimitiveRigidElement>();
            Matrix3D extraWorld;
            extra->GetTransformation(extraWorld);
            // The group gets its world placement before it takes in the element and before the
            // rigid element takes in the group, so it starts out where the element stands.
            group->SetTransformation(extraWorld);
            group->AddPrimitiveElement(extra.Get());
            mine->AddPrimitiveRigidElement(group.Get());
        }
        RefPointer<RigidElement> keepMine(mine);
        RefPointer<RigidElement> keepOther(other);
        const std::vector<Matrix3D> before = Placements();
        // Both boxes have to be read before the merge, while each side still has its own rigid
        // element.
        BoundingBox expected = WorldBox(mine);
        expected.Union(WorldBox(other));

        RigidElement* survivor = mine->Merge(other, changedRigidConnections);

        const std::string name = testCase.name;
        ASSERT_EQ(survivor, name.find("this survives") != std::string::npos ? mine : other) << name;
        ExpectInPlace(before, name);
        ExpectNear(WorldBox(survivor), expected, name);
        BoundingBox stored;
        survivor->GetBoundingBox(stored, false);
        BoundingBox fromBones;
        // Starts with no extent, so that the union covers the element boxes and nothing else.
        fromBones.SetEmpty();
        for (const RefPointer<PrimitiveRigidElement>& group : survivor->GetPrimitiveRigidElements())
        {
            for (const RefPointer<PrimitiveElement>& element : group->GetPrimitiveElements())
            {
                BoundingBox bone;
                element->GetBoundingBox(bone, false);
                // Carries the box from the element's frame into the group's and then into the
                // rigid element's; the right-hand matrix applies first. The stored box must equal
                // this union, which shows that it was rebuilt in the survivor's frame and not
                // merely joined with a box from the absorbed side's frame.
                fromBones.Union(bone * (group->GetTransformation() * element->GetStoredTransformation()));
            }
        }
        ExpectNear(stored, fromBones, name + ": the box in the survivor's own frame");
    }
}

// The group merge takes the absorbed group out of its rigid element before the rigid
// elements merge; the surviving rigid element still covers every merged element.
TEST_F(RigidElementMergeTest, AGroupMergeGrowsTheSurvivingRigidElementToCoverBothGroups)
{
    const struct
    {
        u32 countThis;
        u32 countOther;
    } cases[] = {{1, 1}, {3, 1}, {1, 3}};
    // By element count the other group survives the first and last case, and this group survives
    // the middle one, so the growth is checked in both directions.
    for (const auto& testCase : cases)
    {
        world.scene->Clear();
        elements.clear();
        const std::string name =
            std::to_string(testCase.countThis) + "+" + std::to_string(testCase.countOther);
        PrimitiveRigidElement* mine = NewTurnedGroup(testCase.countThis, TurnedAt(1, Vector3(0, 0, 0)));
        // The other group starts at height 3.84, while the tallest stack below it, three elements
        // high, ends at 2.88. The two never overlap, so a box that failed to grow would show.
        PrimitiveRigidElement* other = NewTurnedGroup(testCase.countOther, PlacedAt(0, 0.96f * 4, 0));
        RefPointer<PrimitiveRigidElement> keepMine(mine);
        RefPointer<PrimitiveRigidElement> keepOther(other);
        // Taken first, because the merge removes the absorbed group from the rigid element whose
        // box is read here.
        BoundingBox expected = WorldBox(mine->GetRigidElement());
        expected.Union(WorldBox(other->GetRigidElement()));
        const std::vector<Matrix3D> before = Placements();

        PrimitiveRigidElement* survivor = mine->Merge(other, changedLinks, changedRigidConnections);

        ExpectInPlace(before, name);
        ExpectNear(WorldBox(survivor->GetRigidElement()), expected, name);
        const Sphere& sphere = survivor->GetRigidElement()->GetBoundingSphere();
        // A sphere that covers the box needs at least half its diagonal as radius. With one
        // element on each side the box measures 0.8 by 4.8 by 0.8, its diagonal is about 4.93, and
        // the radius must reach about 2.465 after the tolerance.
        EXPECT_GE(sphere.radius, (expected.max - expected.min).GetLength() * 0.5f - 1e-3f) << name;
    }
}

TEST_F(RigidElementMergeTest, MergingWithItselfChangesNothing)
{
    PrimitiveRigidElement* group = NewGroup(2, 0.0f);
    RigidElement* rigid = group->GetRigidElement();
    // A merge that did not stop at equal sides would take its own elements in again, so the
    // element count is checked as well as the returned pointer.
    EXPECT_EQ(group->Merge(group, changedLinks, changedRigidConnections), group);
    EXPECT_EQ(rigid->Merge(rigid, changedRigidConnections), rigid);
    EXPECT_EQ(group->GetPrimitiveElements().GetSize(), 2u);
    EXPECT_EQ(group->GetRigidElement(), rigid);
}

TEST_F(RigidElementMergeTest, LinksFollowTheSurvivorAndTheLinkBetweenTheTwoGoes)
{
    PrimitiveRigidElement* a = NewGroup(1, 0.0f);
    PrimitiveRigidElement* b = NewGroup(1, 2.0f);
    PrimitiveRigidElement* c = NewGroup(1, 4.0f);
    // The three hinges form a triangle. Merging a into b puts both ends of the first hinge into
    // one group, so its link has to go, while the links from a to c and from b to c now join the
    // same two groups and have to become one.
    PrimitiveConnection* betweenAB = Hinge(a, b);
    PrimitiveConnection* betweenAC = Hinge(a, c);
    PrimitiveConnection* betweenBC = Hinge(b, c);
    // a is absorbed, as b wins the tie of 1 and 1, and its connection list is still read
    // afterwards.
    RefPointer<PrimitiveRigidElement> keepA(a);

    PrimitiveRigidElement* survivor = a->Merge(b, changedLinks, changedRigidConnections);
    ASSERT_EQ(survivor, b);
    EXPECT_EQ(betweenAB->GetPrimitiveRigidConnection(), nullptr);
    EXPECT_TRUE(a->GetConnections().IsEmpty());
    ASSERT_EQ(b->GetConnections().GetSize(), 1u);
    ASSERT_EQ(c->GetConnections().GetSize(), 1u);
    PrimitiveRigidConnection* link = b->FindConnection(c);
    ASSERT_NE(link, nullptr);
    // The link has to be found from both ends; a merge that updated only the survivor would leave
    // c pointing at the old link.
    EXPECT_EQ(c->FindConnection(b), link);
    EXPECT_EQ(betweenAC->GetPrimitiveRigidConnection(), link);
    EXPECT_EQ(betweenBC->GetPrimitiveRigidConnection(), link);
    // Both hinges to c now sit in the one link, which is why its joint is worked out again below.
    EXPECT_EQ(link->GetPrimitiveConnections().GetSize(), 2u);

    RigidElement* rigidB = b->GetRigidElement();
    RigidElement* rigidC = c->GetRigidElement();
    ASSERT_EQ(rigidB->GetConnections().GetSize(), 1u);
    RigidConnection* rigidConnection = rigidB->FindConnection(rigidC);
    ASSERT_NE(rigidConnection, nullptr);
    EXPECT_EQ(rigidC->FindConnection(rigidB), rigidConnection);
    EXPECT_EQ(link->GetRigidConnection(), rigidConnection);
    EXPECT_EQ(rigidConnection->GetPrimitiveRigidConnections().GetSize(), 1u);
    EXPECT_EQ(rigidConnection->GetJointType(), PrimitiveJointType::Rigid)
        << "the two hinges now stand on parallel axes two apart";
    // The connection to c is reported once, although links from both merged groups feed it.
    EXPECT_EQ(changedRigidConnections.GetSize(), 1u);
}

TEST_F(RigidElementMergeTest, HingedElementsMergeIntoTheSecondOnATie)
{
    PrimitiveRigidElement* groups[4];
    for (int i = 0; i < 4; ++i)
        groups[i] = NewGroup(1, 2.0f * static_cast<float>(i));
    HingedElement* first = groups[0]->GetRigidElement()->GetHingedElement();
    HingedElement* second = groups[2]->GetRigidElement()->GetHingedElement();
    first->Merge(groups[1]->GetRigidElement()->GetHingedElement());
    second->Merge(groups[3]->GetRigidElement()->GetHingedElement());
    // Fetched again because both earlier merges were ties of 1 and 1, which the argument won. The
    // old pointers name the absorbed hinged elements.
    first = groups[0]->GetRigidElement()->GetHingedElement();
    second = groups[2]->GetRigidElement()->GetHingedElement();
    // first is absorbed by the next merge and is still asked for its rigid elements afterwards.
    RefPointer<HingedElement> keepFirst(first);
    ASSERT_EQ(first->GetRigidElements().GetSize(), 2u);
    ASSERT_EQ(world.scene->GetHingedElements().GetSize(), 2u);

    EXPECT_EQ(first->Merge(second), second);
    // Hinged elements only gather rigid elements and do not fuse them, so the two pairs add up to
    // 4 separate ones.
    EXPECT_EQ(second->GetRigidElements().GetSize(), 4u);
    EXPECT_TRUE(first->GetRigidElements().IsEmpty());
    ASSERT_EQ(world.scene->GetHingedElements().GetSize(), 1u);
    EXPECT_EQ(world.scene->GetHingedElements()[0].Get(), second);
    // Each rigid element must also point back to the survivor, not just appear in its list.
    for (PrimitiveRigidElement* group : groups)
        EXPECT_EQ(group->GetRigidElement()->GetHingedElement(), second);
}

} // namespace

} // namespace VARO::Testing
