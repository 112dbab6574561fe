/*
 * Checks that pictures of the building view taken off screen agree with what the window shows,
 * once without and once with round edges. The fixture sets up a view over a fixed model of 20
 * bricks; OnScreen paints it into the window's framebuffer, while Thumbnail and PrintPicture draw
 * it with the second context current. MapColours reduces a picture to pixel counts, brightness and
 * bounds per colour, and the comparisons run on these maps with tolerances, so pictures of
 * different sizes can be held against the screen. The current OpenGL context is shared state, so
 * these helpers make the one they need current before they draw.
 */
#include "KIVLib/BuildingView/BrickConnectSceneControl.h"

#include "BrickDatabase/BrickGeometry.h"
#include "Connectivity/StorageScene2.h"
#include "KIVLib/BuildingView/BrickConnectSceneManager.h"
#include "KIVLib/Application/KIVUtilities.h"
#include "KIVLib/Commands/PrintCommand.h"
#include "KIVLib/Core/UndoManager.h"
#include "Physics/BulletBrickPhysics.h"
#include "Render/OpenGLRender/OpenGLRender.h"
#include "ShippedLibrary.h"
#include "Storage/Directory.h"
#include "Storage/Path.h"
#include "Support/TemporaryFolder.h"
#include "UI/Gui/ControlManagerGuiTest.h"

#include <QImage>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace VARO {
namespace {

using namespace Testing;

constexpr int kWindowWidth = 320;
constexpr int kWindowHeight = 256;

// The model's four colours and how many of its 20 bricks wear each.
constexpr std::array<u32, 4> kMaterials = {21, 23, 24, 28};
constexpr std::array<const char*, 4> kColourNames = {"red", "blue", "yellow", "green"};
constexpr std::array<u32, 4> kBricksOfColour = {8, 6, 4, 2};

// Holds the round-edge setting in a plain field, so a test can set it before the scene manager
// starts, and a call to SwitchOffRoundEdges shows in later GetUseRoundEdges answers.
class PictureHost : public ShippedLibrary
{
public:
    using ShippedLibrary::ShippedLibrary;
    bool GetUseRoundEdges() const override { return roundEdges; }
    void SwitchOffRoundEdges() override { roundEdges = false; }

    bool roundEdges = false;
};

// Which of the model's colours a pixel shows, by hue; -1 for the background, the floor and
// anything else without a clear colour.
int ColourOf(u8 r, u8 g, u8 b)
{
    const int top = std::max({r, g, b});
    const int spread = top - std::min({r, g, b});
    // Greys have almost equal channels and drop out here, so 204, 204, 204 has a spread of 0. The
    // test also keeps the divisions below from dividing by zero.
    if (spread < 50)
        return -1;
    // The hue is counted in sixths of the colour circle from the strongest channel. For 200, 200,
    // 50 red wins the tie, (200 - 50) / 150 gives 1, and the 60 degrees that follow count as
    // yellow.
    float hue = top == r   ? static_cast<float>(g - b) / spread
                : top == g ? 2.0f + static_cast<float>(b - r) / spread
                           : 4.0f + static_cast<float>(r - g) / spread;
    // Reds that lean to blue come out negative and wrap round: 200, 40, 80 gives -0.25, so -15 +
    // 360 = 345 degrees, which still counts as red.
    hue = hue < 0.0f ? hue * 60.0f + 360.0f : hue * 60.0f;
    if (hue < 20.0f || hue >= 330.0f)
        return 0;
    if (hue >= 190.0f && hue < 250.0f)
        return 1;
    if (hue >= 35.0f && hue < 70.0f)
        return 2;
    if (hue >= 90.0f && hue < 170.0f)
        return 3;
    // The ranges leave gaps, such as 20 to 35 and 70 to 90 degrees, so a blend between two of the
    // colours is left uncounted instead of being given to a neighbour.
    return -1;
}

// Where each colour lies in a picture.
struct ColourMap
{
    int width = 0;
    int height = 0;
    std::array<u32, 4> pixels{};
    // The sum of r + g + b over the pixels of each colour.
    std::array<double, 4> brightness{};
    // The bounds are inclusive pixel positions. A colour that does not occur keeps left and top at
    // the picture's size and right and bottom at -1, as MapColours sets them.
    std::array<int, 4> left{}, right{}, top{}, bottom{};
    int modelLeft = 0, modelRight = -1, modelTop = 0, modelBottom = -1;

    u32 Total() const { return pixels[0] + pixels[1] + pixels[2] + pixels[3]; }
    // A share is relative to the coloured pixels and not to the whole picture, which makes it
    // comparable between a 320 x 256 screen and a 128 x 128 preview. An empty map gives 0.
    float Share(int colour) const { return Total() ? static_cast<float>(pixels[colour]) / Total() : 0.0f; }
    double MeanBrightness(int colour) const
    {
        return pixels[colour] ? brightness[colour] / pixels[colour] : 0.0;
    }
};

// Classifies the pixels one by one with ColourOf and widens the bounds of the colour and of the
// model as it goes. Alpha is ignored, so a part-transparent pixel counts by its stored colour.
ColourMap MapColours(const QImage& picture)
{
    ColourMap map;
    map.width = picture.width();
    map.height = picture.height();
    // The starting bounds are inside out, so the first pixel of a colour replaces all four through
    // min and max.
    map.left.fill(map.width);
    map.top.fill(map.height);
    map.right.fill(-1);
    map.bottom.fill(-1);
    map.modelLeft = map.width;
    map.modelTop = map.height;
    for (int y = 0; y < map.height; ++y)
    {
        for (int x = 0; x < map.width; ++x)
        {
            const QRgb pixel = picture.pixel(x, y);
            const int colour = ColourOf(static_cast<u8>(qRed(pixel)), static_cast<u8>(qGreen(pixel)),
                                        static_cast<u8>(qBlue(pixel)));
            if (colour < 0)
                continue;
            ++map.pixels[colour];
            map.brightness[colour] += qRed(pixel) + qGreen(pixel) + qBlue(pixel);
            map.left[colour] = std::min(map.left[colour], x);
            map.right[colour] = std::max(map.right[colour], x);
            map.top[colour] = std::min(map.top[colour], y);
            map.bottom[colour] = std::max(map.bottom[colour], y);
            map.modelLeft = std::min(map.modelLeft, x);
            map.modelRight = std::max(map.modelRight, x);
            map.modelTop = std::min(map.modelTop, y);
            map.modelBottom = std::max(map.modelBottom, y);
        }
    }
    return map;
}

std::string Describe(const ColourMap& map)
{
    std::string text = std::to_string(map.width) + " x " + std::to_string(map.height) + ":";
    for (int colour = 0; colour < 4; ++colour)
        text += std::string(" ") + kColourNames[colour] + " " + std::to_string(map.pixels[colour]) +
                " (brightness " + std::to_string(static_cast<int>(map.MeanBrightness(colour))) + ")";
    return text;
}

// The building view of a 320 x 256 window, drawn by its control manager into the window's
// framebuffer. Every picture is taken while a context that shares the window's objects but
// not its framebuffers is current, as the desktop's compositing leaves one after it showed
// the window and before a menu command runs.
class OffscreenPicturesGuiTest : public ControlManagerGuiTest<kWindowWidth, kWindowHeight>,
                                 public ::testing::WithParamInterface<bool>
{
protected:
    void SetUp() override
    {
        // The extra parentheses keep the comma between the template arguments from splitting the
        // macro's argument in two.
        ASSERT_NO_FATAL_FAILURE((ControlManagerGuiTest<kWindowWidth, kWindowHeight>::SetUp()));
        // Gives the renderer a way to make the window's context current itself, which it needs
        // when a picture is asked for while the compositor's context is current.
        render->SetContextActivator([this] { return context.MakeCurrent(); });
        host.roundEdges = GetParam();
        // This setting is static and outlives the fixture, so it has to be set before the bricks
        // are loaded, and TearDown puts it back to false for later tests.
        BrickGeometry::SetLoadRoundEdges(GetParam());
        ASSERT_TRUE(scenes->InitializeWithRender(render.Get()));
        ASSERT_EQ(scenes->GetUseRoundEdges(), GetParam()) << "the round-edge shaders load";
        // Made as the program makes its view: filling the window.
        view = Make<BrickConnectSceneControl>(manager.Get(), scenes.Get(), undo.Get(), nullptr);
        const u32 style = Control::StyleVisible | Control::StyleEnabled | Control::StyleActive;
        ASSERT_TRUE(view->Create(manager->GetBackground(), nullptr, style,
                                 Rect(0.0f, 0.0f, kWindowWidth, kWindowHeight), 0, true));
        ASSERT_TRUE(view->Initialize(nullptr));
        PutModel();
        StorageScene2 withoutCamera;
        view->ApplyStoredCamera(&withoutCamera);
    }

    void TearDown() override
    {
        // A test can end with the compositor's context current, as after Thumbnail, and the
        // clean-up below belongs to the window's context.
        EXPECT_TRUE(context.MakeCurrent());
        // TearDown also runs when an assertion stopped SetUp early, so the view may still be null.
        // It leaves its parent before the control manager shuts down.
        if (view)
            view->SetParent(nullptr, nullptr);
        view = nullptr;
        if (manager)
            manager->Shutdown();
        scenes->Shutdown();
        undo = nullptr;
        manager = nullptr;
        scenes = nullptr;
        BrickGeometry::SetLoadRoundEdges(false);
        ControlManagerGuiTest<kWindowWidth, kWindowHeight>::TearDown();
    }

    // Rows of 2x4 bricks side by side with a gap, one row of each colour behind the other.
    void PutModel()
    {
        u32 brick = 0;
        for (u32 colour = 0; colour < kMaterials.size(); ++colour)
        {
            for (u32 i = 0; i < kBricksOfColour[colour]; ++i, ++brick)
            {
                // The brick number runs on across the colours and fills rows of five, 2 apart in x
                // and 4 in z. Brick 7, the last red one, lands at x = 4, z = 4, and brick 8, the
                // first blue one, beside it at x = 6, z = 4.
                const Vector3 at(2.0f * static_cast<float>(brick % 5), 0.0f,
                                 4.0f * static_cast<float>(brick / 5));
                ShippedLibrary::PutBrick(*scenes, *view->GetScene(), 3001, at, kMaterials[colour]);
            }
        }
        ASSERT_EQ(brick, 20u);
    }

    // What the window shows after a paint.
    QImage OnScreen()
    {
        // Needed on the second call in a test, when the pictures taken in between have made the
        // compositor's context current.
        EXPECT_TRUE(context.MakeCurrent());
        manager->OnPaint(nullptr);
        return framebuffer->toImage().convertToFormat(QImage::Format_ARGB32);
    }

    // A PNG picture of the view through the thumbnail path, read back.
    QImage Thumbnail(Vector2 size, bool fitCamera)
    {
        const std::string native = pictures.Child("picture.png");
        // Without this, a render that wrote nothing would leave the previous picture to be read
        // back as the new one. With the file gone, QImage comes back null and the size assertions
        // fail.
        std::filesystem::remove(native);
        Path file;
        file.SetFromElement(ShippedLibrary::OpenFolder(pictures.Native()).Get());
        EXPECT_TRUE(file.Append(String("picture.png")));
        // Comes right before the render, so that the picture code itself has to find its way to
        // the window's context and back to its framebuffers.
        EXPECT_TRUE(compositor.MakeCurrent());
        EXPECT_TRUE(KIVUtilities::Get()->RenderThumbnailPNG(view.Get(), file, size, fitCamera, false));
        return QImage(QString::fromStdString(native)).convertToFormat(QImage::Format_ARGB32);
    }

    // The square picture the print command puts on its page.
    QImage PrintPicture(u32 side)
    {
        EXPECT_TRUE(compositor.MakeCurrent());
        EXPECT_TRUE(PrintCommand::RenderPicture(*view, side, printPixels));
        // QImage only wraps this buffer, and the conversion to another format makes the copy that
        // is returned, so a later call may overwrite printPixels. The row length is given because
        // QImage otherwise expects rows padded to 4 bytes: a side of 101 has 303 bytes here, not
        // 304.
        return QImage(printPixels.data(), static_cast<int>(side), static_cast<int>(side),
                      static_cast<int>(side * 3), QImage::Format_RGB888)
            .convertToFormat(QImage::Format_ARGB32);
    }

    // Every colour of the model in the picture, in about the share of the model it covers on
    // screen, the whole model inside the picture with room around it.
    static void ExpectFramedModel(const ColourMap& picture, const ColourMap& screen)
    {
        const std::string seen = Describe(picture) + "; on screen " + Describe(screen);
        for (int colour = 0; colour < 4; ++colour)
        {
            SCOPED_TRACE(kColourNames[colour]);
            EXPECT_GT(picture.pixels[colour], 0u) << seen;
            // The camera is refitted for these pictures, so absolute counts differ from the
            // screen; shares may differ by 6 points, for example 0.34 to 0.46 for a colour that
            // has 0.40 on screen.
            EXPECT_NEAR(picture.Share(colour), screen.Share(colour), 0.06f) << seen;
            EXPECT_NEAR(picture.MeanBrightness(colour), screen.MeanBrightness(colour),
                        0.12 * screen.MeanBrightness(colour))
                << "lit as on screen: " << seen;
        }
        // Coloured pixels must cover more than an eighth of the picture, 2048 of them at 128 x
        // 128.
        EXPECT_GT(picture.Total(), static_cast<u32>(picture.width * picture.height / 8)) << seen;
        EXPECT_GT(picture.modelLeft, 0) << seen;
        EXPECT_GT(picture.modelTop, 0) << seen;
        EXPECT_LT(picture.modelRight, picture.width - 1) << seen;
        EXPECT_LT(picture.modelBottom, picture.height - 1) << seen;
        // The larger of the two extents counts, because a model that is wider than high can fill a
        // square in one direction only. At 128 pixels it must span at least 77.
        const float filled =
            std::max(static_cast<float>(picture.modelRight - picture.modelLeft + 1) / picture.width,
                     static_cast<float>(picture.modelBottom - picture.modelTop + 1) / picture.height);
        EXPECT_GT(filled, 0.6f) << "framed: " << seen;
    }

    // The order matters: the host is built on the preferences and the scene manager keeps a
    // pointer to the host, so they are declared in that order and destroyed in reverse.
    PreferencesScope preferences;
    PictureHost host{preferences};
    RefPointer<BrickConnectSceneManager> scenes = Make<BrickConnectSceneManager>(&host);
    RefPointer<UndoManager> undo = Make<UndoManager>();
    RefPointer<BrickConnectSceneControl> view;
    SharingTestContext compositor{context};
    TemporaryFolder pictures{"offscreen-pictures"};
    std::vector<u8> printPixels;
};

TEST_P(OffscreenPicturesGuiTest, AScreenshotShowsWhatTheViewShowsOnATransparentBackground)
{
    const ColourMap screen = MapColours(OnScreen());
    ASSERT_GT(screen.Total(), 0u) << "the view draws the model";

    const QImage shot = Thumbnail(Vector2(), false);
    ASSERT_EQ(shot.width(), kWindowWidth);
    ASSERT_EQ(shot.height(), kWindowHeight);
    const ColourMap picture = MapColours(shot);
    const std::string seen = Describe(picture) + "; on screen " + Describe(screen);
    for (int colour = 0; colour < 4; ++colour)
    {
        SCOPED_TRACE(kColourNames[colour]);
        // The fixed 20 pixels keep the margin usable for a colour that covers little: 1000 pixels
        // on screen allow a difference of 60, 100 pixels one of 24.
        EXPECT_NEAR(static_cast<float>(picture.pixels[colour]), static_cast<float>(screen.pixels[colour]),
                    0.04f * static_cast<float>(screen.pixels[colour]) + 20.0f)
            << seen;
        EXPECT_NEAR(picture.MeanBrightness(colour), screen.MeanBrightness(colour),
                    0.05 * screen.MeanBrightness(colour))
            << "lit as on screen: " << seen;
        // The camera is not refitted for a screenshot, so each colour must also lie in the same
        // place, within 3 pixels.
        EXPECT_NEAR(picture.left[colour], screen.left[colour], 3) << seen;
        EXPECT_NEAR(picture.right[colour], screen.right[colour], 3) << seen;
        EXPECT_NEAR(picture.top[colour], screen.top[colour], 3) << seen;
        EXPECT_NEAR(picture.bottom[colour], screen.bottom[colour], 3) << seen;
    }
    EXPECT_EQ(qAlpha(shot.pixel(0, 0)), 0) << "the background is transparent";
    // The middle of the red bounds stands for the model, which must be opaque although the
    // background is not.
    EXPECT_EQ(qAlpha(shot.pixel((picture.left[0] + picture.right[0]) / 2,
                                (picture.top[0] + picture.bottom[0]) / 2)),
              255);
}

// A see-through brick on the transparent background keeps its own colour, without the light grey
// it was drawn over, and its own alpha where one layer of it covers the background.
TEST_P(OffscreenPicturesGuiTest, AScreenshotKeepsASeeThroughBricksColourAndAlpha)
{
    constexpr u32 kSeeThroughRed = 41;
    constexpr int kSeeThroughAlpha = 150;
    ShippedLibrary::PutBrick(*scenes, *view->GetScene(), 3001, Vector3(4.0f, 3.0f, 0.0f), kSeeThroughRed);
    const QImage shot = Thumbnail(Vector2(), false);
    // When the variable names a folder, the picture is kept there for a look by eye, under a name
    // that tells the two parameter runs apart.
    if (const char* keep = std::getenv("KIVMAKER_KEEP_PICTURES"))
        shot.save(QString::fromStdString(std::string(keep) + "/see-through-" + (GetParam() ? "round" : "square") +
                                         ".png"));

    u32 partial = 0;
    u32 red = 0;
    u32 oneLayer = 0;
    double green = 0.0;
    double blue = 0.0;
    for (int y = 0; y < shot.height(); ++y)
    {
        for (int x = 0; x < shot.width(); ++x)
        {
            const QRgb pixel = shot.pixel(x, y);
            const int alpha = qAlpha(pixel);
            // Opaque bricks and the empty background are skipped, which leaves the pixels where
            // the see-through brick has no opaque brick behind it, along with any soft edges.
            if (alpha == 0 || alpha == 255)
                continue;
            ++partial;
            red += ColourOf(static_cast<u8>(qRed(pixel)), static_cast<u8>(qGreen(pixel)),
                            static_cast<u8>(qBlue(pixel))) == 0;
            // Alphas from 148 to 152 count as one layer. Where two faces of the brick overlap the
            // alpha is higher, so only a tenth of the pixels has to match.
            oneLayer += std::abs(alpha - kSeeThroughAlpha) <= 2;
            green += qGreen(pixel);
            blue += qBlue(pixel);
        }
    }
    // Has to come before the means, which divide by this count.
    ASSERT_GT(partial, 400u) << "the see-through brick shows";
    const std::string seen = std::to_string(partial) + " part-transparent pixels, " + std::to_string(red) +
                             " of them red, " + std::to_string(oneLayer) + " of the brick's alpha, mean green " +
                             std::to_string(green / partial) + ", blue " + std::to_string(blue / partial);
    EXPECT_GT(red, partial * 9 / 10) << seen;
    EXPECT_GT(oneLayer, partial / 10) << seen;
    // With an alpha of 150, grey left in the colour would weigh 105 / 255 and add about 84 of its
    // 204 to green and to blue, more than either limit allows.
    EXPECT_LT(green / partial, 80.0) << "no grey mixed in: " << seen;
    EXPECT_LT(blue / partial, 60.0) << "no grey mixed in: " << seen;
    // ARGB32 keeps the colour of a fully transparent pixel, so this compares the stored grey as
    // well as the alpha.
    EXPECT_EQ(shot.pixel(0, 0), qRgba(204, 204, 204, 0)) << "the background transparent on its light grey";
}

TEST_P(OffscreenPicturesGuiTest, ThePrintAndTheStoredPreviewShowTheWholeModelFramed)
{
    const ColourMap screen = MapColours(OnScreen());
    ASSERT_GT(screen.Total(), 0u) << "the view draws the model";
    {
        SCOPED_TRACE("print");
        const u32 side = PrintCommand::GetPictureSide(kWindowWidth, kWindowHeight);
        const QImage print = PrintPicture(side);
        ExpectFramedModel(MapColours(print), screen);
        // The print picture has no alpha channel, so its background is checked by colour, where
        // the preview's is checked by alpha.
        const QRgb corner = print.pixel(0, 0);
        EXPECT_NEAR(qRed(corner), 204, 2) << "light grey around the model";
        EXPECT_NEAR(qGreen(corner), 204, 2);
        EXPECT_NEAR(qBlue(corner), 204, 2);
    }
    {
        SCOPED_TRACE("stored preview");
        const QImage preview = Thumbnail(Vector2(128.0f, 128.0f), true);
        ASSERT_EQ(preview.width(), 128);
        ASSERT_EQ(preview.height(), 128);
        ExpectFramedModel(MapColours(preview), screen);
        EXPECT_EQ(qAlpha(preview.pixel(0, 0)), 0) << "the background is transparent";
    }
    // The window is drawn as before once the pictures are taken.
    const ColourMap again = MapColours(OnScreen());
    // The counts must be equal without tolerance, since both paints use the same camera and size;
    // a camera left refitted or a changed viewport would show here.
    for (int colour = 0; colour < 4; ++colour)
        EXPECT_EQ(again.pixels[colour], screen.pixels[colour]) << kColourNames[colour];
}

INSTANTIATE_TEST_SUITE_P(RoundEdges, OffscreenPicturesGuiTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& roundEdges) {
                             // The suffix becomes part of the test's name, where Google Test
                             // accepts letters and digits and needs the two to differ.
                             return roundEdges.param ? std::string("On") : std::string("Off");
                         });

} // namespace
} // namespace VARO
