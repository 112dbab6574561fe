#include "ControlManagerGuiTest.h"
#include "UI/ControlRenderContext.h"
#include "UI/RenderControlManager.h"

#include <QImage>
#include <gtest/gtest.h>

using namespace VARO;
using namespace VARO::Testing;

namespace {

constexpr int kShapesSize = 64;

// Colours on the 8-bit steps, so that each shows as one exact value.
Color StepColour(int red, int green, int blue, int alpha)
{
    return Color(red / 255.0f, green / 255.0f, blue / 255.0f, alpha / 255.0f);
}

// Plain rectangles, opaque and blended over a background, and lines, drawn with the white
// texel or, when `plain`, without any texture.
class PlainShapes : public Control
{
public:
    explicit PlainShapes(ControlManager* owner) : Control(owner) {}

    void Draw(ControlRenderContext& context) override
    {
        ControlRenderContext drawn = context;
        if (plain)
            drawn.blankTexture = nullptr;
        drawn.SetRenderMode(false);
        drawn.DrawFilledRectangle(Rect(0, 0, 64, 64), StepColour(204, 102, 51, 255), false);
        drawn.DrawFilledRectangle(Rect(4, 4, 20, 20), StepColour(85, 170, 17, 255), false);
        drawn.DrawFilledRectangle(Rect(24, 4, 40, 20), StepColour(51, 34, 153, 153), true);
        drawn.DrawFilledRectangle(Rect(44, 4, 60, 20), StepColour(0, 255, 68, 255), true);
        drawn.DrawFilledRectangle(Rect(4, 24, 20, 40), StepColour(0, 0, 0, 0), false);
        for (const float reach : {5.0f, 13.0f, 21.0f})
            drawn.DrawLine(Vector2(60.0f - reach, 60.0f), Vector2(60.0f, 60.0f - reach),
                           StepColour(85, 85, 85, 255), false);
        drawn.DrawLine(Vector2(24.0f, 30.0f), Vector2(40.0f, 30.0f), StepColour(34, 68, 255, 119), true);
        Control::Draw(context);
    }

    bool plain = false;
};

using RenderControlManagerGuiTest = ControlManagerGuiTest<kShapesSize, kShapesSize>;

TEST_F(RenderControlManagerGuiTest, ThePlainShapesThroughTheWhiteTexelLookAsWithoutATexture)
{
    ASSERT_NE(manager->GetBlankTexture(), nullptr);
    RefPointer<PlainShapes> shapes = Make<PlainShapes>(manager.Get());
    ASSERT_TRUE(
        shapes->Create(manager->GetBackground(), nullptr, 7, Rect(0, 0, kShapesSize, kShapesSize), 0, true));

    shapes->plain = true;
    manager->OnPaint(nullptr);
    const QImage withoutTexture = framebuffer->toImage();
    shapes->plain = false;
    manager->OnPaint(nullptr);
    const QImage withTexel = framebuffer->toImage();

    // The exact colours where nothing is blended, as a check that the shapes were drawn.
    EXPECT_EQ(withTexel.pixel(10, 10), qRgba(85, 170, 17, 255));
    EXPECT_EQ(withTexel.pixel(50, 10), qRgba(0, 255, 68, 255));
    EXPECT_EQ(withTexel.pixel(2, 50), qRgba(204, 102, 51, 255));
    int differing = 0;
    for (int y = 0; y < kShapesSize; ++y)
        for (int x = 0; x < kShapesSize; ++x)
            if (withTexel.pixel(x, y) != withoutTexture.pixel(x, y) && ++differing <= 5)
                ADD_FAILURE() << "at " << x << "," << y << std::hex << ": " << withTexel.pixel(x, y)
                              << " instead of " << withoutTexture.pixel(x, y);
    EXPECT_EQ(differing, 0);
    // The lines drew something: their grey shows in the lower right corner.
    int grey = 0;
    for (int y = 36; y < kShapesSize; ++y)
        for (int x = 36; x < kShapesSize; ++x)
            grey += withTexel.pixel(x, y) == qRgba(85, 85, 85, 255) ? 1 : 0;
    EXPECT_GT(grey, 20);
}

} // namespace
