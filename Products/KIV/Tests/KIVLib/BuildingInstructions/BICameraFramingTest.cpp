/*
 * Tests where a camera is placed for a given direction, model and view size, and which volumes can
 * hide a brick from it. FitCamera moves eye and target until the model just fills the frustum, and
 * CreateCamera pulls the eye back from that fit while keeping a minimum distance. The helpers
 * rebuild the frustum from the two fields of view and check spheres or points against it. For
 * occlusion, Measure turns projected corners into an extent, and CanCover compares two extents
 * with the size of a pixel in mind.
 */
#include "KIVLib/BuildingInstructions/BICameraChangeFinder.h"
#include "KIVLib/BuildingInstructions/BICameraOcclusionMeshes.h"

#include "BICameraTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace VARO {
namespace {

using Testing::BoxVolume;
using Testing::PrimitiveWith;
using Testing::SphereVolume;
using FramedModel = Testing::CameraTestModel;

constexpr float kViewWidth = 640.0f;
constexpr float kViewHeight = 480.0f;
// Slack that the fit leaves round each volume. The expected spheres and corners are grown by it,
// or the tightness check would compare with the wrong outline.
constexpr float kMargin = 0.025f;

// The inward normals of the frustum's four sides in camera space.
std::vector<Vector3> CameraSpaceSides()
{
    // The camera looks down -z. The first normal gives 0 for a point on the left side, such as (-d
    // tan halfX, 0, -d), and grows to the right, so a positive dot product means inside. The
    // vertical angle belongs to a 640 x 480 view, and Clearance holds for that size alone.
    const float halfX = BICameraChangeFinder::GetHorizontalFieldOfView() * 0.5f;
    const float halfY = BICameraChangeFinder::GetVerticalFieldOfView(kViewWidth, kViewHeight) * 0.5f;
    return {Vector3(std::cos(halfX), 0, -std::sin(halfX)), Vector3(-std::cos(halfX), 0, -std::sin(halfX)),
            Vector3(0, -std::cos(halfY), -std::sin(halfY)), Vector3(0, std::cos(halfY), -std::sin(halfY))};
}

// How far the sphere stays inside the frustum seen from eye towards target: negative when
// it sticks out.
float Clearance(const Vector3& eye, const Vector3& target, const Vector3& centre, float radius)
{
    Matrix3D view;
    view.SetLookAt(eye, target, Vector3(0, 1, 0));
    const Vector3 inCamera = centre * view;
    float least = 1e30f;
    // The normals have length one, so the dot product is the distance from the side to the centre.
    // A centre 5 inside a side with radius 6 gives -1: it sticks out by 1.
    for (const Vector3& side : CameraSpaceSides())
        least = std::min(least, side.Dot(inCamera) - radius);
    return least;
}

void ExpectParallel(const Vector3& a, const Vector3& b, const char* what)
{
    Vector3 ua = a;
    Vector3 ub = b;
    ua.Normalize();
    ub.Normalize();
    // The sign counts, as opposite vectors give -1 and fail. The tolerance on the cosine allows
    // about 0.8 degrees.
    EXPECT_NEAR(ua.Dot(ub), 1.0f, 1e-4f) << what;
}

TEST(BICameraFramingTest, ATinyModelIsSeenFromTheMinimumDistanceWithItsTargetOnTheViewAxis)
{
    FramedModel model({{1, PrimitiveWith(BoxVolume(Vector3(0.4f, 0.4f, 0.4f)), 0.4f)}});
    const Vector3 direction(1, 1, -1);
    const RefPointer<StorageScene2::Camera> camera = BICameraChangeFinder::CreateCamera(
        direction, model.set, kViewWidth, kViewHeight, BICameraChangeFinder::MinimumCameraDistance);
    ASSERT_TRUE(camera);
    EXPECT_NEAR(camera->distance, 50.0f, 1e-3f);
    const Vector3 eye = camera->transformation.GetTranslation();
    // The transformation leads from camera to world space, so the eye is its translation and the
    // target lies at the camera's distance along -z.
    const Vector3 target = Vector3(0, 0, -camera->distance) * camera->transformation;
    EXPECT_NEAR((eye - target).GetLength(), camera->distance, 1e-3f);
    ExpectParallel(eye - target, direction, "looks along the negated direction");
    // The target is the point of the view axis nearest the model's centre.
    EXPECT_NEAR((model.GetCentre() - target).Dot(direction) / direction.GetLength(), 0.0f, 1e-3f);
}

TEST(BICameraFramingTest, LargerModelsAreFramedTightlyAndPulledBack)
{
    struct Case
    {
        const char* name;
        std::map<u32, std::string> primitives;
        Vector3 direction;
        // Every volume as a sphere that must stay inside the fitted frustum.
        std::vector<std::pair<Vector3, float>> spheres;
    };
    const std::vector<Case> cases = {
        {"a box off the origin", {{1, PrimitiveWith(BoxVolume(Vector3(12.0f, 12.0f, 12.0f)), 12.0f)}}, Vector3(1, 1, 1), {}},
        {"a sphere", {{1, PrimitiveWith(SphereVolume(20.0f), 20.0f)}}, Vector3(-1, -1, 1),
         {{Vector3(10, 0, 0), 20.0f + kMargin}}},
        {"two spheres apart", {{1, PrimitiveWith(SphereVolume(15.0f), 15.0f)}, {2, PrimitiveWith(SphereVolume(15.0f), 15.0f)}},
         Vector3(1, 1, -1), {{Vector3(10, 0, 0), 15.0f + kMargin}, {Vector3(20, 0, 0), 15.0f + kMargin}}},
    };
    for (const Case& entry : cases)
    {
        FramedModel model(entry.primitives);
        Vector3 eye = entry.direction;
        Vector3 target;
        Matrix3D view;
        view.SetLookAt(eye, target, Vector3(0, 1, 0));
        // The fit writes the new eye and target into its arguments, and the checks below work from
        // these.
        BICameraChangeFinder::FitCamera(view, eye, target, kViewWidth, kViewHeight, model.set);
        const float fitted = (eye - target).GetLength();
        ExpectParallel(eye - target, entry.direction, entry.name);

        std::vector<std::pair<Vector3, float>> spheres = entry.spheres;
        // The box lists no spheres, so its corners serve as spheres of radius 0. The bits of
        // corner choose the signs, and the scale moves each half side from 12 to 12.025 to include
        // the margin.
        if (spheres.empty())
            for (int corner = 0; corner < 8; ++corner)
                spheres.push_back({Vector3(10, 0, 0) + Vector3(corner & 1 ? 12.0f : -12.0f, corner & 2 ? 12.0f : -12.0f,
                                                               corner & 4 ? 12.0f : -12.0f) *
                                                           ((12.0f + kMargin) / 12.0f),
                                   0.0f});
        float least = 1e30f;
        for (const auto& [centre, radius] : spheres)
        {
            const float clearance = Clearance(eye, target, centre, radius);
            EXPECT_GT(clearance, -2e-3f) << entry.name << ": a volume sticks out of the frame";
            least = std::min(least, clearance);
        }
        // The two checks bracket the fit: no volume may pass a side by more than 0.002, and at
        // least one must come within 0.002 of a side. Without the second, a camera much too far
        // away would pass.
        EXPECT_LT(least, 2e-3f) << entry.name << ": the frame is not tight";

        const RefPointer<StorageScene2::Camera> camera = BICameraChangeFinder::CreateCamera(
            entry.direction, model.set, kViewWidth, kViewHeight, BICameraChangeFinder::MinimumCameraDistance);
        // Above 50 the minimum plays no part, so the next check sees the plain pull-back: a fit at
        // 60 would give 79.8.
        EXPECT_GT(camera->distance, 50.0f) << entry.name;
        EXPECT_NEAR(camera->distance, fitted * 1.33f, fitted * 1e-4f) << entry.name;
        const Vector3 cameraEye = camera->transformation.GetTranslation();
        const Vector3 cameraTarget = Vector3(0, 0, -camera->distance) * camera->transformation;
        EXPECT_LT((cameraTarget - target).GetLength(), 1e-2f) << entry.name << ": the target stays";
        ExpectParallel(cameraEye - cameraTarget, entry.direction, entry.name);
    }
}

TEST(BICameraFramingTest, AViewWithoutASizeIsFramedAsASquareOne)
{
    FramedModel model({{1, PrimitiveWith(BoxVolume(Vector3(30.0f, 30.0f, 30.0f)), 30.0f)}});
    const RefPointer<StorageScene2::Camera> square = BICameraChangeFinder::CreateCamera(
        Vector3(1, 1, 1), model.set, 100.0f, 100.0f, BICameraChangeFinder::MinimumCameraDistance);
    // A side of zero or less gives no usable aspect ratio, so each of these sizes must yield the
    // same camera as the 100 x 100 view.
    for (const auto& [width, height] : std::vector<std::pair<float, float>>{{0, 0}, {640, 0}, {0, 480}, {-1, 5}})
    {
        const RefPointer<StorageScene2::Camera> camera = BICameraChangeFinder::CreateCamera(
            Vector3(1, 1, 1), model.set, width, height, BICameraChangeFinder::MinimumCameraDistance);
        EXPECT_NEAR(camera->distance, square->distance, 1e-3f) << width << " x " << height;
        EXPECT_TRUE(camera->transformation == square->transformation) << width << " x " << height;
    }
}

// Whether every point lies inside the view of this size seen through the camera.
bool AllInView(const StorageScene2::Camera& camera, const std::vector<Vector3>& points, float width, float height)
{
    Matrix3D view;
    view.Invert(camera.transformation);
    const float tanX = std::tan(BICameraChangeFinder::GetHorizontalFieldOfView() * 0.5f);
    const float tanY = std::tan(BICameraChangeFinder::GetVerticalFieldOfView(width, height) * 0.5f);
    for (const Vector3& point : points)
    {
        const Vector3 seen = point * view;
        // The visible half width grows with depth: at z = -100 and a tangent of 0.5, x may run
        // from -50 to 50. A point at the eye itself would pass both limits, so z is tested
        // separately.
        if (seen.z >= 0.0f || std::fabs(seen.x) > -seen.z * tanX || std::fabs(seen.y) > -seen.z * tanY)
            return false;
    }
    return true;
}

// A tall tower shown in a view wider than the one its camera was framed for loses its top
// and foot: the lens keeps its horizontal angle, so the wider view sees less height.
TEST(BICameraFramingTest, ATallModelFitsTheViewItWasFramedForButNotAWiderOne)
{
    const Vector3 half(4.0f, 40.0f, 4.0f);
    FramedModel tower({{1, PrimitiveWith(BoxVolume(half), 40.0f)}});
    std::vector<Vector3> corners;
    for (int corner = 0; corner < 8; ++corner)
        corners.push_back(Vector3(10, 0, 0) + Vector3(corner & 1 ? half.x : -half.x, corner & 2 ? half.y : -half.y,
                                                       corner & 4 ? half.z : -half.z));
    const float height = 600.0f;
    for (const Vector3& direction : {Vector3(1, 0.5f, 1), Vector3(-1, 1, 0.3f), Vector3(0.2f, -0.4f, -1)})
    {
        const RefPointer<StorageScene2::Camera> forGuide = BICameraChangeFinder::CreateCamera(
            direction, tower.set, 1000.0f, height, BICameraChangeFinder::MinimumCameraDistance);
        // Going from 700 to 1000 wide at the same height shrinks the visible height by a factor of
        // about 1.43, more than the pull-back of 1.33 can make up for.
        const RefPointer<StorageScene2::Camera> forNarrower = BICameraChangeFinder::CreateCamera(
            direction, tower.set, 700.0f, height, BICameraChangeFinder::MinimumCameraDistance);
        EXPECT_TRUE(AllInView(*forGuide, corners, 1000.0f, height)) << direction.x << " " << direction.y;
        EXPECT_FALSE(AllInView(*forNarrower, corners, 1000.0f, height)) << direction.x << " " << direction.y;
    }
}

// The eight corners of a box of half side `half` round `centre`.
BasicArray<Vector3> CubeCorners(const Vector3& centre, float half)
{
    BasicArray<Vector3> corners;
    for (u32 corner = 0; corner < 8; ++corner)
        corners.Append(centre + Vector3((corner & 1) ? half : -half, (corner & 2) ? half : -half,
                                        (corner & 4) ? half : -half));
    return corners;
}

// A camera at the origin looking down -z, 90 degrees wide and high.
Matrix3D LookingDownMinusZ()
{
    Matrix3D projection;
    // Half of each angle has a tangent of 1, so a point lands at x / depth and y / depth, and the
    // image runs from -1 to 1.
    projection.SetPerspective(1.5707964f, 1.5707964f, 0.9f, 2500.0f);
    return projection;
}

TEST(BICameraOcclusionMeshesTest, OnlyWhatCanHideASampleOfTheBrickIsKept)
{
    struct Case
    {
        const char* name;
        Vector3 occluderCentre;
        float occluderHalf;
        // True also where cover is merely possible: a box that reaches behind the eye is kept even
        // when it stands far to the side.
        bool canCover;
    };
    // The brick: a cube of half side 1 at depth 20; a pixel is 2/128 wide. Its right edge
    // lies at 67.37 pixels, short of the centre of pixel column 67 (67.5): a sample the
    // renderer's rounding may still give it.
    const std::vector<Case> cases = {
        {"in front, straight ahead", Vector3(0, 0, -10), 1.0f, true},
        {"behind, straight ahead", Vector3(0, 0, -40), 1.0f, false},
        {"in front, off to the side", Vector3(8, 0, -10), 1.0f, false},
        {"in front, over its edge", Vector3(1.5f, 0, -10), 0.95f, true},
        {"in front, just clear of its edge", Vector3(2.0f, 0, -10), 0.5f, false},
        // From 68.51 pixels: the next column's centre is the first it can reach.
        {"in front, a pixel clear of its edge", Vector3(1.24f, 0, -10), 0.5f, false},
        // From 67.50 pixels: both may reach the centre of column 67.
        {"in front, clear of its edge on a sample both may reach", Vector3(1.074f, 0, -10), 0.5f, true},
        {"touching it from behind", Vector3(0, 0, -22), 1.0f, true},
        {"reaching behind the eye, off to the side", Vector3(30, 0, 0), 2.0f, true},
    };
    const Matrix3D projection = LookingDownMinusZ();
    // The near face, at depth 19, sets the brick's right edge: 64 + 64 / 19 = 67.37 pixels.
    const BICameraOcclusionMeshes::Extent brick =
        BICameraOcclusionMeshes::Measure(CubeCorners(Vector3(0, 0, -20), 1.0f), projection);
    ASSERT_TRUE(brick.bounded);
    for (const Case& entry : cases)
    {
        // An occluder to the right has its left edge set by the far face. With centre 1.24 and
        // half side 0.5 that is 0.74 / 10.5, or 64 + 4.51 = 68.51 pixels.
        const BICameraOcclusionMeshes::Extent occluder =
            BICameraOcclusionMeshes::Measure(CubeCorners(entry.occluderCentre, entry.occluderHalf), projection);
        // A pixel measures 2 / 128 because the range from -1 to 1 is spread over 128 pixels.
        EXPECT_EQ(BICameraOcclusionMeshes::CanCover(occluder, brick, 2.0f / 128.0f, 2.0f / 128.0f), entry.canCover)
            << entry.name;
    }
}

} // namespace
} // namespace VARO
