#include "Render/OpenGLRender/OpenGLCrashGuard.h"
#include "Render/OpenGLRender/OpenGLRender.h"
#include "ShippedBrickGuiFixture.h"

#include <QImage>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

using namespace VARO;
using namespace VARO::Testing;

namespace {

constexpr int kCullingWidth = 320;
constexpr int kCullingHeight = 240;

constexpr float kBrickHeight = 0.96f;
constexpr float kPlateHeight = 0.32f;
constexpr float kPitch = 0.8f;

struct View
{
    const char* name;
    Vector3 eye;
};

// Above the front, and low at the side where the undersides of overhangs show.
const View kViews[] = {{"above", Vector3(6.0f, 5.0f, 7.0f)}, {"below", Vector3(-6.0f, -2.5f, 4.5f)}};

// A model drawn with the patches its neighbours cover left out, and drawn whole: the two
// pictures must be the same, with far fewer triangles where bricks are connected.
class PatchCullingGuiTest : public ShippedBrickGuiFixture
{
protected:
    void Put(u32 designID, u32 material, const Vector3& at, bool connected = true)
    {
        Matrix3D placement;
        placement.SetTranslation(at);
        ASSERT_TRUE(batches->Import(designID)) << "design " << designID;
        PrimitiveElement* element = connected ? placed->PlaceConnected(designID, material, placement)
                                              : placed->Place(designID, material, placement);
        ASSERT_NE(element, nullptr) << "design " << designID;
    }

    // A running-bond wall of 2x4 bricks, four courses high, in three colours.
    void BuildWall()
    {
        const u32 colours[] = {Shipped::kRed, Shipped::kBlue, Shipped::kYellow};
        u32 next = 0;
        for (u32 course = 0; course < 4; ++course)
        {
            const float offset = course % 2 ? 2.0f * kPitch : 0.0f;
            const u32 count = course % 2 ? 2 : 3;
            for (u32 k = 0; k < count; ++k)
                Put(Shipped::kBrick2x4, colours[next++ % 3],
                    Vector3(0.0f, course * kBrickHeight, offset + 4.0f * kPitch * k - 4.0f));
        }
    }

    QImage Draw(const Vector3& eye)
    {
        QOpenGLFramebufferObject& framebuffer = context.BindFramebuffer(kCullingWidth, kCullingHeight);
        const Vector2 size(static_cast<float>(kCullingWidth), static_cast<float>(kCullingHeight));
        render->OnResize(size, size);
        EXPECT_TRUE(render->BeginFrame());
        render->SetViewport(Rect(0.0f, 0.0f, size.x, size.y));
        const float fovY = 0.8f;
        const float fovX = 2.0f * std::atan(std::tan(fovY * 0.5f) * kCullingWidth / kCullingHeight);
        Matrix3D projection;
        projection.SetPerspective(fovX, fovY, 1.0f, 60.0f);
        render->SetProjectionMatrix(projection);
        Matrix3D view;
        view.SetLookAt(eye, Vector3(0.0f, 1.0f, 0.0f), Vector3(0.0f, 1.0f, 0.0f));
        render->SetViewMatrix(view);
        render->SetClearColor(Color(0.0f, 1.0f, 0.0f, 1.0f));
        render->Clear(Render::kClearColor | Render::kClearDepth);
        batches->Draw(render.Get());
        render->EndFrame();
        return framebuffer.toImage().convertToFormat(QImage::Format_RGB32);
    }

    // Pixels whose colour differs by more than a rounding step in any channel.
    static int CountDifferences(const QImage& a, const QImage& b)
    {
        int differing = 0;
        for (int y = 0; y < kCullingHeight; ++y)
            for (int x = 0; x < kCullingWidth; ++x)
            {
                const QRgb p = a.pixel(x, y);
                const QRgb q = b.pixel(x, y);
                if (std::abs(qRed(p) - qRed(q)) > 2 || std::abs(qGreen(p) - qGreen(q)) > 2 ||
                    std::abs(qBlue(p) - qBlue(q)) > 2)
                    ++differing;
            }
        return differing;
    }

    struct Outcome
    {
        u32 culledTriangles = 0;
        u32 wholeTriangles = 0;
    };

    // Draws the model culled and whole from every view and compares the pictures.
    Outcome CompareCulledWithWhole(const char* model)
    {
        Outcome outcome;
        for (const View& view : kViews)
        {
            SCOPED_TRACE(view.name);
            EXPECT_TRUE(batches->Build(*placed));
            outcome.culledTriangles = batches->GetTriangleCount();
            const QImage culled = Draw(view.eye);
            EXPECT_TRUE(batches->Build(*placed, BrickBatches::kViewPatches | GeometryAccum::kSkipTests));
            outcome.wholeTriangles = batches->GetTriangleCount();
            const QImage whole = Draw(view.eye);
            if (const char* folder = std::getenv("KIVMAKER_TEST_IMAGES"))
            {
                const QString stem = QString(folder) + "/PatchCulling-" + model + "-" + view.name;
                culled.save(stem + "-culled.png");
                whole.save(stem + "-whole.png");
            }
            // A handful of edge pixels may differ where hidden faces tied in depth.
            EXPECT_LE(CountDifferences(culled, whole), kCullingWidth * kCullingHeight / 2000);
            int drawn = 0;
            for (int y = 0; y < kCullingHeight; ++y)
                for (int x = 0; x < kCullingWidth; ++x)
                    drawn += whole.pixel(x, y) != qRgb(0, 255, 0) ? 1 : 0;
            EXPECT_GT(drawn, kCullingWidth * kCullingHeight / 20) << "the model is not in the picture";
        }
        return outcome;
    }
};

} // namespace

TEST_F(PatchCullingGuiTest, AWallLooksTheSameWithFarFewerTriangles)
{
    BuildWall();
    const Outcome outcome = CompareCulledWithWhole("wall");
    EXPECT_LT(outcome.culledTriangles, outcome.wholeTriangles * 6 / 10);
}

TEST_F(PatchCullingGuiTest, AWallSendsNoBottomFacesItsCoursesCover)
{
    // The bottoms of the tubes of a brick sitting on a course are most of its triangles; left
    // out, the wall needs fewer than half of the whole model's, and still looks the same.
    BuildWall();
    const Outcome outcome = CompareCulledWithWhole("wall-bottoms");
    EXPECT_LT(outcome.culledTriangles, outcome.wholeTriangles / 2);
}

TEST_F(PatchCullingGuiTest, MixedStackLooksTheSame)
{
    // A plate with a brick and a slope on one half; on the other a brick with a pin hole
    // and a plain brick under a tile; and a brick half under the plate, whose studs and
    // the plate's underside are covered only in part.
    Put(Shipped::kPlate2x4, Shipped::kBlue, Vector3(0.0f, 0.0f, 0.0f));
    Put(Shipped::kBrick2x2, Shipped::kRed, Vector3(0.0f, kPlateHeight, -kPitch));
    Put(Shipped::kSlope2x2, Shipped::kYellow, Vector3(0.0f, kPlateHeight + kBrickHeight, -kPitch));
    Put(Shipped::kPinHoleBrick1x2, Shipped::kYellow, Vector3(-0.5f * kPitch, kPlateHeight, kPitch));
    Put(Shipped::kBrick1x2, Shipped::kBlue, Vector3(0.5f * kPitch, kPlateHeight, kPitch));
    Put(Shipped::kTile2x2, Shipped::kRed, Vector3(0.0f, kPlateHeight + kBrickHeight, kPitch));
    Put(Shipped::kBrick2x2, Shipped::kRed, Vector3(0.0f, -kBrickHeight, 2.0f * kPitch));
    const Outcome outcome = CompareCulledWithWhole("stack");
    EXPECT_LT(outcome.culledTriangles, outcome.wholeTriangles);
}

TEST_F(PatchCullingGuiTest, PinnedBeamsLookTheSameWithoutTheWallsOfFilledHoles)
{
    // Three beams side by side, pinned together through two of their holes; the third
    // beam's pin sticks out half way, so its hole in the middle beam stays open on one side.
    const float holeHeight = 0.4f;
    for (u32 k = 0; k < 3; ++k)
        Put(Shipped::kBeam5, k == 1 ? Shipped::kBlue : Shipped::kRed,
            Vector3(kPitch * k - kPitch, 0.0f, 0.0f));
    Put(Shipped::kPin, Shipped::kYellow, Vector3(-0.5f * kPitch, holeHeight, kPitch));
    Put(Shipped::kPin, Shipped::kYellow, Vector3(0.5f * kPitch, holeHeight, -kPitch));
    Put(Shipped::kPin, Shipped::kYellow, Vector3(2.0f * kPitch, holeHeight, 0.0f));
    const Outcome outcome = CompareCulledWithWhole("beams");
    EXPECT_LT(outcome.culledTriangles, outcome.wholeTriangles);
}

TEST_F(PatchCullingGuiTest, CoveredStudsShowThroughATransparentBrick)
{
    Put(Shipped::kBrick2x4, Shipped::kBlue, Vector3(0.0f, 0.0f, 0.0f));
    Put(Shipped::kBrick2x4, Shipped::kTransparentRed, Vector3(0.0f, kBrickHeight, 0.0f));
    Put(Shipped::kBrick2x2, Shipped::kRed, Vector3(0.0f, 2.0f * kBrickHeight, 0.0f));
    const Outcome outcome = CompareCulledWithWhole("transparent");
    // Only the opaque 2x2's underside, which sits on the transparent brick, stays in view too.
    EXPECT_EQ(outcome.culledTriangles, outcome.wholeTriangles);
}

TEST_F(PatchCullingGuiTest, LooseBricksKeepEveryTriangle)
{
    Put(Shipped::kBrick2x4, Shipped::kRed, Vector3(-3.0f, 0.0f, 0.0f), false);
    Put(Shipped::kBrick2x2, Shipped::kBlue, Vector3(0.0f, 2.0f, 0.0f), false);
    Put(Shipped::kSlope2x2, Shipped::kYellow, Vector3(3.0f, 0.5f, 1.0f), false);
    const Outcome outcome = CompareCulledWithWhole("loose");
    EXPECT_EQ(outcome.culledTriangles, outcome.wholeTriangles);
}
