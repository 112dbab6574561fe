/*
 * Asks the scene what a shape would hit at a place or along a path, and compares the answers with
 * distances worked out from the box size. For hit tests a body is built in a second scene,
 * BeginHitTest makes the probe from it, HitTest and TerrainCastScene place that probe by a
 * transformation, and EndHitTest drops it. TerrainCastScene can also send a plain ray, and
 * TestCastPrimitiveElement sweeps an element already in the scene. Bricks and terrain are told
 * apart throughout: a callback can allow contacts between bricks, while only terrain stops a
 * terrain cast.
 */
#include "BulletSceneFixture.h"

#include "Physics/BulletBodyShapeIndex.h"
#include "Physics/BulletPhysicsSceneryElement.h"
#include "PhysicsInterfaces/PhysicsCollisionCallback.h"
#include "PhysicsInterfaces/PhysicsSceneryElement.h"

#include <functional>
#include <string>
#include <vector>

namespace VARO {
namespace {

// Scenery shapes of this kind are terrain.
constexpr u32 TerrainFlags = 4;

// Allows every contact it is asked about and remembers the volumes.
struct AllowingCallback : PhysicsCollisionCallback
{
    // Returning 1 allows the contact. The order of the pair matters to the tests: the probe's
    // volume comes first, the standing scene's second.
    u32 IsAllowed(const PhysicsCollisionVolume& a, const PhysicsCollisionVolume& b) override
    {
        asked.emplace_back(a, b);
        return 1;
    }
    std::vector<std::pair<PhysicsCollisionVolume, PhysicsCollisionVolume>> asked;
};

// The search goes on one character after each match, so overlapping matches count too: "aa" is
// found twice in "aaa".
size_t CountOf(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// Unit boxes (1.014 on a side with their margins) in the scene under test and in a second
// scene that plays the dragged bricks.
class BulletPhysicsCastsTest : public Testing::BulletSceneFixture
{
protected:
    // The hit test ends first, while the dragged scene its probe came from is still there.
    // Elements leave their scenes before their references are dropped, and the dragged scene goes
    // after its elements.
    ~BulletPhysicsCastsTest() override
    {
        Scene().EndHitTest();
        for (auto& element : scenery)
            Scene().RemoveSceneryElement(element.Get());
        for (auto& element : draggedElements)
            dragged->RemoveRigidElement(element.Get());
        draggedElements.clear();
        dragged.Reset();
    }

    // A body of count boxes along x in the dragged scene.
    BulletPhysicsRigidElement* NewDraggedBody(const Matrix3D& transformation, u32 count = 1)
    {
        dragged->BeginUpdate();
        auto* element = static_cast<BulletPhysicsRigidElement*>(physics->CreateRigidElement());
        // The list takes over the reference from creation, so the pointer returned is borrowed and
        // good only while the list holds it.
        draggedElements.push_back(InterfacePointer<BaseBrickPhysicsRigidElement>::Adopt(element));
        dragged->AddRigidElement(element, transformation);
        element->AddPrimitiveElement(NewPrimitive(count), Matrix3D());
        dragged->EndUpdate();
        return element;
    }

    BulletPhysicsSceneryElement* NewTerrain(const Matrix3D& transformation)
    {
        PhysicsShape shape;
        shape.geometry = box;
        auto* element = static_cast<BulletPhysicsSceneryElement*>(
            physics->CreateSceneryElement(&shape, 1, transformation));
        scenery.push_back(InterfacePointer<PhysicsSceneryElement>::Adopt(element));
        // What makes the shape terrain is the flag given here, on entering the scene; the element
        // itself is created without it.
        Scene().AddSceneryElement(element, transformation, TerrainFlags);
        return element;
    }

    static Matrix3D Turned(float x, float y, float z)
    {
        Matrix3D matrix;
        matrix.SetRotationY(0.5f);
        matrix.SetTranslation(Vector3(x, y, z));
        return matrix;
    }

    InterfacePointer<BaseBrickPhysicsScene> dragged =
        InterfacePointer<BaseBrickPhysicsScene>::Adopt(physics->CreatePhysicsScene(nullptr));
    std::vector<InterfacePointer<BaseBrickPhysicsRigidElement>> draggedElements;
    std::vector<InterfacePointer<PhysicsSceneryElement>> scenery;
};

TEST_F(BulletPhysicsCastsTest, AProbeTouchingFaceToFacePassesAndOneDeeperCollides)
{
    NewBody(At(2, 0, 0));
    NewDraggedBody(At(0, 0, 0));
    ASSERT_TRUE(Scene().BeginHitTest(dragged.Get()));
    const struct
    {
        float x;
        bool free;
    } cases[] = {{1.0f, true}, {1.0001f, false}, {3.0f, true},  {2.9999f, false},
                 {0.5f, true}, {2.0f, false},    {-1.0f, true}, {1.5f, false}};
    // Boxes whose centres are exactly 1 apart pass, although with margins they are 1.014 wide, so
    // the margin does not count as overlap here. At x = 1.0001 the distance to the box at 2 is
    // 0.9999 and the probe collides. Free and blocked places alternate, so an answer left over
    // from the query before would show.
    for (const auto& test : cases)
        EXPECT_EQ(Scene().HitTest(At(test.x, 0, 0), nullptr), test.free) << test.x;
    // A turned probe reaches farther.
    EXPECT_TRUE(Scene().HitTest(At(3.1f, 0, 0), nullptr));
    // Turned by 0.5 radians, a unit box reaches 0.5 * (cos 0.5 + sin 0.5), about 0.68, along x.
    // With the other box's 0.5 that makes 1.18, more than the 1.1 between the centres; unturned it
    // is only 1.0.
    EXPECT_FALSE(Scene().HitTest(Turned(3.1f, 0, 0), nullptr));
}

TEST_F(BulletPhysicsCastsTest, TheCallbackDecidesDeepContactsBetweenBricks)
{
    BulletPhysicsRigidElement* standing = NewBody(At(2, 0, 0));
    BulletPhysicsRigidElement* moving = NewDraggedBody(At(0, 0, 0));
    ASSERT_TRUE(Scene().BeginHitTest(dragged.Get()));
    AllowingCallback allowing;
    EXPECT_TRUE(Scene().HitTest(At(1.5f, 0, 0), &allowing));
    ASSERT_FALSE(allowing.asked.empty());
    EXPECT_EQ(allowing.asked[0].first.element, moving->GetPrimitives()[0]);
    EXPECT_EQ(allowing.asked[0].second.element, standing->GetPrimitives()[0]);
    EXPECT_EQ(allowing.asked[0].first.volume, 0u);

    // Terrain is never the callback's to allow.
    NewTerrain(At(0, -5, 0));
    allowing.asked.clear();
    // The probe overlaps the terrain by half a box and is far from the brick, so any question put
    // to the callback would be about terrain.
    EXPECT_FALSE(Scene().HitTest(At(0, -4.5f, 0), &allowing));
    EXPECT_TRUE(allowing.asked.empty());
}

TEST_F(BulletPhysicsCastsTest, TheProbeIsBuiltOnceAndOnlyMovedForEachHitTest)
{
    NewBody(At(2, 0, 0));
    NewDraggedBody(At(0, 0, 0), 2);
    // Listening has to start before BeginHitTest, or its line would be missing from the log
    // counted below.
    Listen();
    ASSERT_TRUE(Scene().BeginHitTest(dragged.Get()));
    // The second box touches the standing one at 0.
    const float path[] = {0.5f, -1.0f, 0.2f, 0.0f, 1.5f};
    // The second box stands 1 farther along x than the probe's place: at 0.5 it is at 1.5 and
    // overlaps the box at 2, at -1 it is at 0 and clear, at 0.2 it is only 0.8 away.
    const bool free[] = {false, true, false, true, false};
    for (size_t i = 0; i < std::size(path); ++i)
        EXPECT_EQ(Scene().HitTest(At(path[i], 0, 0), nullptr), free[i]) << path[i];
    EXPECT_TRUE(Scene().EndHitTest());
    EXPECT_EQ(CountOf(heard, "BeginHitTest"), 1u);
    EXPECT_EQ(CountOf(heard, "HitTest at:"), std::size(path));
    EXPECT_FALSE(Scene().HasHitTestProbe());
}

TEST_F(BulletPhysicsCastsTest, ADraggedSceneWithoutShapesHasNothingToCollide)
{
    NewBody(At(0, 0, 0));
    EXPECT_FALSE(Scene().BeginHitTest(dragged.Get()));
    // With no shapes in the probe even the place of the standing box counts as free. The cast
    // below finds nothing either and leaves distance at its marker value 7, which a cast of length
    // 5 could not give.
    EXPECT_TRUE(Scene().HitTest(At(0, 0, 0), nullptr));
    float distance = 7.0f;
    EXPECT_FALSE(Scene().TerrainCastScene(At(0, 5, 0), Vector3(0, -5, 0), &distance, false));
    EXPECT_EQ(distance, 7.0f);
    EXPECT_TRUE(Scene().EndHitTest());
}

TEST_F(BulletPhysicsCastsTest, ARayStopsOnlyAtTerrain)
{
    NewBody(At(0, 2, 0));
    float distance = 7.0f;
    EXPECT_FALSE(Scene().TerrainCastScene(At(0, 5, 0), Vector3(0, -5, 0), &distance, true));
    EXPECT_EQ(distance, 7.0f) << "brick shapes never stop the ray";
    NewTerrain(At(0, 0, 0));
    ASSERT_TRUE(Scene().TerrainCastScene(At(0, 5, 0), Vector3(0, -5, 0), &distance, true));
    // The distance runs from the start of the ray to the top of the box, half of 1.014 above its
    // centre.
    EXPECT_NEAR(distance, 5.0f - 0.507f, 1e-3f);
}

TEST_F(BulletPhysicsCastsTest, ASweptProbeStopsAtTheTerrainItMeetsFirst)
{
    NewDraggedBody(At(0, 0, 0));
    ASSERT_TRUE(Scene().BeginHitTest(dragged.Get()));
    float distance = 0.0f;
    // A probe that meets no terrain still writes distance, unlike the ray above, so only the
    // return value tells a hit from a miss.
    EXPECT_FALSE(Scene().TerrainCastScene(At(0, 5, 0), Vector3(0, -5, 0), &distance, false));
    EXPECT_NEAR(distance, 10.0f, 1e-5f) << "the whole way without terrain";

    // This brick lies in the probe's path and is passed; the terrain below it gives the result.
    NewBody(At(0, 2, 0));
    NewTerrain(At(0, 0, 0));
    ASSERT_TRUE(Scene().TerrainCastScene(At(0, 5, 0), Vector3(0, -5, 0), &distance, false));
    // The time of impact times the length of the cast: the way to the terrain, not the end.
    EXPECT_NEAR(distance, 5.0f - 1.014f, 2e-3f);
}

TEST_F(BulletPhysicsCastsTest, ACompositeSweepTakesTheEarliestImpactOfAnyOfItsShapes)
{
    // Two boxes side by side; the second meets the higher terrain first.
    NewDraggedBody(At(0, 0, 0), 2);
    NewTerrain(At(0, -2, 0));
    // The first box would reach the terrain at -2 only after 7 - 1.014 = 5.986, beyond the end of
    // the cast; the second meets this one after 3.986.
    NewTerrain(At(1, 0, 0));
    ASSERT_TRUE(Scene().BeginHitTest(dragged.Get()));
    float distance = 0.0f;
    ASSERT_TRUE(Scene().TerrainCastScene(At(0, 5, 0), Vector3(0, -5, 0), &distance, false));
    EXPECT_NEAR(distance, 5.0f - 1.014f, 2e-3f);
}

TEST_F(BulletPhysicsCastsTest, AnElementSweptIntoAnotherMeetsItUnlessAllowedOrLinked)
{
    BulletPhysicsRigidElement* first = NewBody(At(0, 0, 0));
    BulletPhysicsRigidElement* second = NewBody(At(3, 0, 0));
    auto* element = static_cast<BulletPhysicsPrimitiveElement*>(first->GetPrimitives()[0]);
    // Its own shapes, where it starts, never stop it.
    EXPECT_TRUE(Scene().TestCastPrimitiveElement(element, Vector3(0, 3, 0), nullptr));
    EXPECT_FALSE(Scene().TestCastPrimitiveElement(element, Vector3(5, 0, 0), nullptr));
    // Margins do count in this sweep: 1.9 ends with the centres 1.1 apart and passes, 1.99 ends
    // 1.01 apart, less than 1.014, and collides.
    EXPECT_TRUE(Scene().TestCastPrimitiveElement(element, Vector3(1.9f, 0, 0), nullptr));
    EXPECT_FALSE(Scene().TestCastPrimitiveElement(element, Vector3(1.99f, 0, 0), nullptr))
        << "however shallow";

    AllowingCallback allowing;
    EXPECT_TRUE(Scene().TestCastPrimitiveElement(element, Vector3(5, 0, 0), &allowing));
    EXPECT_FALSE(allowing.asked.empty());

    // A link works on the very next cast, with no update in between, and so does taking it away.
    element->Link(second->GetPrimitives()[0]);
    EXPECT_TRUE(Scene().TestCastPrimitiveElement(element, Vector3(5, 0, 0), nullptr));
    element->Unlink(second->GetPrimitives()[0]);
    EXPECT_FALSE(Scene().TestCastPrimitiveElement(element, Vector3(5, 0, 0), nullptr));
}

// A row of boxes, two apart along x, in one body big enough that casts look its elements up
// by where they stand; a box apart is cast down through the row where the eleventh stands.
TEST_F(BulletPhysicsCastsTest, ACastMeetsABigBodyAsItStandsAfterItMovedOrChanged)
{
    // Eight more than the threshold, so the body stays above it when one box is taken out. The
    // test also needs at least eleven boxes, since it removes boxes[10].
    const u32 count = BulletBodyShapeIndex::SmallestIndexedBody + 8;
    Scene().BeginUpdate();
    BulletPhysicsRigidElement* row = NewElement(At(0, 0, 100));
    std::vector<BulletPhysicsPrimitiveElement*> boxes;
    for (u32 i = 0; i < count; ++i)
    {
        boxes.push_back(NewPrimitive());
        // Box 10 lands at x = 20. Its neighbours at 18 and 22 are too far away to touch a box cast
        // down at 20, so that one place decides the answer.
        row->AddPrimitiveElement(boxes.back(), At(2.0f * static_cast<float>(i), 0, 0));
    }
    Scene().EndUpdate();
    auto* element = static_cast<BulletPhysicsPrimitiveElement*>(NewBody(At(20, 3, 0))->GetPrimitives()[0]);
    const Vector3 through(20, -3, 0);
    EXPECT_TRUE(Scene().TestCastPrimitiveElement(element, through, nullptr)) << "the row stands elsewhere";

    struct Change
    {
        const char* name;
        std::function<void()> make;
        bool meets;
    };
    // The changes build on each other and must run in this order. Each is followed at once by a
    // cast, without a simulation step, so positions remembered from before the change would give
    // the wrong answer.
    const Change changes[] = {
        {"the row moved under the box", [&] { row->SetTransformation(At(0, 0, 0)); }, true},
        {"the box under it taken out",
         [&] {
             Scene().BeginUpdate();
             row->RemovePrimitiveElement(boxes[10]);
             Scene().EndUpdate();
         },
         false},
        {"a box put in its place",
         [&] {
             Scene().BeginUpdate();
             row->AddPrimitiveElement(NewPrimitive(), At(20, 0, 0));
             Scene().EndUpdate();
         },
         true},
        {"the row moved away", [&] { row->SetTransformation(At(0, 0, -100)); }, false},
    };
    for (const Change& change : changes)
    {
        change.make();
        EXPECT_EQ(Scene().TestCastPrimitiveElement(element, through, nullptr), !change.meets) << change.name;
    }
}

} // namespace
} // namespace VARO
