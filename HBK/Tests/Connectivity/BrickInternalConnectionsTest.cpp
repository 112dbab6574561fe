/*
 * Checks that the parts of one brick find the hinge connections among their own elements, both
 * when the brick is asked directly and when a scene tests where to place it. BrickBuilder fills a
 * brick with parts whose elements stand at chosen x positions, so a case decides by position and
 * hinge type which elements connect. The first test runs a table of such bricks without putting
 * them in the scene. The second takes one brick through the placement test and then inserts it
 * with the result that test filled in.
 */
#include "Connectivity/Brick.h"
#include "Connectivity/Part.h"
#include "Connectivity/Scene.h"
#include "Connectivity/SceneTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace VARO {
namespace {

using namespace Testing;

const char* const hingeBox = R"(<Bounding><AABB minX="-0.4" minY="0" minZ="-0.4" maxX="0.4" maxY="0.96" maxZ="0.4"/></Bounding>)";

// A brick of the given parts, each with one element at the given x.
struct BrickBuilder
{
    RefPointer<Brick> brick;
    SceneWorld& world;

    // Makes one element per entry of boneX, with the entry's index as the bone id. The same
    // primitive may be given to several parts, as each call creates its own part and elements.
    void AddPart(Primitive* primitive, const BasicArray<float>& boneX)
    {
        RefPointer<Part> part(world.creator->CreatePart(primitive));
        part->SetBrick(brick.Get());
        for (u32 bone = 0; bone < boneX.GetSize(); ++bone)
        {
            Matrix3D at;
            at.SetTranslation(Vector3(boneX[bone], 0, 0));
            RefPointer<PrimitiveElement> element(world.creator->CreatePrimitiveElement(primitive, bone, at));
            part->SetElement(bone, element.Get());
        }
    }
};

TEST(BrickInternalConnectionsTest, ElementsOfOneBrickFindTheirConnectionsOncePerPair)
{
    SceneWorld world;
    // Types 2 and 3 connect when they meet, while two hinges of type 2 do not; the cases below
    // rest on this difference.
    RefPointer<Primitive> even = MakePrimitive(7300, std::string(hingeBox) + R"(<Connectivity><Hinge type="2"/></Connectivity>)");
    RefPointer<Primitive> odd = MakePrimitive(7301, std::string(hingeBox) + R"(<Connectivity><Hinge type="3"/></Connectivity>)");
    // The two bones carry the two types that fit each other, so a single part can hold a
    // connection between its own elements.
    RefPointer<Primitive> twoBones = MakePrimitive(7302, R"(
      <Flex>
        <Bone boneId="0"><Connectivity><Hinge type="3"/></Connectivity></Bone>
        <Bone boneId="1"><Connectivity><Hinge type="2"/></Connectivity></Bone>
      </Flex>)");

    struct Case
    {
        const char* name;
        std::function<void(BrickBuilder&)> build;
        u32 expected;
    };
    const Case cases[] = {
        {"no part", [](BrickBuilder&) {}, 0},
        {"one part of one element", [&](BrickBuilder& b) { b.AddPart(even.Get(), {0}); }, 0},
        {"two parts that meet", [&](BrickBuilder& b) {
             b.AddPart(even.Get(), {0});
             b.AddPart(odd.Get(), {0});
         }, 1},
        {"two parts apart", [&](BrickBuilder& b) {
             b.AddPart(even.Get(), {0});
             b.AddPart(odd.Get(), {2});
         }, 0},
        {"two parts of one kind", [&](BrickBuilder& b) {
             // Both parts stand at the same spot, so it is the equal hinge type alone that keeps
             // the count at 0.
             b.AddPart(even.Get(), {0});
             b.AddPart(even.Get(), {0});
         }, 0},
        {"the bones of one flexible part", [&](BrickBuilder& b) { b.AddPart(twoBones.Get(), {0, 0}); }, 1},
        {"three parts, each pair once", [&](BrickBuilder& b) {
             // The first part connects to each of the two others, which gives 2. The two odd parts
             // share a type and add nothing, and counting a pair from both sides would give 4.
             b.AddPart(even.Get(), {0});
             b.AddPart(odd.Get(), {0});
             b.AddPart(odd.Get(), {0});
         }, 2},
    };
    for (const Case& testCase : cases)
    {
        SCOPED_TRACE(testCase.name);
        BrickBuilder builder{RefPointer<Brick>(world.creator->CreateBrick(7300)), world};
        testCase.build(builder);
        BasicArray<PrimitiveConnectionInfo> connections;
        builder.brick->GetInternalConnections(connections);
        EXPECT_EQ(connections.GetSize(), testCase.expected);
        for (const PrimitiveConnectionInfo& info : connections)
        {
            // The two bones of the flexible part share a part but are still different elements.
            // Each field must also belong to the element on its own side, so mixing up A and B
            // fails here.
            EXPECT_NE(info.elementA, info.elementB);
            EXPECT_EQ(info.fieldA->GetContext(), static_cast<ConnectionFieldContext*>(info.elementA));
            EXPECT_EQ(info.fieldB->GetContext(), static_cast<ConnectionFieldContext*>(info.elementB));
        }
    }
}

// Placing a brick connects its parts to each other too: the placement test hands those
// connections on with the ones it found in the scene.
TEST(BrickInternalConnectionsTest, ThePlacementTestReportsTheConnectionsBetweenTheBricksOwnParts)
{
    SceneWorld world;
    RefPointer<Primitive> even =
        MakePrimitive(7303, std::string(hingeBox) + R"(<Connectivity><Hinge type="2"/></Connectivity>)");
    RefPointer<Primitive> odd =
        MakePrimitive(7304, std::string(hingeBox) + R"(<Connectivity><Hinge type="3"/></Connectivity>)");
    BrickBuilder builder{RefPointer<Brick>(world.creator->CreateBrick(7303)), world};
    builder.AddPart(even.Get(), {0});
    builder.AddPart(odd.Get(), {0});
    PrimitiveElement* first = builder.brick->GetParts()[0]->GetElements()[0].Get();
    PrimitiveElement* second = builder.brick->GetParts()[1]->GetElements()[0].Get();

    Scene::ConnectionResult result;
    ASSERT_TRUE(world.scene->TestInsertWithConnections(builder.brick.Get(), Matrix3D(), result));
    // This stops the test on a wrong count, as the next line reads the first entry.
    ASSERT_EQ(result.connections.GetSize(), 1u);
    const PrimitiveConnectionInfo& info = result.connections[0];
    // Which part becomes side A is left open, so both orders pass.
    EXPECT_TRUE((info.elementA == first && info.elementB == second) ||
                (info.elementA == second && info.elementB == first));

    world.scene->Insert(builder.brick.Get(), result);
    EXPECT_NE(first->FindConnection(second), nullptr) << "inserted, the two parts are joined";
}

} // namespace
} // namespace VARO
