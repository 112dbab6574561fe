/*
 * Checks what the building view finds under a point or inside a rectangle of the screen. A test
 * places bricks at known spots, aims the camera with Look and compares the picked element with the
 * expected one. Picking by triangle works on the meshes, so those tests call RebuildSceneMeshes
 * after placing bricks, whereas the frustum and feature tests do without. The viewport size of the
 * fixture enters the projection, so screen points and rays agree.
 */
#include "KIVLib/BuildingView/BrickConnectSceneControl.h"

#include "Base/Geometry/Frustum.h"
#include "Base/Geometry/Rect.h"
#include "Render/OpenGLRender/Camera.h"
#include "SceneControlTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace VARO {
namespace {

using namespace Testing;
using View = BrickConnectSceneControl;

class ScenePickingTest : public SceneControlFixture<>
{
protected:
    ScenePickingTest() : SceneControlFixture("scenepicking") {}

    void SetUp() override { ASSERT_NO_FATAL_FAILURE(CreateInitializedView()); }

    // overlapping: put in without the placement test, which refuses bricks inside each other.
    RefPointer<Brick> Put(u32 designID, const Vector3& at, bool overlapping = false)
    {
        return PutBrick(designID, Translation(at), SmallLibrary::kRed, !overlapping);
    }

    // Sets the view and then the projection for the fixture's viewport. The up vector must not run
    // along the line of sight, which is why the tests that look straight down or up pass minus z.
    void Look(const Vector3& eye, const Vector3& target, const Vector3& up)
    {
        view->GetCamera()->SetView(eye, target, up);
        view->GetCamera()->UpdateProjection(kWidth, kHeight);
    }

    // Picks with no restriction: both part lists are empty and no surface index is asked for.
    PrimitiveElement* PickAt(const Vector2& point, Vector3* hit = nullptr, bool inElementSpace = false)
    {
        return view->PickElement(point, hit, inElementSpace, nullptr, false, none, none);
    }

    // An empty list as the first part list puts no limit on the pick.
    const BasicArray<RefPointer<Part>> none;
};

TEST_F(ScenePickingTest, TheCentreRayRunsAlongTheCameraAxis)
{
    // Eye and target differ in z alone, so the ray through the centre must be (0, 0, -1).
    Look(Vector3(3.0f, 4.0f, 20.0f), Vector3(3.0f, 4.0f, 0.0f), Vector3(0.0f, 1.0f, 0.0f));
    Vector3 origin;
    Vector3 direction;
    float length = 0.0f;
    view->GetPickRay(kCentre, origin, direction, length);
    EXPECT_NEAR(direction.x, 0.0f, 1e-5f);
    EXPECT_NEAR(direction.y, 0.0f, 1e-5f);
    EXPECT_NEAR(direction.z, -1.0f, 1e-5f);
    const float nearDistance = view->GetCamera()->GetNear();
    EXPECT_NEAR(origin.x, 3.0f, 1e-4f);
    EXPECT_NEAR(origin.y, 4.0f, 1e-4f);
    EXPECT_NEAR(origin.z, 20.0f - nearDistance, 1e-4f) << "the ray starts on the near plane";
    // The ray ends on the far plane, and since it starts on the near plane its length is the
    // difference of the two distances.
    EXPECT_FLOAT_EQ(length, view->GetCamera()->GetFar() - nearDistance);

    // The top-left pixel looks up and to the left, at the camera's own angle of view.
    view->GetPickRay(Vector2(0.0f, 0.0f), origin, direction, length);
    EXPECT_LT(direction.x, 0.0f);
    EXPECT_GT(direction.y, 0.0f);
    // At the edge of the screen the sideways part of the ray, divided by its depth, is the tangent
    // of half the angle of view, and the projection matrix holds the inverse of that tangent in
    // m[0] for x and in m[5] for y.
    EXPECT_NEAR(std::fabs(direction.x / direction.z), 1.0f / view->GetCamera()->GetProjectionMatrix().m[0], 1e-5f);
    EXPECT_NEAR(std::fabs(direction.y / direction.z), 1.0f / view->GetCamera()->GetProjectionMatrix().m[5], 1e-5f);
    EXPECT_NEAR(direction.GetLength(), 1.0f, 1e-5f);
}

// Two stacked bricks are seen from above and from below, so the expected brick changes with the
// side and a fixed order of testing cannot pass both cases.
TEST_F(ScenePickingTest, TheFrontTriangleWinsFromEitherSide)
{
    RefPointer<Brick> lower = Put(3001, Vector3(0.0f, 0.0f, 0.0f));
    RefPointer<Brick> upper = Put(3001, Vector3(0.0f, 0.96f, 0.0f));
    view->RebuildSceneMeshes();
    struct Case
    {
        float eyeY;
        Brick* expected;
    };
    for (const Case& test : {Case{30.0f, upper.Get()}, Case{-30.0f, lower.Get()}})
    {
        SCOPED_TRACE(test.eyeY);
        Look(Vector3(0.0f, test.eyeY, 0.0f), Vector3(0.0f, 0.48f, 0.0f), Vector3(0.0f, 0.0f, -1.0f));
        Vector3 hit;
        EXPECT_EQ(PickAt(kCentre, &hit), ElementOf(test.expected));
        // The hit lies on the outside of the front brick.
        if (test.eyeY > 0.0f)
        {
            // The upper brick starts at 0.96 and is 0.96 high, so its top lies at 1.92.
            EXPECT_GT(hit.y, 1.9f);
        }
        else
        {
            // Up into the hollow underside, onto the inside of the lower brick's top.
            EXPECT_GT(hit.y, 0.5f);
            // The inside of the top lies below the lower brick's outer top at 0.96.
            EXPECT_LT(hit.y, 0.96f);
        }
    }

    // The hit point in the element's space, placed again, is the world hit.
    Look(Vector3(0.0f, 30.0f, 0.0f), Vector3(0.0f, 0.48f, 0.0f), Vector3(0.0f, 0.0f, -1.0f));
    Vector3 world;
    Vector3 local;
    ASSERT_EQ(PickAt(Vector2(90.0f, 45.0f), &world), ElementOf(upper.Get()));
    ASSERT_EQ(PickAt(Vector2(90.0f, 45.0f), &local, true), ElementOf(upper.Get()));
    Matrix3D placement;
    ElementOf(upper.Get())->GetTransformation(placement);
    // The upper brick is placed 0.96 up, so the local hit differs from the world hit by that much
    // until the placement is applied.
    EXPECT_LT(Distance(local * placement, world), 1e-4f);

    // Nothing under the point: null, and the hit point is left alone.
    Vector3 untouched(7.0f, 7.0f, 7.0f);
    EXPECT_EQ(PickAt(Vector2(1.0f, 1.0f), &untouched), nullptr);
    EXPECT_EQ(untouched, Vector3(7.0f, 7.0f, 7.0f));
}

TEST_F(ScenePickingTest, TheNearerTriangleWinsThoughItsSphereComesLater)
{
    // A tile inside the end of a 2x4 brick, 0.04 behind the brick's end face: the tile's
    // small sphere reaches nearer to the eye than the brick's, so it is tested first.
    RefPointer<Brick> brick = Put(3001, Vector3(0.0f, 0.0f, 0.0f));
    // The tile reaches 0.8 from its middle, so its face lies at 0.76 + 0.8 = 1.56, against 1.6 for
    // the end of the brick. The two overlap, hence the placement test is off.
    RefPointer<Brick> tile = Put(3068, Vector3(0.0f, 0.32f, 0.76f), true);
    view->RebuildSceneMeshes();
    const Vector3 eye(0.0f, 0.48f, 40.0f);
    Look(eye, Vector3(0.0f, 0.48f, 0.0f), Vector3(0.0f, 1.0f, 0.0f));
    Scene::ElementsByDistance candidates;
    Vector3 origin;
    Vector3 direction;
    float length = 0.0f;
    view->GetPickRay(kCentre, origin, direction, length);
    scene->PickRay(origin, direction, &candidates);
    ASSERT_EQ(candidates.size(), 2u);
    const auto bound = [&](PrimitiveElement* element) {
        for (const Scene::PrimitiveElementWithDistance& candidate : candidates)
            if (candidate.element == element)
                return std::sqrt(candidate.distance) - candidate.sphere.radius;
        return 0.0f;
    };
    // Guards the set-up: if the tile's sphere were not the nearer one, the pick below would
    // succeed without showing anything about the order.
    ASSERT_LT(bound(ElementOf(tile.Get())), bound(ElementOf(brick.Get()))) << "the set-up no longer tests the tile first";

    // Goes in as the greatest distance to look and comes back as the distance of the hit.
    float distance = length;
    EXPECT_EQ(view->PickElementOnRay(origin, direction, distance, nullptr, false, none, none), ElementOf(brick.Get()));
    // The eye is at z = 40 and the face at 1.6, which makes 38.4, less the near distance because
    // the ray starts on the near plane.
    EXPECT_NEAR(distance, eye.z - 1.6f - view->GetCamera()->GetNear(), 1e-3f) << "the brick's end face";
}

TEST_F(ScenePickingTest, HiddenBricksAreSkipped)
{
    RefPointer<Brick> lower = Put(3001, Vector3(0.0f, 0.0f, 0.0f));
    RefPointer<Brick> upper = Put(3001, Vector3(0.0f, 0.96f, 0.0f));
    view->RebuildSceneMeshes();
    Look(Vector3(0.0f, 30.0f, 0.0f), Vector3(0.0f, 0.48f, 0.0f), Vector3(0.0f, 0.0f, -1.0f));
    ASSERT_EQ(PickAt(kCentre), ElementOf(upper.Get()));
    // The meshes are not rebuilt after hiding, so the pick itself has to pass over the hidden
    // brick and go on to the one behind it.
    ElementOf(upper.Get())->SetHidden(true, false, scene.Get());
    EXPECT_EQ(PickAt(kCentre), ElementOf(lower.Get()));
    ElementOf(lower.Get())->SetHidden(true, false, scene.Get());
    EXPECT_EQ(PickAt(kCentre), nullptr);
}

TEST_F(ScenePickingTest, PickablePartsAndTheIsolateModeDecideWhatCanBePicked)
{
    RefPointer<Brick> lower = Put(3001, Vector3(0.0f, 0.0f, 0.0f));
    RefPointer<Brick> upper = Put(3001, Vector3(0.0f, 0.96f, 0.0f));
    view->RebuildSceneMeshes();
    Look(Vector3(0.0f, 30.0f, 0.0f), Vector3(0.0f, 0.48f, 0.0f), Vector3(0.0f, 0.0f, -1.0f));
    // The upper brick is the nearer one, so whenever the lower one is picked, a restriction must
    // have been at work.
    const BasicArray<RefPointer<Part>> lowerOnly{lower->GetParts()[0]};
    const BasicArray<RefPointer<Part>> upperOnly{upper->GetParts()[0]};

    int surface = -1;
    EXPECT_EQ(view->PickElement(kCentre, nullptr, false, &surface, true, lowerOnly, none), ElementOf(lower.Get()))
        << "bricks of other parts are not seen, though nearer";
    EXPECT_EQ(surface, 0) << "the material group hit; an empty redirect table leaves it as it is";

    view->SetSelection(lowerOnly);
    view->ToggleIsolateSelection(false);
    ASSERT_TRUE(view->IsIsolateMode());
    EXPECT_EQ(PickAt(kCentre), ElementOf(lower.Get())) << "only isolated parts can be picked";
    EXPECT_EQ(view->PickElement(kCentre, nullptr, false, nullptr, false, none, upperOnly), ElementOf(lower.Get()))
        << "parts offered from outside obey the isolate mode too";
    EXPECT_EQ(view->PickElement(kCentre, nullptr, false, nullptr, false, view->GetIsolateParts(), upperOnly),
              ElementOf(upper.Get()))
        << "unless the caller restricts the pick to the isolated parts itself";
    view->ToggleIsolateSelection(true);
    // With the isolate mode left, the nearer brick wins again.
    EXPECT_EQ(PickAt(kCentre), ElementOf(upper.Get()));
}

TEST_F(ScenePickingTest, OnlyBricksWhollyInsideTheRectangleArePicked)
{
    RefPointer<Brick> brick = Put(3001, Vector3(0.0f, 0.0f, 0.0f));
    // Straight down on the brick, whose middle falls on the centre of the screen, so that a
    // rectangle ending at the centre cuts the brick in half.
    Look(Vector3(0.0f, 40.0f, 0.0f), Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, -1.0f));
    struct Case
    {
        Rect rect;
        bool picked;
    };
    const Case cases[] = {
        {Rect(0.0f, 0.0f, kWidth, kHeight), true},
        {Rect(kCentre.x - 30.0f, kCentre.y - 30.0f, kCentre.x + 30.0f, kCentre.y + 30.0f), true},
        {Rect(0.0f, 0.0f, kCentre.x, kHeight), false},       // the left half holds half the brick
        {Rect(kCentre.x, 0.0f, kWidth, kHeight), false},      // and so does the right half
        {Rect(0.0f, 0.0f, 20.0f, 20.0f), false},              // a corner far from it
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(testing::Message() << test.rect.min.x << "," << test.rect.min.y << " - " << test.rect.max.x
                                        << "," << test.rect.max.y);
        Frustum frustum;
        view->GetPickFrustum(test.rect, frustum);
        Scene::ElementsByDistance found;
        view->PickFrustum(frustum, found);
        // Touching the rectangle is not enough: the halves on either side of the centre both give
        // an empty result.
        ASSERT_EQ(found.size(), test.picked ? 1u : 0u);
        if (test.picked)
        {
            EXPECT_EQ(found.begin()->element, ElementOf(brick.Get()));
        }
    }
}

// Studs at the same place are returned together, while a nearer stud displaces those behind it.
TEST_F(ScenePickingTest, CoincidentStudsAreBothReturned)
{
    RefPointer<Brick> first = Put(3001, Vector3(0.0f, 0.0f, 0.0f));
    RefPointer<Brick> second = Put(3001, Vector3(0.0f, 0.0f, 0.0f), true);
    // Straight down onto one stud of the two bricks.
    const Vector3 stud(0.4f, 0.0f, 0.4f);
    Look(stud + Vector3(0.0f, 30.0f, 0.0f), stud, Vector3(0.0f, 0.0f, -1.0f));
    BasicArray<Scene::Feature> features;
    ASSERT_TRUE(view->PickSamePlaceFeatures(kCentre, features));
    ASSERT_EQ(features.GetSize(), 2u);
    EXPECT_EQ(features[0].element, ElementOf(first.Get()));
    EXPECT_EQ(features[1].element, ElementOf(second.Get()));
    // The bricks have the same design and placement, so the stud has the same index in both
    // elements.
    EXPECT_EQ(features[0].index, features[1].index);

    // With the second brick higher up its stud is nearer and replaces the first one's.
    RefPointer<Brick> third = Put(3001, Vector3(0.0f, 0.96f, 0.0f), true);
    ASSERT_TRUE(view->PickSamePlaceFeatures(kCentre, features));
    // The list was passed in with two entries and comes back with one, so a pick replaces the
    // earlier content instead of adding to it.
    ASSERT_EQ(features.GetSize(), 1u);
    EXPECT_EQ(features[0].element, ElementOf(third.Get()));
}

// A view can be asked to pick before it has a camera; the answers must then be null and false,
// even though a brick is in the scene.
TEST_F(ScenePickingTest, AViewWithoutCameraPicksNothing)
{
    Put(3001, Vector3(0.0f, 0.0f, 0.0f));
    // Built directly instead of through CreateInitializedView, so it gets a size and a scene but
    // no camera.
    RefPointer<View> fresh = new View(controls.Get(), manager.Get(), undo.Get(), nullptr);
    fresh->SetSize(Vector2(kWidth, kHeight));
    fresh->SetScene(scene.Get());
    BasicArray<Scene::Feature> features;
    EXPECT_EQ(fresh->PickElement(kCentre, nullptr, false, nullptr, false, {}, {}), nullptr);
    EXPECT_FALSE(fresh->PickSamePlaceFeatures(kCentre, features));
}

} // namespace
} // namespace VARO
