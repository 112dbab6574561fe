#include "ConnectionFields/ConnectionField.h"
#include "ConnectionFields/ConnectionFieldKind.h"
#include "LibrarySceneSupport.h"
#include "SceneTestSupport.h"
#include "Support/FakePhysics/FakePhysicsScene.h"

#include <gtest/gtest.h>

#include <cmath>

namespace VARO::Testing {
namespace {

constexpr u32 BrickWithPinHole = 6541;
constexpr u32 Axle2 = 3704;
// The pin hole of a 1x1 brick with pin hole runs along x at this height.
constexpr float HoleHeight = 0.58f;

// The model stands in one scene, the dragged bricks in another (the cast scene); both on
// the fake physics, whose hit test says what the test scripts.
class SceneCastTest : public ::testing::Test
{
protected:
    ~SceneCastTest() override
    {
        if (model.scene->GetCastScene())
            model.scene->EndCast();
    }

    FakePhysicsScene& ModelPhysics()
    {
        return *static_cast<FakePhysicsScene*>(model.scene->GetPhysicsScene());
    }

    void Drag(u32 design)
    {
        dragged.Put(design, Matrix3D());
        model.scene->BeginCast(dragged.scene.Get(), nullptr, false);
    }

    static void ExpectOnGrid(const Vector3& position)
    {
        // Studs of a brick at the origin lie at odd multiples of half a stud pitch.
        const float halfPitch = StudPitch * 0.5f;
        EXPECT_NEAR(std::remainder(position.x, halfPitch), 0.0f, 1e-3f) << position.x;
        EXPECT_NEAR(std::remainder(position.z, halfPitch), 0.0f, 1e-3f) << position.z;
    }

    LibraryScene model;
    LibraryScene dragged;
};

TEST_F(SceneCastTest, ASphereCastSnapsA2x2OntoTheStudsOfA2x4)
{
    model.Put(Brick2x4, Matrix3D());
    Drag(Brick2x2);
    Scene::ConnectionResult result;
    bool fallback = true;
    ASSERT_TRUE(
        model.scene->CastSphere(Moved(Vector3(0.13f, BrickHeight + 0.12f, 0.27f)), 1.0f, result, &fallback));
    EXPECT_FALSE(fallback);
    EXPECT_FALSE(result.connections.IsEmpty());
    const Vector3& at = result.transformation.GetTranslation();
    EXPECT_NEAR(at.y, BrickHeight, 1e-3f);
    ExpectOnGrid(at);
    EXPECT_LT(std::abs(at.x - 0.13f) + std::abs(at.z - 0.27f), StudPitch);
}

TEST_F(SceneCastTest, AConeCastSnapsA2x2OntoTheStudsOfA2x4UnderThePointer)
{
    model.Put(Brick2x4, Matrix3D());
    Drag(Brick2x2);
    Scene::ConnectionResult result;
    bool fallback = true;
    const Vector3 eye(0.1f, 10.0f, 0.85f);
    ASSERT_TRUE(
        model.scene->CastCone(eye, Down, Moved(Vector3(0.1f, 3.0f, 0.85f)), 100.0f, result, &fallback));
    EXPECT_FALSE(fallback);
    EXPECT_FALSE(result.connections.IsEmpty());
    const Vector3& at = result.transformation.GetTranslation();
    EXPECT_NEAR(at.y, BrickHeight, 1e-3f);
    ExpectOnGrid(at);
    EXPECT_LT(std::abs(at.x - 0.1f) + std::abs(at.z - 0.85f), StudPitch);
    for (const PrimitiveConnectionInfo& info : result.connections)
        EXPECT_EQ(info.elementA->GetScene(), dragged.scene.Get());
}

// The axle is snapped into the hole, then the hole's field is kept from the cone search:
// only the continuation along the axle of the last placement can still find it.
class SceneCastAxleTest : public SceneCastTest
{
protected:
    void SetUp() override
    {
        RefPointer<Brick> brick = model.Put(BrickWithPinHole, Matrix3D());
        Drag(Axle2);
        bool fallback = false;
        ASSERT_TRUE(model.scene->CastCone(Vector3(0.2f, 10.0f, 0.0f), Down, Moved(Vector3(0.2f, 2.0f, 0.0f)),
                                          100.0f, result, &fallback));
        ASSERT_FALSE(result.connections.IsEmpty());
        EXPECT_NEAR(result.transformation.GetTranslation().y, HoleHeight, 1e-3f);
        EXPECT_NEAR(result.transformation.GetTranslation().z, 0.0f, 1e-3f);
        for (const RefPointer<ConnectionField>& field : model.ElementOf(brick.Get())->GetFields())
            field->SetFlags(field->GetFlags() | ConnectionField::ConnectDisabledFlag);
    }

    // The pointer and the dragged axle over x, looking down.
    bool PointAt(float x)
    {
        bool fallback = false;
        return model.scene->CastCone(Vector3(x, 10.0f, 0.0f), Down, Moved(Vector3(x, 2.0f, 0.0f)), 100.0f,
                                     result, &fallback);
    }

    Scene::ConnectionResult result;
};

TEST_F(SceneCastAxleTest, AnAxleInAPinHoleKeepsSlidingAlongTheRay)
{
    // The axle follows the pointer at a fixed offset, in steps of 0.08 along the hole.
    ASSERT_TRUE(PointAt(0.2f));
    const float offset = result.transformation.GetTranslation().x - 0.2f;
    for (float x : {0.36f, 0.52f, 0.28f, 0.44f})
    {
        ASSERT_TRUE(PointAt(x)) << x;
        const Vector3& at = result.transformation.GetTranslation();
        EXPECT_NEAR(at.y, HoleHeight, 1e-3f) << x;
        EXPECT_NEAR(at.z, 0.0f, 1e-3f) << x;
        EXPECT_NEAR(at.x - offset, x, 0.041f) << x;
        ASSERT_FALSE(result.connections.IsEmpty());
        EXPECT_EQ(result.connections[0].fieldA->GetKind(), ConnectionFieldKind::Axle);
    }
}

TEST_F(SceneCastAxleTest, AfterASphereCastTheConeCastDoesNotContinueAlongTheAxle)
{
    bool fallback = false;
    Scene::ConnectionResult away;
    model.scene->CastSphere(Moved(Vector3(20, 0, 20)), 1.0f, away, &fallback);
    EXPECT_FALSE(PointAt(0.36f));
}

TEST_F(SceneCastTest, ARefusedTransformationIsAnsweredFromTheCacheWithinOneThousandth)
{
    model.Put(Brick2x4, Matrix3D());
    Drag(Brick2x2);
    ModelPhysics().collides = true;
    const Matrix3D placed = Moved(Vector3(0.0f, BrickHeight, StudPitch));
    Scene::ConnectionResult result;
    EXPECT_FALSE(model.scene->TestCastTransformation(placed, result));
    const u32 tests = ModelPhysics().collisionTests;
    EXPECT_EQ(tests, 1u);

    // The physics would now allow it, but the refusal stands for the rest of the cast.
    ModelPhysics().collides = false;
    Scene::ConnectionResult untouched;
    untouched.transformation = Moved(Vector3(7, 7, 7));
    Matrix3D near = placed;
    near.m[13] += 0.0009f;
    near.m[0] -= 0.0009f;
    EXPECT_FALSE(model.scene->TestCastTransformation(near, untouched));
    EXPECT_EQ(ModelPhysics().collisionTests, tests);
    EXPECT_EQ(untouched.transformation.GetTranslation(), Vector3(7, 7, 7));
    EXPECT_TRUE(untouched.connections.IsEmpty());

    // Farther than that is a new question.
    Matrix3D apart = placed;
    apart.m[12] += 0.002f;
    EXPECT_TRUE(model.scene->TestCastTransformation(apart, result));
    EXPECT_EQ(ModelPhysics().collisionTests, tests + 1);

    // A new cast forgets the refusals.
    model.scene->EndCast();
    model.scene->BeginCast(dragged.scene.Get(), nullptr, false);
    EXPECT_TRUE(model.scene->TestCastTransformation(placed, result));
    EXPECT_FALSE(result.connections.IsEmpty());
}

TEST_F(SceneCastTest, AnAcceptedTransformationIsAnsweredFromTheCache)
{
    model.Put(Brick2x4, Matrix3D());
    Drag(Brick2x2);
    const Matrix3D placed = Moved(Vector3(0.0f, BrickHeight, StudPitch));
    Scene::ConnectionResult first;
    ASSERT_TRUE(model.scene->TestCastTransformation(placed, first));
    const u32 tests = ModelPhysics().collisionTests;
    ModelPhysics().collides = true;
    Matrix3D near = placed;
    near.m[14] += 0.0005f;
    Scene::ConnectionResult second;
    ASSERT_TRUE(model.scene->TestCastTransformation(near, second));
    EXPECT_EQ(ModelPhysics().collisionTests, tests);
    EXPECT_EQ(second.transformation.GetTranslation(), placed.GetTranslation());
    EXPECT_EQ(second.connections.GetSize(), first.connections.GetSize());
}

TEST_F(SceneCastTest, AConeCastThatFindsOnlyCollidingSnapsReportsTheFallbackNearestTheViewer)
{
    model.Put(Brick2x4, Matrix3D());
    Drag(Brick2x2);
    ModelPhysics().collides = true;
    Scene::ConnectionResult result;
    bool fallback = false;
    EXPECT_FALSE(model.scene->CastCone(Vector3(0.1f, 10.0f, 0.85f), Down, Moved(Vector3(0.1f, 3.0f, 0.85f)),
                                       100.0f, result, &fallback));
    EXPECT_TRUE(fallback);
    EXPECT_NEAR(result.transformation.GetTranslation().y, BrickHeight, 1e-3f);
    ExpectOnGrid(result.transformation.GetTranslation());

    // Asked again, the refusals come from the cache and the fallback is reported all the same.
    const u32 tests = ModelPhysics().collisionTests;
    Scene::ConnectionResult again;
    fallback = false;
    EXPECT_FALSE(model.scene->CastCone(Vector3(0.1f, 10.0f, 0.85f), Down, Moved(Vector3(0.1f, 3.0f, 0.85f)),
                                       100.0f, again, &fallback));
    EXPECT_TRUE(fallback);
    EXPECT_EQ(ModelPhysics().collisionTests, tests);
    EXPECT_TRUE(again.transformation.IsEqual(result.transformation, 1e-5f));
}

TEST_F(SceneCastTest, ExcludedFieldsArePassedOverByTheConeSearchOnly)
{
    RefPointer<Brick> base = model.Put(Brick2x4, Matrix3D());
    for (const RefPointer<ConnectionField>& field : model.ElementOf(base.Get())->GetFields())
        field->SetFlags(field->GetFlags() | ConnectionField::ConnectDisabledFlag);
    Drag(Brick2x2);
    Scene::ConnectionResult result;
    bool fallback = true;
    EXPECT_FALSE(model.scene->CastCone(Vector3(0.1f, 10.0f, 0.85f), Down, Moved(Vector3(0.1f, 3.0f, 0.85f)),
                                       100.0f, result, &fallback));
    EXPECT_FALSE(fallback);
    EXPECT_TRUE(
        model.scene->CastSphere(Moved(Vector3(0.13f, BrickHeight + 0.12f, 0.27f)), 1.0f, result, &fallback));
    EXPECT_FALSE(result.connections.IsEmpty());
}

TEST_F(SceneCastTest, ASphereCastThatFindsNothingAnswersTheUnmovedTransformation)
{
    model.Put(Brick2x4, Matrix3D());
    Drag(Brick2x2);
    const Matrix3D farAway = Moved(Vector3(20, 0, 20));
    Scene::ConnectionResult result;
    bool fallback = true;
    EXPECT_TRUE(model.scene->CastSphere(farAway, 1.0f, result, &fallback));
    EXPECT_FALSE(fallback);
    EXPECT_TRUE(result.connections.IsEmpty());
    EXPECT_EQ(result.transformation.GetTranslation(), Vector3(20, 0, 20));
}

// Held near the top of a 2x4, the 2x2 could also snap under it with its studs in the
// tubes; held near the bottom, onto the studs. Each time the nearer snap wins, whichever
// field pair finds it first.
TEST_F(SceneCastTest, ASphereCastTakesTheNearestOfTheSnapsWithinReach)
{
    model.Put(Brick2x4, Matrix3D());
    Drag(Brick2x2);
    const struct
    {
        const char* name;
        float heldAt;
        float snappedTo;
    } cases[] = {{"held just above", BrickHeight + 0.15f, BrickHeight},
                 {"held just below", -BrickHeight - 0.15f, -BrickHeight}};
    for (const auto& testCase : cases)
    {
        SCOPED_TRACE(testCase.name);
        Scene::ConnectionResult result;
        ASSERT_TRUE(
            model.scene->CastSphere(Moved(Vector3(0.13f, testCase.heldAt, 0.27f)), 3.0f, result, nullptr));
        EXPECT_FALSE(result.connections.IsEmpty());
        const Vector3& at = result.transformation.GetTranslation();
        EXPECT_NEAR(at.y, testCase.snappedTo, 1e-3f);
        ExpectOnGrid(at);
    }
}

// A hinge that turns either way up snaps a dragged hinge held upside down onto itself, but
// the dragged hinge keeps one way up and does not connect there: that snap is no snap, and
// the cast keeps the place held.
TEST_F(SceneCastTest, ASnappedPlaceThatMakesNoConnectionIsRefused)
{
    const char* const box =
        R"(<Bounding><AABB minX="-0.4" minY="0" minZ="-0.4" maxX="0.4" maxY="0.96" maxZ="0.4"/></Bounding>)";
    RefPointer<Primitive> eitherWayUp =
        MakePrimitive(7420, std::string(box) + R"(<Connectivity><Hinge type="2"/></Connectivity>)");
    RefPointer<Primitive> oneWayUp = MakePrimitive(
        7421, std::string(box) + R"(<Connectivity><Hinge type="3" oriented="1"/></Connectivity>)");
    auto brickOf = [](LibraryScene& world, Primitive* primitive) {
        RefPointer<Brick> brick(world.creator->CreateBrick(primitive->GetDesignID()));
        RefPointer<Part> part(world.creator->CreatePart(primitive));
        part->SetBrick(brick.Get());
        RefPointer<PrimitiveElement> element(world.creator->CreatePrimitiveElement(primitive, 0, Matrix3D()));
        part->SetElement(0, element.Get());
        return brick;
    };
    ASSERT_TRUE(model.Put(brickOf(model, eitherWayUp.Get()).Get()));
    ASSERT_TRUE(dragged.Put(brickOf(dragged, oneWayUp.Get()).Get()));
    model.scene->BeginCast(dragged.scene.Get(), nullptr, false);

    Matrix3D held;
    held.SetRotationX(3.1415927f);
    held.SetTranslation(Vector3(0.1f, 0.05f, 0.1f));
    Scene::ConnectionResult result;
    ASSERT_TRUE(model.scene->CastSphere(held, 1.0f, result, nullptr));
    EXPECT_TRUE(result.connections.IsEmpty());
    EXPECT_TRUE(result.transformation.IsEqual(held, 1e-5f)) << "not moved onto the hinge";
}

TEST_F(SceneCastTest, WithTheKeyElementOnlyNoOtherDraggedElementIsTried)
{
    model.Put(Brick2x4, Matrix3D());
    // Two dragged bricks side by side; the key brick stands far from the model.
    RefPointer<Brick> near = dragged.Put(Brick2x2, Matrix3D());
    RefPointer<Brick> far = dragged.Put(Brick2x2, Moved(Vector3(30, 0, 0)));
    PrimitiveElement* key = dragged.ElementOf(far.Get());
    const Matrix3D hover = Moved(Vector3(0.13f, BrickHeight + 0.12f, 0.27f));
    Scene::ConnectionResult result;
    bool fallback = false;

    model.scene->BeginCast(dragged.scene.Get(), key, false);
    ASSERT_TRUE(model.scene->CastSphere(hover, 1.0f, result, &fallback));
    EXPECT_FALSE(result.connections.IsEmpty());
    model.scene->EndCast();

    model.scene->BeginCast(dragged.scene.Get(), key, true);
    ASSERT_TRUE(model.scene->CastSphere(hover, 1.0f, result, &fallback)) << "the unmoved transformation";
    EXPECT_TRUE(result.connections.IsEmpty());
    EXPECT_EQ(result.transformation.GetTranslation(), hover.GetTranslation());
}

TEST_F(SceneCastTest, AnEmptyCastSceneAnswersFalseEverywhere)
{
    model.Put(Brick2x4, Matrix3D());
    model.scene->BeginCast(dragged.scene.Get(), nullptr, false);
    Scene::ConnectionResult result;
    bool fallback = true;
    EXPECT_FALSE(model.scene->CanConnectToTarget(Matrix3D(), result));
    EXPECT_FALSE(model.scene->TestCastTransformation(Matrix3D(), result));
    EXPECT_FALSE(model.scene->CastSphere(Matrix3D(), 1.0f, result, &fallback));
    EXPECT_FALSE(fallback);
    fallback = true;
    EXPECT_FALSE(model.scene->CastCone(Vector3(0, 10, 0), Down, Matrix3D(), 100.0f, result, &fallback));
    EXPECT_FALSE(fallback);
}

} // namespace
} // namespace VARO::Testing
