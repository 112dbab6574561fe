/*
 * Draws shipped bricks into an offscreen framebuffer and judges the result by its pixels. Place
 * puts a design in the scene, imports its geometry and returns the rectangle it should fill; Build
 * then groups the placed bricks into batches, Draw renders them and Measure reports how much of a
 * rectangle is covered and in what colour. Placing, and hiding where wanted, must come before
 * Build, and Build before Draw. The camera and the pixel conversion share the same constants, so
 * rectangles and picture agree.
 */
#include "Render/OpenGLRender/OpenGLCrashGuard.h"
#include "Render/OpenGLRender/OpenGLRender.h"
#include "ShippedBrickGuiFixture.h"

#include <QImage>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

using namespace VARO;
using namespace VARO::Testing;

namespace {

// Seen from straight above, orthographically: x to the right, z down the picture,
// 20 pixels to a unit.
constexpr int kWidth = 200;
constexpr int kHeight = 120;
constexpr float kHalfWidth = 5.0f;
constexpr float kHalfHeight = 3.0f;
// 200 / (2 * 5) = 20; the height gives the same figure, 120 / (2 * 3), so pixels are square.
// Changing one of the four sizes alone would break that.
constexpr float kPixelsPerUnit = kWidth / (2.0f * kHalfWidth);

// Must stay equal to the clear colour set in Draw, because background pixels are recognised by
// exact comparison.
const QRgb kBackground = qRgb(0, 255, 0);

// A pixel rectangle whose right and bottom edges are not part of it. The default is empty, and
// Measure reports no coverage for it.
struct Footprint
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    // A positive margin widens the rectangle on all four sides, so pixels just past the edge still
    // count as inside.
    bool Contains(int x, int y, int margin) const
    {
        return x >= left - margin && x < right + margin && y >= top - margin && y < bottom + margin;
    }
};

struct Coverage
{
    double covered = 0.0;
    double red = 0.0;
    double green = 0.0;
    double blue = 0.0;
};

class BrickDrawGuiTest : public ShippedBrickGuiFixture
{
protected:
    // Places the design with the middle of its box at (x, z), resting on y = 0, and
    // answers where it shows in the picture.
    Footprint Place(u32 designID, u32 material, float x, float z)
    {
        Primitive* primitive = library->GetPrimitive(designID);
        // EXPECT and not ASSERT, because googletest's ASSERT macros need a function that returns
        // void. The null check after it is what stops the dereference.
        EXPECT_NE(primitive, nullptr) << "design " << designID;
        if (primitive == nullptr)
            return {};
        const BoundingBox& box = primitive->GetBoundingBox();
        const Vector3 center = box.GetCenter();
        Matrix3D placement;
        // Subtracting the box's centre puts its middle on (x, z) wherever the design's own origin
        // lies, and -min.y lifts or lowers it to rest on the ground.
        placement.SetTranslation(Vector3(x - center.x, -box.min.y, z - center.z));
        EXPECT_NE(placed->Place(designID, material, placement), nullptr) << "design " << designID;
        EXPECT_TRUE(batches->Import(designID)) << "design " << designID;
        const float halfX = box.GetWidth() * 0.5f;
        const float halfZ = box.GetDepth() * 0.5f;
        return Footprint{ToPixelX(x - halfX), ToPixelY(z - halfZ), ToPixelX(x + halfX), ToPixelY(z + halfZ)};
    }

    // Shifts by half the view and scales: x = -3 gives (-3 + 5) * 20 = 40. Rounding rather than
    // cutting off keeps small float errors from moving an edge by a pixel.
    static int ToPixelX(float x) { return static_cast<int>(std::lround((x + kHalfWidth) * kPixelsPerUnit)); }
    static int ToPixelY(float z) { return static_cast<int>(std::lround((z + kHalfHeight) * kPixelsPerUnit)); }

    // Renders one frame and returns it without alpha differences, so pixels can be compared with
    // kBackground directly.
    QImage Draw()
    {
        QOpenGLFramebufferObject& framebuffer = context.BindFramebuffer(kWidth, kHeight);
        const Vector2 size(static_cast<float>(kWidth), static_cast<float>(kHeight));
        render->OnResize(size, size);
        EXPECT_TRUE(render->BeginFrame());
        render->SetViewport(Rect(0.0f, 0.0f, size.x, size.y));
        Matrix3D projection;
        projection.SetOrthographic(Rect(-kHalfWidth, kHalfHeight, kHalfWidth, -kHalfHeight), 1.0f, 40.0f);
        render->SetProjectionMatrix(projection);
        Matrix3D view;
        // The eye is 20 above the ground, between the near plane at 1 and the far plane at 40. Up
        // is -z because the y axis runs along the line of sight; this also makes z grow down the
        // picture.
        view.SetLookAt(Vector3(0.0f, 20.0f, 0.0f), Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, -1.0f));
        render->SetViewMatrix(view);
        render->SetClearColor(Color(0.0f, 1.0f, 0.0f, 1.0f));
        render->Clear(Render::kClearColor | Render::kClearDepth);
        batches->Draw(render.Get());
        render->EndFrame();
        const QImage image = framebuffer.toImage().convertToFormat(QImage::Format_RGB32);
        // Saves the picture only when the environment variable names a folder. The file name is
        // fixed, so a later draw overwrites an earlier picture.
        if (const char* folder = std::getenv("KIVMAKER_TEST_IMAGES"))
            image.save(QString(folder) + "/BrickDrawGuiTest.png");
        return image;
    }

    // The share of the footprint's pixels (one pixel in from its edge) that are not
    // background, and their mean colour.
    static Coverage Measure(const QImage& image, const Footprint& footprint)
    {
        Coverage coverage;
        int total = 0;
        int covered = 0;
        // Leaving out the outermost pixels avoids edges that rasterisation or rounding may leave
        // uncovered.
        for (int y = footprint.top + 1; y < footprint.bottom - 1; ++y)
        {
            for (int x = footprint.left + 1; x < footprint.right - 1; ++x)
            {
                ++total;
                const QRgb pixel = image.pixel(x, y);
                if (pixel == kBackground)
                    continue;
                ++covered;
                coverage.red += qRed(pixel);
                coverage.green += qGreen(pixel);
                coverage.blue += qBlue(pixel);
            }
        }
        // The mean is taken over covered pixels alone, so gaps do not tint it with background
        // green. Both divisions are guarded against a zero count.
        if (covered > 0)
        {
            coverage.red /= covered;
            coverage.green /= covered;
            coverage.blue /= covered;
        }
        coverage.covered = total > 0 ? static_cast<double>(covered) / total : 0.0;
        return coverage;
    }
};

} // namespace

// Three bricks in three materials stand side by side, so three batches are expected. Colours are
// compared as ratios and ranges, because lighting changes the exact values.
TEST_F(BrickDrawGuiTest, ShippedBricksCoverTheirPlaceInTheColoursOfTheirMaterials)
{
    const Footprint brick = Place(Shipped::kBrick2x4, Shipped::kRed, -3.0f, 0.0f);
    const Footprint beam = Place(Shipped::kBeam5, Shipped::kBlue, 0.0f, 0.0f);
    const Footprint transparent = Place(Shipped::kBrick2x2, Shipped::kTransparentRed, 3.0f, 0.0f);
    ASSERT_TRUE(batches->Build(*placed));
    EXPECT_EQ(batches->GetBatchCount(), 3u);
    const QImage image = Draw();

    const Coverage red = Measure(image, brick);
    EXPECT_GT(red.covered, 0.95);
    EXPECT_GT(red.red, 2.0 * red.green);
    EXPECT_GT(red.red, 2.0 * red.blue);

    const Coverage blue = Measure(image, beam);
    // The limit is lower than the 0.95 asked of the two bricks, leaving more room for background
    // inside the beam's rectangle.
    EXPECT_GT(blue.covered, 0.8);
    EXPECT_GT(blue.blue, blue.red + 30.0);
    EXPECT_GT(blue.blue, blue.green + 30.0);

    // The background shows through the transparent brick, and only through it.
    const Coverage seeThrough = Measure(image, transparent);
    EXPECT_GT(seeThrough.covered, 0.95);
    EXPECT_GT(seeThrough.red, 60.0);
    // Blending with the green background raises green above what the opaque red brick shows (under
    // 40), yet it must stay clearly below the full 255.
    EXPECT_GT(seeThrough.green, 80.0);
    EXPECT_LT(seeThrough.green, 200.0);
    EXPECT_LT(red.green, 40.0);

    int outside = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            if (!brick.Contains(x, y, 2) && !beam.Contains(x, y, 2) && !transparent.Contains(x, y, 2) &&
                image.pixel(x, y) != kBackground)
                ++outside;
    EXPECT_EQ(outside, 0) << "pixels drawn outside the bricks' places";
}

// The hidden brick has a material of its own, so it would add a second batch if it were not left
// out.
TEST_F(BrickDrawGuiTest, BricksOfOneMaterialShareOneBatchAndHiddenOnesAreLeftOut)
{
    const Footprint left = Place(Shipped::kBrick2x2, Shipped::kRed, -3.0f, 0.0f);
    const Footprint right = Place(Shipped::kBrick2x2, Shipped::kRed, 3.0f, 0.0f);
    // Placed directly with the identity matrix, at the world's origin. Its design has already been
    // imported by the two Place calls above.
    PrimitiveElement* hidden = placed->Place(Shipped::kBrick2x2, Shipped::kBlue, Matrix3D());
    ASSERT_NE(hidden, nullptr);
    // Has to happen before Build, which decides what goes into the batches.
    hidden->SetHidden(true, false, nullptr);
    ASSERT_TRUE(batches->Build(*placed));
    EXPECT_EQ(batches->GetBatchCount(), 1u);
    const QImage image = Draw();
    EXPECT_GT(Measure(image, left).covered, 0.95);
    EXPECT_GT(Measure(image, right).covered, 0.95);
    // The middle of the picture, pixel (100, 60), is world (0, 0), where the hidden brick stands.
    EXPECT_EQ(image.pixel(kWidth / 2, kHeight / 2), kBackground);
}
