#include "Render/OpenGLRender/OpenGLRender.h"
#include "ShippedBrickGuiFixture.h"

#include <QImage>
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

using namespace VARO;
using namespace VARO::Testing;

// Named: the folder's tests build as one unit, and these names are common ones.
namespace instanced_draw {

constexpr int kWidth = 240;
constexpr int kHeight = 160;
const QRgb kBackground = qRgb(0, 255, 0);

// Copies turned about every axis and moved apart, so that each shows other faces to the
// light than the buffer's own placement would.
std::vector<Matrix3D> TurnedCopies()
{
    std::vector<Matrix3D> copies;
    for (int i = 0; i < 8; ++i)
    {
        Matrix3D turn;
        turn.SetEulerRotation(0.4f * static_cast<float>(i), 0.7f * static_cast<float>(i),
                              0.25f * static_cast<float>(i % 3));
        turn.SetTranslation(Vector3(-6.0f + 4.0f * static_cast<float>(i % 4), 0.0f,
                                    -3.0f + 5.0f * static_cast<float>(i / 4)));
        copies.push_back(turn);
    }
    return copies;
}

class InstancedDrawGuiTest : public ShippedBrickGuiFixture
{
protected:
    void PlaceAtOrigin(u32 designID, u32 material)
    {
        Primitive* primitive = library->GetPrimitive(designID);
        ASSERT_NE(primitive, nullptr) << "design " << designID;
        Matrix3D placement;
        placement.SetTranslation(primitive->GetBoundingBox().GetCenter() * -1.0f);
        ASSERT_NE(placed->Place(designID, material, placement), nullptr) << "design " << designID;
        ASSERT_TRUE(batches->Import(designID)) << "design " << designID;
    }

    // Seen from above and aside, orthographically, so that tops, sides and undersides show.
    QImage Draw(const std::vector<Matrix3D>& copies, bool together, const char* name)
    {
        QOpenGLFramebufferObject& framebuffer = context.BindFramebuffer(kWidth, kHeight);
        const Vector2 size(static_cast<float>(kWidth), static_cast<float>(kHeight));
        render->OnResize(size, size);
        EXPECT_TRUE(render->BeginFrame());
        render->SetViewport(Rect(0.0f, 0.0f, size.x, size.y));
        Matrix3D projection;
        projection.SetOrthographic(Rect(-9.0f, 6.0f, 9.0f, -6.0f), 1.0f, 80.0f);
        render->SetProjectionMatrix(projection);
        Matrix3D view;
        view.SetLookAt(Vector3(12.0f, 20.0f, 18.0f), Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 1.0f, 0.0f));
        render->SetViewMatrix(view);
        render->SetClearColor(Color(0.0f, 1.0f, 0.0f, 1.0f));
        render->Clear(Render::kClearColor | Render::kClearDepth);
        batches->DrawCopies(render.Get(), copies, together);
        render->EndFrame();
        const QImage image = framebuffer.toImage().convertToFormat(QImage::Format_RGB32);
        if (const char* folder = std::getenv("KIVMAKER_TEST_IMAGES"))
            image.save(QString(folder) + "/InstancedDrawGuiTest-" + name + ".png");
        return image;
    }

    static int CountCovered(const QImage& image)
    {
        int covered = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                covered += image.pixel(x, y) != kBackground ? 1 : 0;
        return covered;
    }

    // Pixels whose colour differs by more than rounding in any channel.
    static int CountDiffering(const QImage& a, const QImage& b)
    {
        int differing = 0;
        for (int y = 0; y < a.height(); ++y)
        {
            for (int x = 0; x < a.width(); ++x)
            {
                const QRgb p = a.pixel(x, y);
                const QRgb q = b.pixel(x, y);
                differing += std::abs(qRed(p) - qRed(q)) > 2 || std::abs(qGreen(p) - qGreen(q)) > 2 ||
                                     std::abs(qBlue(p) - qBlue(q)) > 2
                                 ? 1
                                 : 0;
            }
        }
        return differing;
    }
};

TEST_F(InstancedDrawGuiTest, CopiesOfOneBufferDrawnTogetherLookAsDrawnOneByOne)
{
    ASSERT_TRUE(render->SupportsInstances()) << "the driver draws no instances: nothing here is tested";
    // A studded brick and a beam with holes, each a buffer of its own drawn in many copies.
    for (const auto& [design, material] :
         {std::pair{Shipped::kBrick2x4, Shipped::kRed}, std::pair{Shipped::kBeam5, Shipped::kBlue}})
    {
        SCOPED_TRACE(design);
        ASSERT_NO_FATAL_FAILURE(StartOver());
        ASSERT_NO_FATAL_FAILURE(PlaceAtOrigin(design, material));
        ASSERT_TRUE(batches->Build(*placed));
        const std::vector<Matrix3D> copies = TurnedCopies();
        const QImage together = Draw(copies, true, "together");
        const QImage oneByOne = Draw(copies, false, "one-by-one");
        const int covered = CountCovered(oneByOne);
        // Eight copies apart from one another, each a few hundred pixels.
        ASSERT_GT(covered, 8 * 150);
        EXPECT_LE(CountDiffering(together, oneByOne), covered / 200) << "of " << covered << " covered pixels";
    }
}

} // namespace instanced_draw
