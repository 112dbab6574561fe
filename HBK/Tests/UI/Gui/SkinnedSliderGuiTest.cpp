#include "SkinnedControlGuiTest.h"
#include "UI/ControlTestSupport.h"
#include "UI/RenderControlManager.h"
#include "UI/SliderControl.h"

#include <QImage>
#include <gtest/gtest.h>

#include <string>

using namespace VARO;
using namespace VARO::Testing;

namespace {

constexpr int SceneWidth = 200;
constexpr int SceneHeight = 60;

using SkinnedSliderGuiTest = SkinnedControlGuiTest<SceneWidth, SceneHeight>;

std::string Describe(const QColor& color)
{
    return color.name(QColor::HexArgb).toStdString();
}

// A slider given only its pictures, as the building guide makes its step slider, draws its
// track from the sheet under the thumb.
TEST_F(SkinnedSliderGuiTest, TheTrackShowsItsPictureUnderTheThumb)
{
    const QImage skin(QString::fromStdString(kAssetFolder + "/" + kSkinSheet));
    ASSERT_FALSE(skin.isNull());
    const Color backdropColor(0.1f, 0.1f, 0.3f, 1.0f);
    RefPointer<RenderControl> backdrop =
        MakeFilled(manager->GetBackground(), Rect(0, 0, SceneWidth, SceneHeight), backdropColor);
    RefPointer<Texture> sheet = services.LoadTexture(String(kSkinSheet.c_str()), render.Get());
    ASSERT_TRUE(sheet);

    const QPoint trackCorner(587, 45);
    const QPoint sliderAt(20, 10);
    RefPointer<SliderControl> slider = Make<SliderControl>(manager.Get(), 0.0f, 8.0f, 1.0f, 0.0f);
    ASSERT_TRUE(slider->CreateParts(String()));
    ASSERT_TRUE(slider->Create(backdrop.Get(), nullptr, 7, Rect(), 0, true));
    slider->SetImages(sheet.Get(), Rect(Vector2(587, 45), 150, 32), Rect(Vector2(587, 10), 10, 30),
                      Rect(Vector2(599, 10), 10, 30), Rect(Vector2(611, 10), 10, 30),
                      Rect(Vector2(623, 10), 10, 30), 0.0f, nullptr, Rect(), Vector2(), Rect(), Vector2());
    slider->SetPosition(Vector2(sliderAt.x(), sliderAt.y()));
    ASSERT_EQ(slider->GetSize(), Vector2(150, 32));
    manager->OnPaint(nullptr);
    const QImage drawn = framebuffer->toImage().convertToFormat(QImage::Format_ARGB32);

    // Along the groove, clear of the thumb at the track's start, the sheet's opaque pixels
    // show as they are; where the sheet is clear the backdrop shows through.
    const QPoint grooveSamples[] = {{40, 12}, {75, 14}, {140, 16}};
    for (const QPoint& sample : grooveSamples)
    {
        const QColor expected = skin.pixelColor(trackCorner + sample);
        ASSERT_EQ(expected.alpha(), 255) << sample.x() << "," << sample.y();
        const QColor seen = drawn.pixelColor(sliderAt + sample);
        EXPECT_TRUE(Near(seen, expected))
            << "at " << sample.x() << "," << sample.y() << " drawn " << Describe(seen) << " sheet "
            << Describe(expected);
    }
    const QColor backdropSeen = drawn.pixelColor(sliderAt + QPoint(75, 26));
    EXPECT_TRUE(Near(backdropSeen, QColor::fromRgbF(0.1f, 0.1f, 0.3f))) << Describe(backdropSeen);
}

} // namespace
