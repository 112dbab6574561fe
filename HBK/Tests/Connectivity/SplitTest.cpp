/*
 * Checks how the nested levels of a scene come apart: primitive elements inside a primitive rigid
 * element, those inside a rigid element, and those inside a hinged element. The fixture puts three
 * unconnected elements into one group; the tests join or remove some and then call the splits from
 * the innermost level outwards, since each split leaves behind the structure that the next one
 * reads. The component search itself is tested on a plain graph without a scene.
 */
#include "Connectivity/ConnectedComponents.h"
#include "Connectivity/HingedElement.h"
#include "Connectivity/PrimitiveConnection.h"
#include "Connectivity/PrimitiveRigidConnection.h"
#include "Connectivity/PrimitiveRigidElement.h"
#include "Connectivity/RigidConnection.h"
#include "Connectivity/RigidElement.h"
#include "SceneTestSupport.h"
#include "ScriptedField.h"

#include <gtest/gtest.h>

#include <vector>

namespace VARO::Testing {

namespace {

// Three elements side by side in one primitive rigid element; the test joins them.
class SplitTest : public ::testing::Test
{
protected:
    SplitTest()
    {
        // Static, so the primitive is built once and shared by the tests of this fixture.
        static RefPointer<Primitive> primitive = MakePrimitive(7403, R"(
          <Bounding><AABB minX="-0.4" minY="0" minZ="-0.4" maxX="0.4" maxY="0.96" maxZ="0.4"/></Bounding>
          <Collision><Box sX="0.39" sY="0.47" sZ="0.39" ty="0.48"/></Collision>)");
        for (int i = 0; i < 3; ++i)
        {
            Matrix3D placement;
            // The elements stand at x = 10, 12 and 14. With boxes reaching 0.4 to either side they
            // do not touch, so only Join connects them.
            placement.SetTranslationMatrix(Vector3(2.0f * static_cast<float>(i) + 10.0f, 0.0f, 0.0f));
            elements.emplace_back(new PrimitiveElement(primitive.Get(), 0, placement, world.creator.Get()));
        }
        // Only the first element is placed through the world, which gives it a rigid element and a
        // group; the other two are then added to that same group, so all three start out together
        // although nothing joins them yet.
        rigid = world.Place(elements[0].Get());
        group = elements[0]->GetPrimitiveRigidElement();
        group->AddPrimitiveElement(elements[1].Get());
        group->AddPrimitiveElement(elements[2].Get());
    }

    void Join(int a, int b, u32 kind)
    {
        // Both fields get the same frame for their own and for the far side, so the two ends
        // describe the same joint and only the kind tells one Join from another.
        const ScriptedField::Frame frame{Up, Up.GetPerpendicular(), Vector3()};
        RefPointer<ScriptedField> fieldA = ScriptedField::Make(kind, frame, frame);
        RefPointer<ScriptedField> fieldB = ScriptedField::Make(kind, frame, frame);
        fields.push_back(fieldA);
        fields.push_back(fieldB);
        PrimitiveConnectionInfo info{elements[a].Get(), elements[b].Get(), fieldA.Get(), fieldB.Get(), {}};
        elements[a]->AddConnection(info, elements[b].Get());
    }

    std::vector<Matrix3D> Placements() const
    {
        std::vector<Matrix3D> placements;
        for (const RefPointer<PrimitiveElement>& element : elements)
        {
            placements.emplace_back();
            element->GetTransformation(placements.back());
        }
        return placements;
    }

    void ExpectPlacementsKept(const std::vector<Matrix3D>& before) const
    {
        const std::vector<Matrix3D> after = Placements();
        // The limit is on the squared distance: 1e-8 allows a shift of up to 0.0001.
        for (std::size_t i = 0; i < before.size(); ++i)
            EXPECT_LT(TranslationDistanceSquared(after[i], before[i]), 1e-8f) << "element " << i << " moved";
    }

    // The fields outlive the scene, whose last Clear disconnects them.
    std::vector<RefPointer<ScriptedField>> fields;
    SceneWorld world;
    std::vector<RefPointer<PrimitiveElement>> elements;
    RigidElement* rigid = nullptr;
    PrimitiveRigidElement* group = nullptr;
    RigidElement* structureChanged = nullptr;
    RigidElement* boxChanged = nullptr;
    HingedElement* hingedToSplit = nullptr;
    BasicArray<RefPointer<RigidConnection>> changedRigidConnections;
};

// The chain is 0 fixed to 1, and 1 hinged to 2. A hinge does not hold a group or a rigid element
// together, so both of these split into {0, 1} and {2}, but it does hold a hinged element together
// until it is dissolved.
TEST_F(SplitTest, AHingeSplitsAllThreeLevelsApartButKeepsOneHingedElement)
{
    Join(0, 1, ConnectionFieldKind::Fixed);
    Join(1, 2, ConnectionFieldKind::Hinge);
    const std::vector<Matrix3D> before = Placements();

    group->SplitIntoConnectedParts(structureChanged, boxChanged);
    EXPECT_EQ(structureChanged, rigid);
    EXPECT_EQ(boxChanged, nullptr);
    ASSERT_EQ(rigid->GetPrimitiveRigidElements().GetSize(), 2u);
    EXPECT_EQ(elements[0]->GetPrimitiveRigidElement(), group) << "the first component stays";
    EXPECT_EQ(elements[1]->GetPrimitiveRigidElement(), group);
    PrimitiveRigidElement* split = elements[2]->GetPrimitiveRigidElement();
    ASSERT_NE(split, group);
    PrimitiveRigidConnection* link = group->FindConnection(split);
    ASSERT_NE(link, nullptr);
    // The connection between the single elements survives the split and now belongs to the new
    // link between their two groups.
    EXPECT_EQ(elements[1]->FindConnection(elements[2].Get())->GetPrimitiveRigidConnection(), link);
    ExpectPlacementsKept(before);

    // Works on the two groups the previous call left in this rigid element; before that call there
    // was one group and nothing to separate at this level.
    rigid->SplitIntoConnectedParts(hingedToSplit, changedRigidConnections);
    HingedElement* hinged = rigid->GetHingedElement();
    EXPECT_EQ(hingedToSplit, hinged);
    RigidElement* splitRigid = split->GetRigidElement();
    ASSERT_NE(splitRigid, rigid);
    EXPECT_EQ(rigid->GetPrimitiveRigidElements().GetSize(), 1u);
    // The physics side has to follow: element 2's body now hangs under the new rigid element's
    // body, while element 0's stays where it was.
    EXPECT_EQ(elements[2]->GetPhysicsElement()->GetRigidElement(), splitRigid->GetPhysicsElement());
    EXPECT_EQ(elements[0]->GetPhysicsElement()->GetRigidElement(), rigid->GetPhysicsElement());
    ASSERT_EQ(changedRigidConnections.GetSize(), 1u);
    // The raw pointer stays usable through the Dissolve below because changedRigidConnections
    // still holds a reference.
    RigidConnection* hinge = changedRigidConnections[0].Get();
    EXPECT_EQ(rigid->FindConnection(splitRigid), hinge);
    EXPECT_EQ(hinge->GetPhysicsType(), PhysicsConnectionType::Hinge);
    ExpectPlacementsKept(before);

    // The count is compared with itself later, so the test does not depend on how many hinged
    // elements the scene holds at this point.
    const u32 hingedCount = world.scene->GetHingedElements().GetSize();
    hinged->SplitIntoConnectedParts();
    EXPECT_EQ(world.scene->GetHingedElements().GetSize(), hingedCount) << "the hinge holds them together";
    EXPECT_EQ(splitRigid->GetHingedElement(), hinged);

    hinge->Dissolve();
    hinged->SplitIntoConnectedParts();
    EXPECT_EQ(world.scene->GetHingedElements().GetSize(), hingedCount + 1);
    EXPECT_NE(splitRigid->GetHingedElement(), rigid->GetHingedElement());
}

// Elements 0 and 1 remain joined, so there is no structure change to report, only a box to shrink;
// the two output pointers keep these outcomes apart.
TEST_F(SplitTest, AGroupThatHoldsTogetherOnlyRecomputesItsBox)
{
    Join(0, 1, ConnectionFieldKind::Fixed);
    group->RemovePrimitiveElement(elements[2].Get());
    group->SplitIntoConnectedParts(structureChanged, boxChanged);
    EXPECT_EQ(structureChanged, nullptr);
    EXPECT_EQ(boxChanged, rigid);
    BoundingBox box;
    group->GetBoundingBox(box, false);
    // The box is relative to element 0: element 1 lies 2 further along x and reaches 0.4 beyond
    // that, hence 2.4. With element 2 still counted it would be 4.4.
    EXPECT_NEAR(box.max.x, 2.4f, 1e-4f) << "the removed element's room is gone";
    EXPECT_NEAR(box.min.x, -0.4f, 1e-4f);
}

TEST_F(SplitTest, EmptiedObjectsLeaveTheLevelAbove)
{
    // These references keep the group and the rigid element alive once the level above lets go of
    // them, so they can still be examined. The hinged element has no such reference and is not
    // touched after its own split.
    RefPointer<PrimitiveRigidElement> keepGroup(group);
    RefPointer<RigidElement> keepRigid(rigid);
    HingedElement* hinged = rigid->GetHingedElement();
    for (const RefPointer<PrimitiveElement>& element : elements)
        group->RemovePrimitiveElement(element.Get());
    group->SplitIntoConnectedParts(structureChanged, boxChanged);
    EXPECT_EQ(structureChanged, rigid);
    EXPECT_TRUE(rigid->GetPrimitiveRigidElements().IsEmpty());

    rigid->SplitIntoConnectedParts(hingedToSplit, changedRigidConnections);
    EXPECT_EQ(hingedToSplit, hinged);
    EXPECT_TRUE(hinged->GetRigidElements().IsEmpty());
    EXPECT_EQ(rigid->GetPhysicsElement()->GetScene(), nullptr);

    hinged->SplitIntoConnectedParts();
    EXPECT_TRUE(world.scene->IsEmpty());
}

// A node of a plain graph, for the component search alone.
struct Node : Object
{
    BasicArray<Node*> joined;
};

// A search that called itself for each neighbour would need 300000 nested calls on this chain and
// could exhaust the stack. Each link is entered in both directions, as the search follows only
// what the callback lists for a node.
TEST(ConnectedComponentsTest, AVeryLongChainIsOneComponentWithoutDeepRecursion)
{
    constexpr u32 Length = 300000;
    BasicArray<RefPointer<Node>> nodes;
    for (u32 i = 0; i < Length; ++i)
        nodes.Append(Make<Node>());
    for (u32 i = 0; i + 1 < Length; ++i)
    {
        nodes[i]->joined.Append(nodes[i + 1].Get());
        nodes[i + 1]->joined.Append(nodes[i].Get());
    }
    RefPointer<Node> loner = Make<Node>();
    nodes.Append(loner);
    // Taken beforehand because the search empties the array it is given, as the last check
    // confirms.
    Node* first = nodes[0].Get();
    auto components = FindConnectedComponents(
        nodes, [](Node* node, BasicArray<Node*>& out) { out = node->joined; });
    ASSERT_EQ(components.size(), 2u);
    EXPECT_EQ(components[0].GetSize(), Length);
    // Components come in the order of their first node in the input, and that node leads its
    // component; the loner was appended last and so forms the second one.
    EXPECT_EQ(components[0][0].Get(), first);
    EXPECT_EQ(components[1][0].Get(), loner.Get());
    EXPECT_TRUE(nodes.IsEmpty());
}

} // namespace

} // namespace VARO::Testing
