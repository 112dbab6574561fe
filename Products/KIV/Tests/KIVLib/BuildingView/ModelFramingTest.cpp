/*
 * Compares ModelFraming with a plain reference that shows a CameraFit every point of the scene.
 * Both start from the same camera, centre, view size and share, so the eye positions they end at
 * can be compared directly. The tests place bricks with PutTurned, fit from several eyes both ways
 * and allow only a small distance between the results. The scattered model also limits how many
 * elements the framing may visit.
 */
#include "KIVLib/BuildingView/ModelFraming.h"

#include "Base/Geometry/BoundingBox.h"
#include "Base/Geometry/Matrix3D.h"
#include "Base/Geometry/Sphere.h"
#include "BrickDatabase/Primitive.h"
#include "Connectivity/PrimitiveElement.h"
#include "Connectivity/Scene.h"
#include "Render/OpenGLRender/Camera.h"
#include "Render/OpenGLRender/CameraFit.h"
#include "SceneControlTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace VARO {
namespace {

using namespace Testing;

// The reference and the tested framing must use the same margin, or their eyes would differ for
// that reason alone.
constexpr float kModelFramingMargin = 0.025f;
constexpr float kShare = 0.8f;
constexpr float kModelFramingViewWidth = 1024.0f;
constexpr float kModelFramingViewHeight = 768.0f;

class ModelFramingTest : public SceneControlFixture<>
{
protected:
    ModelFramingTest() : SceneControlFixture("modelframing") {}

    void SetUp() override { ASSERT_NO_FATAL_FAILURE(CreateScene()); }

    // A brick turned by angle about axis and moved to at; bricks far apart need no test.
    void PutTurned(u32 design, const Vector3& axis, float angle, const Vector3& at)
    {
        Matrix3D placement;
        placement.SetRotation(axis, angle);
        placement.GetTranslation() = at;
        PutBrick(design, placement, SmallLibrary::kRed, false);
    }

    static RefPointer<Camera> LookingFrom(const Vector3& eye, const Vector3& target)
    {
        // Each fit gets a fresh camera, since ApplyTo moves the one it is given.
        RefPointer<Camera> camera = Make<Camera>(0.1f, 5000.0f, 35.0f, 4000.0f, Camera::kFreeOrbit);
        camera->SetView(eye, target, Vector3(0.0f, 1.0f, 0.0f));
        // Projection and view are both brought up to date before the camera goes to a CameraFit.
        camera->UpdateProjection(kModelFramingViewWidth, kModelFramingViewHeight);
        camera->UpdateView();
        return camera;
    }

    Vector3 ModelCentre()
    {
        BoundingBox box;
        scene->GetBoundingBox(box, true);
        return Sphere(box).center;
    }

    // The eye a fit shown every volume corner and every drawn corner puts the camera at.
    Vector3 EyeFittedToEveryPoint(const Vector3& eye, const Vector3& target)
    {
        RefPointer<Camera> camera = LookingFrom(eye, target);
        CameraFit fit(*camera, ModelCentre(), kModelFramingViewWidth, kModelFramingViewHeight, kShare);
        scene->VisitPlacedElements([&](const PrimitiveElement& element, const Matrix3D& world) {
            Scene::VisitElementVolumePoints(element, world, kModelFramingMargin,
                                            [&](const Sphere& sphere) { fit.Add(sphere); });
            const Primitive* primitive = element.GetPrimitive();
            // An element of a primitive with several bones stands for one bone, so its corners
            // come from that bone's box and not from the box of the whole primitive.
            const BoundingBox& box = primitive->GetBoneCount() > 1
                                         ? primitive->GetBone(element.GetBone()).boundingBox
                                         : primitive->GetBoundingBox();
            // The bits of corner choose max or min per axis, so 6 is min.x, max.y, max.z. A sphere
            // of radius 0 makes the fit treat the corner as a bare point.
            for (int corner = 0; corner < 8; ++corner)
                fit.Add(
                    Sphere(Vector3((corner & 1) ? box.max.x : box.min.x, (corner & 2) ? box.max.y : box.min.y,
                                   (corner & 4) ? box.max.z : box.min.z) *
                               world,
                           0.0f));
        });
        fit.ApplyTo(*camera);
        return camera->GetPosition();
    }

    Vector3 EyeFittedByFraming(const Vector3& eye, const Vector3& target, ModelFraming& framing)
    {
        RefPointer<Camera> camera = LookingFrom(eye, target);
        CameraFit fit(*camera, ModelCentre(), kModelFramingViewWidth, kModelFramingViewHeight, kShare);
        // A fatal assertion cannot be used in a function that returns a value, so a failed fit is
        // reported and the helper carries on.
        EXPECT_TRUE(framing.Fit(*scene, fit));
        fit.ApplyTo(*camera);
        return camera->GetPosition();
    }

    u32 ElementCount() const { return scene->GetPrimitiveElements().GetSize(); }
};

// Bricks, tiles and a flexible part scattered and turned about every axis, framed from every
// side: the camera ends where a fit shown every point puts it, while far fewer elements than
// the model has are visited point by point.
TEST_F(ModelFramingTest, FramesAsEveryPointWouldVisitingOnlyTheOutermostElements)
{
    const u32 designs[] = {3001, 3068, 63141};
    for (int i = 0; i < 60; ++i)
    {
        const float angle = 0.37f * static_cast<float>(i);
        // The remainder picks the axis here and the design below, so each design keeps to one axis
        // while its angle grows. The third axis already has unit length, as 0.36 + 0.64 is 1.
        const Vector3 axis = i % 3 == 0   ? Vector3(1.0f, 0.0f, 0.0f)
                             : i % 3 == 1 ? Vector3(0.0f, 1.0f, 0.0f)
                                          : Vector3(0.6f, 0.0f, 0.8f);
        // The remainders scatter the bricks in a repeatable way: for i = 10 they give 13, 1 and
        // -8, which the factor of 3 below spreads to 39, 3 and -24.
        const Vector3 at(std::fmod(static_cast<float>(i) * 7.3f, 40.0f) - 20.0f,
                         std::fmod(static_cast<float>(i) * 3.1f, 15.0f),
                         std::fmod(static_cast<float>(i) * 11.7f, 50.0f) - 25.0f);
        PutTurned(designs[i % 3], axis, angle, at * 3.0f);
    }
    // The third eye is almost straight above the target; its z of 1 keeps the line of sight from
    // running parallel to the camera's up vector.
    const Vector3 eyes[] = {Vector3(200.0f, 150.0f, 300.0f), Vector3(-300.0f, 20.0f, 5.0f),
                            Vector3(0.0f, 400.0f, 1.0f), Vector3(10.0f, -200.0f, -250.0f)};
    // One framing serves all the eyes, so anything it keeps from one fit must still hold for the
    // next.
    ModelFraming framing(kModelFramingMargin);
    for (const Vector3& eye : eyes)
    {
        SCOPED_TRACE(testing::Message() << "from " << eye.x << "," << eye.y << "," << eye.z);
        const Vector3 expected = EyeFittedToEveryPoint(eye, Vector3());
        const Vector3 framed = EyeFittedByFraming(eye, Vector3(), framing);
        // The tolerance grows with the distance of the eye: at 400 units from the origin it is
        // about 0.04.
        EXPECT_LT(Distance(framed, expected), 1.0e-4f * (1.0f + expected.GetLength()));
        // The division drops the remainder, so with 100 elements at most 32 may be visited.
        EXPECT_LT(framing.GetVisitedElementCount(), ElementCount() / 3);
    }
}

// A tile standing a little out of a long brick's side: the brick's reach is larger and is
// shown first, yet the tile's corner beyond it is what the framing must see.
TEST_F(ModelFramingTest, ASmallElementJustPastALargerOneIsStillSeen)
{
    const BoundingBox brick = database->GetPrimitive(3001)->GetBoundingBox();
    const BoundingBox tile = database->GetPrimitive(3068)->GetBoundingBox();
    PutTurned(3001, Vector3(0.0f, 1.0f, 0.0f), 0.0f, Vector3());
    const Vector3 brickCentre = (brick.min + brick.max) * 0.5f;
    const Vector3 tileCentre = (tile.min + tile.max) * 0.5f;
    // The tile is centred on the brick in x and y, and its far side ends 0.05 beyond the brick's
    // in z. The angle is zero, so the boxes of the primitives can be used as they are.
    PutTurned(3068, Vector3(0.0f, 1.0f, 0.0f), 0.0f,
              Vector3(brickCentre.x - tileCentre.x, brickCentre.y - tileCentre.y,
                      brick.max.z + 0.05f - tile.max.z));
    // The eyes look from above, from the side where the tile stands out, from the end and from
    // below, so the tile's edge matters differently in each view.
    const Vector3 eyes[] = {Vector3(0.0f, 30.0f, 0.5f), Vector3(0.5f, 2.0f, 30.0f),
                            Vector3(30.0f, 1.0f, 0.0f), Vector3(-3.0f, -25.0f, -4.0f)};
    ModelFraming framing(kModelFramingMargin);
    for (const Vector3& eye : eyes)
    {
        SCOPED_TRACE(testing::Message() << "from " << eye.x << "," << eye.y << "," << eye.z);
        const Vector3 expected = EyeFittedToEveryPoint(eye, brickCentre);
        EXPECT_LT(Distance(EyeFittedByFraming(eye, brickCentre, framing), expected),
                  1.0e-4f * (1.0f + expected.GetLength()));
    }
}

TEST_F(ModelFramingTest, AnEmptySceneHasNothingToFrame)
{
    ModelFraming framing(kModelFramingMargin);
    RefPointer<Camera> camera = LookingFrom(Vector3(10.0f, 10.0f, 10.0f), Vector3());
    CameraFit fit(*camera, Vector3(), kModelFramingViewWidth, kModelFramingViewHeight, kShare);
    // With no elements there is nothing to show the fit, and the return value is how a caller
    // learns of it.
    EXPECT_FALSE(framing.Fit(*scene, fit));
}

} // namespace
} // namespace VARO
