/*
 * Draws shipped bricks off screen through a scene view and judges the result by its pixels:
 * coverage, colour, shading, framing and the look of the floor. SetUp points the storage, the
 * preferences and the asset lookup at the shipped data and starts the renderer. A test may then
 * change the host's switches before it calls Start, which builds the manager, the controls and the
 * view in that order. Bricks enter through Put, pictures come back as rows of four-byte pixels,
 * and the checks compare them with the grey clear colour or with points projected through the
 * camera. The floor test needs no view and drives the grid and the render queue itself.
 */
#include "KIVLib/BuildingView/BrickConnectSceneControl.h"

#include "Base/Platform.h"
#include "BrickDatabase/BrickDatabase.h"
#include "BrickDatabase/BrickGeometry.h"
#include "BrickDatabase/Primitive.h"
#include "Connectivity/Brick.h"
#include "Connectivity/Part.h"
#include "Connectivity/PrimitiveElement.h"
#include "Connectivity/Scene.h"
#include "Connectivity/StorageScene2.h"
#include "KIVLib/BuildingView/BrickConnectSceneManager.h"
#include "KIVLib/BuildingView/BrickConnectSceneManagerHost.h"
#include "KIVLib/BuildingView/KIVBrickConnect.h"
#include "KIVLib/Application/KIVUtilities.h"
#include "KIVLib/Core/UndoManager.h"
#include "Physics/BulletBrickPhysics.h"
#include "Render/OpenGLRender/Camera.h"
#include "Render/OpenGLRender/DynamicGrid.h"
#include "Render/OpenGLRender/OpenGLCrashGuard.h"
#include "Render/OpenGLRender/OpenGLRender.h"
#include "Render/OpenGLRender/RenderQueue.h"
#include "Render/OpenGLRender/RenderTestSupport.h"
#include "Render/OpenGLRender/Texture.h"
#include "Storage/Directory.h"
#include "Storage/Path.h"
#include "Storage/RegisterStorageFactories.h"
#include "Storage/RootDirectory.h"
#include "ShippedLibrary.h"
#include "Support/OpenGLGuiFixture.h"
#include "UI/ControlTestSupport.h"

#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace VARO {
namespace {

using namespace Testing;

// Converts the native path first, because the root directory opens paths in the storage layer's
// own notation.
RefPointer<Directory> OpenFolder(const std::string& native)
{
    return RootDirectory::Get()->OpenDirectory(Platform::NativePathToPath(String(native.c_str())), false);
}

// Answers the manager's questions from plain fields, so a test picks the drawing path by setting
// roundEdges or shaders before Start. A call to SwitchOffRoundEdges is remembered:
// GetUseRoundEdges answers false from then on.
class RenderHost : public BrickConnectSceneManagerHost
{
public:
    bool GetUseShadersInScene() const override { return shaders; }
    bool GetUseShadersInPalette() const override { return true; }
    bool GetUseRoundEdges() const override { return roundEdges; }
    void SwitchOffRoundEdges() override { roundEdges = false; }
    RefPointer<Directory> GetUserDataDirectory() override { return userData; }
    BaseBrickPhysics* GetBrickPhysics() override { return BulletBrickPhysics::GetInstance(); }

    bool roundEdges = false;
    bool shaders = true;
    RefPointer<Directory> userData;
};

class SceneControlRenderGuiTest : public OpenGLGuiFixture
{
protected:
    // The base fixture goes first, and each nested step is wrapped so that its fatal failure also
    // ends this function; an ASSERT by itself only leaves the function it stands in.
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(OpenGLGuiFixture::SetUp());
        RegisterStorageFactories();
        const std::filesystem::path database(KIVMAKER_SHIPPED_DATABASE);
        // The database path is handed over in two halves: the host gets the parent folder and the
        // preference gets the last component. For a path ending in data/bricks, the folder would
        // be data and the preference bricks.
        host.userData = OpenFolder(database.parent_path().string());
        preferences->values["userBrickDBDirName"] = String(database.filename().c_str());
        // The provider belongs to the whole process, so the old one is kept here for TearDown to
        // put back.
        previousProvider = Platform::Get().GetSpecialDirectoryProvider();
        const std::string assets = KIVMAKER_ASSETS;
        // Only id 9 leads to the asset folder; every other id gets a null pointer. The path is
        // captured by value because the provider outlives this function.
        Platform::Get().SetSpecialDirectoryProvider(
            [assets](u32 id, bool) { return id == 9 ? OpenFolder(assets) : RefPointer<Directory>(); });
        ASSERT_NO_FATAL_FAILURE(StartRenderer());
    }

    // Kept apart from SetUp so that a test can set the host's switches before the manager
    // initializes. The view comes last because it is built from the raw pointers of the controls
    // and the manager, both of which have to be initialized by then.
    void Start()
    {
        ASSERT_TRUE(manager->InitializeWithRender(render.Get()));
        controls = Make<ControlManager>(window.Get());
        ASSERT_TRUE(controls->Initialize());
        view = Make<BrickConnectSceneControl>(controls.Get(), manager.Get(), undo.Get(), nullptr);
        ASSERT_TRUE(view->Initialize(nullptr));
        ASSERT_TRUE(view->GetScene());
    }
    // Releases things from the user down to the used: the view goes before the controls, undo
    // manager and manager whose pointers it was given, and the base fixture's TearDown comes last.
    // The controls are still null when a test never called Start, as in the floor test, hence the
    // check.
    void TearDown() override
    {
        view = nullptr;
        if (controls)
            controls->Shutdown();
        manager->Shutdown();
        // Their meshes and buffers go while the renderer is still there.
        undo = nullptr;
        controls = nullptr;
        manager = nullptr;
        Platform::Get().SetSpecialDirectoryProvider(previousProvider);
        OpenGLGuiFixture::TearDown();
    }

    void Put(u32 designID, const Vector3& at, u32 material)
    {
        ShippedLibrary::PutBrick(*manager, *view->GetScene(), designID, at, material);
    }

    // The view framed into a 128 x 128 target, as blue, green, red, alpha.
    void TakePicture(std::vector<u8>& pixels)
    {
        ASSERT_TRUE(ShippedLibrary::RenderPicture(*view, *render, 128, 128, true, pixels));
    }

    // Renders three red bricks framed into a 128 x 128 target and checks the picture.
    void RenderAndCheckModel()
    {
        constexpr u32 kRed = 21;
        // The second brick sits exactly one brick height, 0.96, above the first and so stands on
        // it; the third is moved 4 units along x, clear of both. That gives the picture tops,
        // sides and a gap.
        Put(3001, Vector3(0.0f, 0.0f, 0.0f), kRed);
        Put(3001, Vector3(0.0f, 0.96f, 0.0f), kRed);
        Put(3003, Vector3(4.0f, 0.0f, 0.0f), kRed);
        ASSERT_FALSE(view->GetMeshRecords().IsEmpty()) << "the scene's notifications build the records";

        std::vector<u8> pixels;
        ASSERT_NO_FATAL_FAILURE(TakePicture(pixels));

        // Blue, green, red, alpha; the background is (0.8, 0.8, 0.8, 0).
        u32 covered = 0;
        u32 reddish = 0;
        std::set<u32> shades;
        for (u32 i = 0; i < 128 * 128; ++i)
        {
            const u8 b = pixels[i * 4];
            const u8 g = pixels[i * 4 + 1];
            const u8 r = pixels[i * 4 + 2];
            // The clear colour 0.8 becomes 0.8 * 255 = 204 in a byte, and 2 levels either way
            // allow for rounding. The bytes are promoted to int before the subtraction, so a
            // darker pixel gives a negative difference rather than a wrapped one.
            const bool background =
                std::abs(r - 204) <= 2 && std::abs(g - 204) <= 2 && std::abs(b - 204) <= 2;
            if (background)
                continue;
            ++covered;
            // Red has to lead both other channels by more than 40 levels, which a grey or nearly
            // grey pixel cannot do however bright it is.
            if (r > g + 40 && r > b + 40)
                ++reddish;
            // Sixteen levels share one band, so tiny differences seldom count as new shades: red
            // 180 falls in band 11 and red 120 in band 7. Flat, unlit bricks would give too few
            // bands for the check below.
            shades.insert(r / 16u);
        }
        // A tenth of the 16384 pixels is 1638. The upper bound fails a picture without a single
        // background pixel, such as one where the camera sits too close.
        EXPECT_GT(covered, 128u * 128u / 10) << "the framed model fills a good part of the picture";
        EXPECT_LT(covered, 128u * 128u) << "with background around it";
        EXPECT_GT(reddish, covered * 3 / 4) << "the bricks show their red";
        EXPECT_GE(shades.size(), 3u) << "faces turned differently to the lights get different shades";
    }

    // The view's own camera sized to W x H and framed as after loading a model without a
    // stored camera; the picture is what the view shows.
    std::vector<u8> RenderDefaultView(u32 width, u32 height)
    {
        // The view takes its size before the camera is framed, so that the framing is worked out
        // for the same proportions as the picture. The empty StorageScene2 plays the model without
        // a stored camera, and passing false afterwards keeps RenderPicture from fitting the
        // camera again.
        view->SetRectangle(Vector2(), Vector2(static_cast<float>(width), static_cast<float>(height)), false);
        StorageScene2 withoutCamera;
        view->ApplyStoredCamera(&withoutCamera);
        return RenderPicture(width, height, false);
    }

    // Blue, green, red, alpha rows, top row first; the background is (0.8, 0.8, 0.8, 0).
    std::vector<u8> RenderPicture(u32 width, u32 height, bool fitCamera)
    {
        std::vector<u8> pixels;
        // EXPECT rather than ASSERT, because a fatal assertion can only be used in a function that
        // returns void. After a failure the caller still receives the vector and goes on.
        EXPECT_TRUE(ShippedLibrary::RenderPicture(*view, *render, width, height, fitCamera, pixels));
        return pixels;
    }

    RefPointer<Texture> MakeTarget(u32 width, u32 height)
    {
        return ShippedLibrary::MakePictureTarget(*render, width, height);
    }

    PreferencesScope preferences;
    // Declared before the manager, which is constructed with its address: members are built in
    // order of declaration and destroyed in reverse, so the host outlives the manager.
    RenderHost host;
    RefPointer<BrickConnectSceneManager> manager = Make<BrickConnectSceneManager>(&host);
    RefPointer<FakeWindow> window = Make<FakeWindow>();
    RefPointer<ControlManager> controls;
    RefPointer<UndoManager> undo = Make<UndoManager>();
    RefPointer<BrickConnectSceneControl> view;
    Platform::SpecialDirectoryProvider previousProvider;
};

// Uses the host's defaults, shaders on and round edges off; the later variants change one switch
// each and repeat the same picture checks.
TEST_F(SceneControlRenderGuiTest, RenderImageDrawsTheModelLitIntoAFramebuffer)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    RenderAndCheckModel();
}

// Lays 70 bricks out in rows of ten, 4 units apart, so brick 37 stands at x = 28, z = 12. They are
// then dropped and listed anew in one call, which leaves meshes waiting to be built; taking the
// picture has to finish them all before it draws.
TEST_F(SceneControlRenderGuiTest, APictureTakenWhileMeshesArePendingShowsTheWholeModel)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    for (u32 i = 0; i < 70; ++i)
        Put(3003, Vector3(4.0f * static_cast<float>(i % 10), 0.0f, 4.0f * static_cast<float>(i / 10)), 21);
    // Listed again as one large change, the way a load lists its bricks.
    BasicArray<RigidElement*> rigids;
    // Collects the elements into a separate list, since the two updates below replace the records
    // they are read from. The first update passes that list as removed, the second as added.
    for (const BrickConnectSceneControl::BIBrick& record : view->GetMeshRecords())
        rigids.Append(record.element);
    ASSERT_EQ(rigids.GetSize(), 70u);
    view->UpdateRigidElementMeshes({}, {}, rigids);
    view->UpdateRigidElementMeshes(rigids, {}, {});
    // Without meshes still waiting at this point, the checks after the picture would pass without
    // having tested anything.
    ASSERT_TRUE(view->HasPendingMeshes());

    std::vector<u8> pixels;
    ASSERT_NO_FATAL_FAILURE(TakePicture(pixels));
    EXPECT_FALSE(view->HasPendingMeshes());
    for (const BrickConnectSceneControl::BIBrick& record : view->GetMeshRecords())
        EXPECT_FALSE(record.meshes.IsEmpty());
}

TEST_F(SceneControlRenderGuiTest, RoundEdgedBricksDrawLitIntoAFramebuffer)
{
    host.roundEdges = true;
    // The application chooses this once at start-up, before any geometry is read.
    BrickGeometry::SetLoadRoundEdges(true);
    // The load flag is shared by the whole process. A destructor puts it back even when an ASSERT
    // leaves the test early, and RoundEdgeShadersLightMeshesWithoutRoundEdgeData relies on finding
    // it false.
    struct SwitchBack
    {
        ~SwitchBack() { BrickGeometry::SetLoadRoundEdges(false); }
    } switchBack;
    ASSERT_NO_FATAL_FAILURE(Start());
    // The manager can fall back to plain shading through the host, and the plain picture would
    // satisfy the same checks, so the round-edge path has to be confirmed before drawing.
    ASSERT_TRUE(manager->GetUseRoundEdges()) << "the round-edge shaders load";
    RenderAndCheckModel();
}

// Meshes read without their round-edge blocks have no averaged edge normals; the
// round-edge shaders then light them like plain meshes instead of black.
TEST_F(SceneControlRenderGuiTest, RoundEdgeShadersLightMeshesWithoutRoundEdgeData)
{
    host.roundEdges = true;
    // Sets the case apart from the test above: here the shaders are on while the geometry is read
    // without its round-edge data. Had the flag stayed true, both tests would cover the same path.
    ASSERT_FALSE(BrickGeometry::GetLoadRoundEdges());
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_TRUE(manager->GetUseRoundEdges());
    RenderAndCheckModel();
}

// The demand for at least three shades of red in RenderAndCheckModel is what shows the lights at
// work here, as evenly lit bricks would give fewer.
TEST_F(SceneControlRenderGuiTest, WithoutShadersTheViewsThreeLightsShadeTheBricks)
{
    host.shaders = false;
    ASSERT_NO_FATAL_FAILURE(Start());
    RenderAndCheckModel();
}

// Passes no render target, so the image has to fit the window's root layer of 200 x 100. At 128 x
// 128 the width fits but the height does not, which is enough for a refusal; cut down to 128 x 100
// the same call succeeds.
TEST_F(SceneControlRenderGuiTest, TheWindowCaseRefusesAnImageLargerThanTheWindow)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    Put(3001, Vector3(0.0f, 0.0f, 0.0f), 21);
    controls->GetRootLayer()->SetLayerSize(Vector2(200.0f, 100.0f));
    // Three bytes for each pixel, all set to 7, so that a refused call which still wrote something
    // would show up in the comparison below. The buffer is made for 128 rows and therefore also
    // holds the later 100.
    std::vector<u8> pixels(128 * 128 * 3, 7);
    BrickConnectSceneControl::ImageSurface image;
    image.width = 128;
    image.height = 128;
    image.format = PixelFormats::Make(0x20u);
    image.pixels = pixels.data();
    EXPECT_FALSE(view->RenderImage(image, nullptr, true, true));
    EXPECT_EQ(pixels, std::vector<u8>(128 * 128 * 3, 7)) << "nothing drawn or read";
    image.height = 100;
    EXPECT_TRUE(view->RenderImage(image, nullptr, true, true));
}

// Saves over an existing file that is longer than the new picture. If the file were overwritten in
// place without being cut to length, it would keep its 40000 bytes and the size check at the end
// would catch it.
TEST_F(SceneControlRenderGuiTest, AThumbnailOfTheViewsOwnSizeReplacesTheOldPicture)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    Put(3001, Vector3(0.0f, 0.0f, 0.0f), 21);
    controls->GetRootLayer()->SetLayerSize(Vector2(200.0f, 100.0f));
    view->SetSize(Vector2(120.0f, 90.0f));
    const std::string native =
        (std::filesystem::temp_directory_path() / "kivmaker-thumbnail-test.png").string();
    std::filesystem::remove(native);
    {
        // The inner block closes the stream, which flushes the filler to disk before the thumbnail
        // is written over it.
        std::ofstream old(native, std::ios::binary);
        old << std::string(40000, 'x');
    }
    Path file;
    file.SetFromElement(OpenFolder(std::filesystem::temp_directory_path().string()).Get());
    ASSERT_TRUE(file.Append(String("kivmaker-thumbnail-test.png")));
    Vector2 size;

    ASSERT_TRUE(KIVUtilities::Get()->RenderThumbnailPNG(view.Get(), file, size, true, true));

    EXPECT_EQ(size, Vector2(120.0f, 90.0f));
    // Reads the file back through Qt, so the dimensions come from what was really stored and not
    // only from the size the call reported.
    const QImage written(QString::fromStdString(native));
    EXPECT_EQ(written.width(), 120);
    EXPECT_EQ(written.height(), 90);
    // Shorter than the old file: nothing of it is left behind.
    EXPECT_LT(std::filesystem::file_size(native), 40000u);
    std::filesystem::remove(native);
}

// What the user sees: colours, framing and the floor.

// The shipped 2x4 brick: 1.6 wide in x, 3.2 long in z, 0.96 high without its studs.
constexpr float kBrickHeight = 0.96f;
constexpr float kBrickLength = 3.2f;

// Colour in byte levels from 0 to 255, held as floats so that averages keep their fractions.
// Spread is the gap between the strongest and weakest channel, and it is 0 for pure grey.
struct Rgb
{
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;

    float Channel(int i) const { return i == 0 ? r : i == 1 ? g : b; }
    float Sum() const { return r + g + b; }
    float Spread() const { return std::max({r, g, b}) - std::min({r, g, b}); }
    // Degrees around the colour wheel.
    float Hue() const
    {
        const float top = std::max({r, g, b});
        const float spread = Spread();
        // Grey has no hue, and dividing by its zero spread has to be avoided. The 0 returned is
        // the same value as pure red, so callers look at Spread before they trust a hue.
        if (spread <= 0.0f)
            return 0.0f;
        // The strongest channel picks a third of the wheel and the other two give the offset
        // inside it. For the blue (30, 90, 168) the spread is 138, so 4 + (30 - 90) / 138 = 3.57,
        // or about 214 degrees.
        float hue = top == r   ? (g - b) / spread
                    : top == g ? 2.0f + (b - r) / spread
                               : 4.0f + (r - g) / spread;
        hue *= 60.0f;
        // A red that leans towards blue comes out negative: (180, 0, 10) gives about -3.3, which
        // is turned into 356.7.
        return hue < 0.0f ? hue + 360.0f : hue;
    }
};

// The shorter way round the wheel, for hues from 0 to 360. Hues of 350 and 10 lie 340 apart by
// subtraction, but the result is 20.
float HueDistance(float a, float b)
{
    const float apart = std::fabs(a - b);
    return std::min(apart, 360.0f - apart);
}

// The mean of the 3 x 3 pixels around (x, y) of a blue, green, red, alpha picture.
Rgb PixelsAround(const std::vector<u8>& pixels, u32 width, int x, int y)
{
    // The point has to lie at least one pixel inside the picture on every side, since the
    // neighbours are read without a bounds check. Averaging nine pixels keeps a single odd one
    // from deciding a colour check.
    Rgb sum;
    for (int dy = -1; dy <= 1; ++dy)
    {
        for (int dx = -1; dx <= 1; ++dx)
        {
            const std::size_t at =
                (static_cast<std::size_t>(y + dy) * width + static_cast<std::size_t>(x + dx)) * 4;
            sum.b += pixels[at] / 9.0f;
            sum.g += pixels[at + 1] / 9.0f;
            sum.r += pixels[at + 2] / 9.0f;
        }
    }
    return sum;
}

// Where a world point lands in a width x height picture, top row 0.
Vector2 Project(const Camera& camera, const Vector3& point, u32 width, u32 height)
{
    // Points are row vectors multiplied from the left, so w takes its factors from elements 3, 7,
    // 11 and 15. Dividing by w leaves -1 to 1 across the picture, and y is flipped because it
    // points up there while rows count down. In a 400 x 300 picture, (0.5, 0.5) lands at (300,
    // 75).
    const Vector3 eye = point * camera.GetViewMatrix();
    const float* m = camera.GetProjectionMatrix().m;
    const float w = eye.x * m[3] + eye.y * m[7] + eye.z * m[11] + m[15];
    const float x = (eye.x * m[0] + eye.y * m[4] + eye.z * m[8] + m[12]) / w;
    const float y = (eye.x * m[1] + eye.y * m[5] + eye.z * m[9] + m[13]) / w;
    return Vector2((x + 1.0f) * 0.5f * static_cast<float>(width),
                   (1.0f - y) * 0.5f * static_cast<float>(height));
}

TEST_F(SceneControlRenderGuiTest, AWallKeepsItsColoursOnFacesTurnedToTheViewAndBrighterTops)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    const struct
    {
        const char* name;
        u32 material;
        Rgb colour;
    } columns[] = {
        {"white", 1, {244, 244, 244}},
        {"red", 21, {180, 0, 0}},
        {"blue", 23, {30, 90, 168}},
        {"yellow", 24, {250, 200, 10}},
    };
    // Each colour a column of two 2x4 bricks (1.6 wide in x, 0.96 high, 3.2 long in z), the
    // columns end to end along z: a wall whose long face (+x) and end (+z) face the view.
    for (u32 column = 0; column < 4; ++column)
    {
        for (u32 row = 0; row < 2; ++row)
            Put(3001,
                Vector3(0.0f, kBrickHeight * static_cast<float>(row),
                        kBrickLength * static_cast<float>(column)),
                columns[column].material);
    }

    constexpr u32 kWidth = 400;
    constexpr u32 kHeight = 300;
    const std::vector<u8> pixels = RenderDefaultView(kWidth, kHeight);
    // Fetched after the picture was taken, so that Project uses the framing the pixels were drawn
    // with.
    const Camera& camera = *view->GetCamera();
    for (u32 column = 0; column < 4; ++column)
    {
        SCOPED_TRACE(columns[column].name);
        const float middleZ = kBrickLength * static_cast<float>(column);
        // The lower brick's long face, and the upper brick's top between its studs.
        const Vector2 sideAt = Project(camera, Vector3(0.8f, 0.5f * kBrickHeight, middleZ), kWidth, kHeight);
        // Two bricks high is y = 1.92, at the middle of the brick in x and z, where no stud
        // stands. The side point above uses x = 0.8, half the brick's width, and y = 0.48, half
        // its height.
        const Vector2 topAt = Project(camera, Vector3(0.0f, 2.0f * kBrickHeight, middleZ), kWidth, kHeight);
        const Rgb side = PixelsAround(pixels, kWidth, static_cast<int>(sideAt.x), static_cast<int>(sideAt.y));
        const Rgb top = PixelsAround(pixels, kWidth, static_cast<int>(topAt.x), static_cast<int>(topAt.y));
        const Rgb& colour = columns[column].colour;
        const std::string seen = "side (" + std::to_string(side.r) + ", " + std::to_string(side.g) + ", " +
                                 std::to_string(side.b) + "), top (" + std::to_string(top.r) + ", " +
                                 std::to_string(top.g) + ", " + std::to_string(top.b) + ")";
        for (int channel = 0; channel < 3; ++channel)
        {
            // Weak channels say little about whether a colour was kept: red's green and blue are 0
            // and would pass with any value. For the strong ones the floor is 70 percent, so red's
            // 180 needs at least 126.
            if (colour.Channel(channel) < 40.0f)
                continue;
            EXPECT_GE(side.Channel(channel), 0.7f * colour.Channel(channel))
                << "channel " << channel << ": " << seen;
        }
        EXPECT_GT(top.Sum(), side.Sum() * 1.05f) << seen;
        // White has a spread of 0 and therefore no usable hue, so it takes the other branch and
        // only has to stay nearly grey. Red, blue and yellow have spreads of 180, 138 and 240 and
        // are compared by hue, which shading changes far less than brightness.
        if (colour.Spread() > 60.0f)
        {
            EXPECT_LT(HueDistance(side.Hue(), colour.Hue()), 12.0f) << seen;
            EXPECT_LT(HueDistance(top.Hue(), colour.Hue()), 12.0f) << seen;
        }
        else
        {
            EXPECT_LT(side.Spread(), 24.0f) << "white stays white: " << seen;
            EXPECT_LT(top.Spread(), 24.0f) << "white stays white: " << seen;
        }
    }
}

// Finds the box of pixels that differ from the background and checks its margins, size and centre
// for a tall, a long and a small model, so that either direction of the view can be the one that
// limits the framing.
TEST_F(SceneControlRenderGuiTest, ALoadedModelIsFramedWithAMarginAndCentred)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    const struct
    {
        const char* name;
        u32 bricks;
        Vector3 step;
    } models[] = {
        // Loose bricks with room for the studs between them: the placement test refuses the
        // fifth brick of a connected stack today, and framing does not care about connections.
        {"a tall tower", 14, Vector3(0.0f, kBrickHeight + 0.2f, 0.0f)},
        {"a long wall", 14, Vector3(0.0f, 0.0f, kBrickLength)},
        {"a single brick", 1, Vector3()},
    };
    constexpr u32 kWidth = 320;
    constexpr u32 kHeight = 240;
    for (const auto& model : models)
    {
        SCOPED_TRACE(model.name);
        view->Clear();
        for (u32 brick = 0; brick < model.bricks; ++brick)
            Put(3001, model.step * static_cast<float>(brick), 21);
        const std::vector<u8> pixels = RenderDefaultView(kWidth, kHeight);

        // Starts inside out, with the minima past the far edge and the maxima at -1. Any drawn
        // pixel corrects all four, while an empty picture leaves right below left and fails the
        // assertion after the loops.
        int left = kWidth;
        int right = -1;
        int top = kHeight;
        int bottom = -1;
        for (u32 y = 0; y < kHeight; ++y)
        {
            for (u32 x = 0; x < kWidth; ++x)
            {
                const u8* pixel = &pixels[(static_cast<std::size_t>(y) * kWidth + x) * 4];
                if (std::abs(pixel[0] - 204) <= 3 && std::abs(pixel[1] - 204) <= 3 &&
                    std::abs(pixel[2] - 204) <= 3)
                    continue;
                left = std::min(left, static_cast<int>(x));
                right = std::max(right, static_cast<int>(x));
                top = std::min(top, static_cast<int>(y));
                bottom = std::max(bottom, static_cast<int>(y));
            }
        }
        ASSERT_GE(right, left) << "the model is in the picture";
        const std::string box = "model at x " + std::to_string(left) + ".." + std::to_string(right) + ", y " +
                                std::to_string(top) + ".." + std::to_string(bottom);
        // About a tenth of the view on every side; the tighter of the two directions shows it.
        const float marginX = 0.06f * kWidth;
        // Set at 6 percent, looser than the tenth named above: 19.2 pixels across and 14.4 down,
        // so the model has to stay within columns 20 to 299 and rows 15 to 224.
        const float marginY = 0.06f * kHeight;
        EXPECT_GE(left, marginX) << box;
        EXPECT_LE(right, kWidth - 1 - marginX) << box;
        EXPECT_GE(top, marginY) << box;
        EXPECT_LE(bottom, kHeight - 1 - marginY) << box;
        // Takes the larger share of the two directions, since a tower fills the height but little
        // of the width. A tenth left free on both sides makes about 0.8, which clears the 0.7
        // asked for.
        const float filled = std::max(static_cast<float>(right - left + 1) / kWidth,
                                      static_cast<float>(bottom - top + 1) / kHeight);
        EXPECT_GT(filled, 0.7f) << "the model fills the view but for the margin: " << box;
        // The middle of the box may be off by 5 percent of the view, that is 16 pixels across and
        // 12 down.
        EXPECT_NEAR((left + right) * 0.5f, kWidth * 0.5f, 0.05f * kWidth) << box;
        EXPECT_NEAR((top + bottom) * 0.5f, kHeight * 0.5f, 0.05f * kHeight) << box;
    }
}

// The floor under a large model seen from low down towards the horizon: near rows show
// their lines, far rows melt into an even tone instead of speckles and moiré.
TEST_F(SceneControlRenderGuiTest, TheFloorFadesTowardsTheHorizonWithoutSpeckle)
{
    constexpr u32 kWidth = 400;
    constexpr u32 kHeight = 300;
    RefPointer<DynamicGrid> grid = Make<DynamicGrid>();
    ASSERT_TRUE(grid->Initialize(render.Get()));
    RefPointer<Camera> camera = Make<Camera>(0.9f, 1500.0f, 80.0f, 1400.0f, 1);
    camera->SetView(Vector3(3.0f, 6.0f, 60.0f), Vector3(0.0f, 0.0f, 20.0f), Vector3(0.0f, 1.0f, 0.0f));
    camera->UpdateProjection(kWidth, kHeight);
    BoundingBox floor(-400.0f, 0.0f, -400.0f, 400.0f, 0.0f, 400.0f);
    // The second argument is the vector from the target back to the camera, here (3, 6, 40). The
    // floor box is flat at y = 0 and reaches 400 units each way from the origin.
    grid->Update(camera->GetPosition(), camera->GetPosition() - camera->GetTarget(), floor, nullptr, false);

    RefPointer<Texture> target = MakeTarget(kWidth, kHeight);
    ASSERT_TRUE(target);
    std::vector<u8> pixels(kWidth * kHeight * 4, 0);
    render->BeginFrame();
    render->SetRenderTarget(target.Get());
    render->SetViewport(Rect(0.0f, 0.0f, static_cast<float>(kWidth), static_cast<float>(kHeight)));
    render->SetClearColor(Color(0.8f, 0.8f, 0.8f, 0.0f));
    render->Clear(Render::kClearColor | Render::kClearDepth);
    render->EnableDepthTest(true);
    render->SetViewMatrix(camera->GetViewMatrix());
    render->SetProjectionMatrix(camera->GetProjectionMatrix());
    // Rendering the grid fills queue 5, and the queue's Draw puts it on the target. The queue is
    // cleared afterwards so that nothing is left over for a later frame, and the pixels are read
    // while the target is still set.
    grid->Render(render.Get(), 5);
    render->GetRenderQueue(5)->Draw(0.02f, true, true);
    render->GetRenderQueue(5)->Clear();
    render->ReadPixels(pixels.data(), kWidth, kHeight, 0, 0, false, true);
    render->SetRenderTarget(nullptr);
    render->EndFrame();

    // How far each pixel stands out from its eight neighbours, in grey levels.
    const auto standOut = [&pixels](u32 x, u32 y) {
        // Averages the three colour bytes, so their order in the pixel does not matter. An even
        // area stands out by 0; a one-pixel line of 100 on a ground of 200 has neighbours
        // averaging 175 and stands out by 75.
        const auto grey = [&pixels](u32 px, u32 py) {
            const u8* p = &pixels[(static_cast<std::size_t>(py) * kWidth + px) * 4];
            return (p[0] + p[1] + p[2]) / 3.0f;
        };
        float around = 0.0f;
        for (int dy = -1; dy <= 1; ++dy)
        {
            for (int dx = -1; dx <= 1; ++dx)
            {
                // The offsets become unsigned here, and adding -1 wraps round to the pixel before.
                // That holds only while x and y are at least 1, which the loops below ensure.
                if (dx != 0 || dy != 0)
                    around += grey(x + dx, y + dy) / 8.0f;
            }
        }
        return std::fabs(grey(x, y) - around);
    };
    // The largest stand-out among the rows between two distances straight ahead.
    const auto largestStandOut = [&](float nearZ, float farZ) {
        // The camera looks down the z axis towards smaller values, so farther points lie higher in
        // the picture and the far distance gives the first row. Two rows are trimmed at each end
        // to keep the neighbours inside the band.
        const int firstRow =
            static_cast<int>(Project(*camera, Vector3(0.0f, 0.0f, farZ), kWidth, kHeight).y) + 2;
        const int lastRow =
            static_cast<int>(Project(*camera, Vector3(0.0f, 0.0f, nearZ), kWidth, kHeight).y) - 2;
        // An empty band would leave largest at 0, and the far check, which wants a small number,
        // would then pass without looking at a pixel.
        EXPECT_LT(firstRow, lastRow);
        float largest = 0.0f;
        for (int y = std::max(firstRow, 1); y <= std::min(lastRow, static_cast<int>(kHeight) - 2); ++y)
        {
            // Only the middle three fifths of each row are read, columns 80 to 319.
            for (u32 x = kWidth / 5; x < kWidth * 4 / 5; ++x)
                largest = std::max(largest, standOut(x, static_cast<u32>(y)));
        }
        return largest;
    };
    // With the camera at z = 60, these rows lie 22 to 28 units ahead, and the far ones below 180
    // to 440. The near check also keeps the far one honest, because a floor that was never drawn
    // would show no speckle either.
    EXPECT_GT(largestStandOut(38.0f, 32.0f), 20.0f) << "near rows show the grid's lines";
    EXPECT_LT(largestStandOut(-120.0f, -380.0f), 6.0f) << "far rows show no speckle";
}

} // namespace
} // namespace VARO
