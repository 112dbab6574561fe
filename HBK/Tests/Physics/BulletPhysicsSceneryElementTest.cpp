/*
 * Follows scenery made of unit boxes from its making, through adding and removal, to being added
 * again. The flags given on adding decide the kind of body and of its shapes, and the scene later
 * counts and finds elements by the same bits. NewScenery keeps a reference to what it makes, and
 * the destructor takes the elements out of the scene before the fixture drops that scene.
 */
#include "BulletSceneFixture.h"

#include "Physics/BulletPhysicsSceneryElement.h"
#include "PhysicsInterfaces/PhysicsSceneryElement.h"
#include "Physics/Kit/KitCollisionGeometry.h"
#include "Physics/Kit/KitUniverse.h"

namespace VARO {
namespace {

class BulletPhysicsSceneryElementTest : public Testing::BulletSceneFixture
{
protected:
    BulletPhysicsSceneryElement* NewScenery(u32 count)
    {
        std::vector<PhysicsShape> shapes(count);
        for (u32 i = 0; i < count; ++i)
        {
            shapes[i].geometry = box;
            shapes[i].placement.SetTranslation(Vector3(static_cast<float>(i), 0, 0));
        }
        auto* element = static_cast<BulletPhysicsSceneryElement*>(
            physics->CreateSceneryElement(shapes.data(), count, At(0, 1, 0)));
        scenery.push_back(InterfacePointer<PhysicsSceneryElement>::Adopt(element));
        return element;
    }

    // Runs before the fixture's own destructor, so the scene still exists here. An element that
    // was never added, as in the second test, goes through the same call.
    ~BulletPhysicsSceneryElementTest() override
    {
        for (auto& element : scenery)
            Scene().RemoveSceneryElement(element.Get());
    }

    std::vector<InterfacePointer<PhysicsSceneryElement>> scenery;
};

TEST_F(BulletPhysicsSceneryElementTest, FlagsDecideTheKindsOfBodyAndShapes)
{
    BulletPhysicsSceneryElement* terrain = NewScenery(2);
    BulletPhysicsSceneryElement* obstacle = NewScenery(17);
    EXPECT_EQ(terrain->GetPart(), nullptr);
    Scene().AddSceneryElement(terrain, At(0, -5, 0), 4);
    Scene().AddSceneryElement(obstacle, At(0, 5, 0), 6);

    EXPECT_EQ(terrain->GetKind(), BulletBodyKind::Scenery);
    EXPECT_EQ(terrain->GetPlacedShape(1).GetKind(), 4u);
    EXPECT_EQ(obstacle->GetKind(), BulletBodyKind::Terrain);
    EXPECT_EQ(obstacle->GetPlacedShape(0).GetKind(), 6u);
    ASSERT_NE(obstacle->GetPart(), nullptr);
    // The 17 shapes do not become 17 geometries: the part holds two.
    EXPECT_EQ(obstacle->GetPart()->GetGeometryCount(), 2u);
    EXPECT_NEAR(obstacle->GetPart()->GetMass(), 0.2, 1e-7);
    EXPECT_TRUE(obstacle->GetPart()->IsFrozen());
    EXPECT_EQ(Scene().GetKitUniverse().GetPartCount(), 2u);
    Matrix3D where;
    obstacle->GetTransformation(where);
    EXPECT_EQ(where, At(0, 5, 0));

    EXPECT_EQ(Scene().CountSceneryElements(2), 1u);
    // The filter looks for a bit: 6 holds both 2 and 4, while the terrain's 4 lacks 2, so filter 2
    // finds one element and filter 4 finds two.
    EXPECT_EQ(Scene().CountSceneryElements(4), 2u);
    // The index counts among the matching elements: the obstacle comes second for filter 4 but
    // first for filter 2, where index 1 is past the end and gives null.
    EXPECT_EQ(Scene().GetSceneryElement(1, 4), obstacle);
    EXPECT_EQ(Scene().GetSceneryElement(0, 2), obstacle);
    EXPECT_EQ(Scene().GetSceneryElement(1, 2), nullptr);

    // The shapes' own geometries outlive the body and join the next one.
    Scene().RemoveSceneryElement(obstacle);
    EXPECT_EQ(obstacle->GetPart(), nullptr);
    EXPECT_EQ(Scene().CountSceneryElements(4), 1u);
    EXPECT_NE(obstacle->GetPlacedShape(0).GetCollisionGeometry(), nullptr);
    Scene().AddSceneryElement(obstacle, At(0, 5, 0), 4);
    EXPECT_EQ(obstacle->GetPart()->GetGeometryCount(), 2u);
}

TEST_F(BulletPhysicsSceneryElementTest, ItAnswersAsSceneryAndAsSceneElement)
{
    BulletPhysicsSceneryElement* element = NewScenery(1);
    void* out = nullptr;
    EXPECT_EQ(element->QueryInterface(PhysicsSceneElement::GetInterfaceId(), &out), InterfaceResult::Ok);
    // A void pointer carries no type, so it must hold the address of exactly this base; the cast
    // supplies that address.
    EXPECT_EQ(out, static_cast<PhysicsSceneElement*>(element));
    element->Release();
    EXPECT_EQ(element->QueryInterface(PhysicsSceneryElement::GetInterfaceId(), &out), InterfaceResult::Ok);
    element->Release();

    PhysicsShape shape;
    ASSERT_TRUE(element->GetShape(0, shape));
    EXPECT_EQ(shape.geometry, static_cast<PhysicsGeometry*>(box));
    // GetShape handed out a reference to the geometry, which the caller gives back.
    shape.geometry->Release();
    EXPECT_FALSE(element->GetShape(1, shape));
    EXPECT_EQ(*element->GetFrame(), At(0, 1, 0));
    element->SetUserValue(7);
    EXPECT_EQ(element->GetUserValue(), 7u);
    // Without a scale in its description it cannot be switched on.
    element->SetEnabled(true);
    EXPECT_FALSE(element->IsEnabled());
}

} // namespace
} // namespace VARO
