#include "KIVLib/Application/BrickConnectSceneControl.h"

#include "Base/Platform.h"
#include "BrickDatabase/BrickDatabase.h"
#include "BrickDatabase/BrickGeometry.h"
#include "BrickDatabase/Primitive.h"
#include "Connectivity/Brick.h"
#include "Connectivity/Part.h"
#include "Connectivity/PrimitiveElement.h"
#include "Connectivity/Scene.h"
#include "KIVLib/Application/BrickConnectSceneManager.h"
#include "KIVLib/Application/BrickConnectSceneManagerHost.h"
#include "KIVLib/Application/KIVBrickConnect.h"
#include "KIVLib/Commands/UndoManager.h"
#include "OpenGLTestContext.h"
#include "Physics/BulletBrickPhysics.h"
#include "Render/OpenGLRender/OpenGLCrashGuard.h"
#include "Render/OpenGLRender/OpenGLRender.h"
#include "Render/OpenGLRender/RenderTestSupport.h"
#include "Render/OpenGLRender/Texture.h"
#include "Storage/Directory.h"
#include "Storage/RegisterStorageFactories.h"
#include "Storage/RootDirectory.h"
#include "UI/ControlTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace VARO {
namespace {

using namespace Testing;

RefPointer<Directory> OpenFolder(const std::string& native)
{
    return RootDirectory::Get()->OpenDirectory(Platform::NativePathToPath(String(native.c_str())), false);
}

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

class SceneControlRenderGuiTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetOpenGLCrashReport();
        ASSERT_TRUE(context.IsCurrent()) << "no OpenGL context (run under xvfb-run)";
        RegisterStorageFactories();
        const std::filesystem::path database(KIVMAKER_SHIPPED_DATABASE);
        host.userData = OpenFolder(database.parent_path().string());
        preferences->values["userBrickDBDirName"] = String(database.filename().c_str());
        previousProvider = Platform::Get().GetSpecialDirectoryProvider();
        const std::string assets = KIVMAKER_ASSETS;
        Platform::Get().SetSpecialDirectoryProvider(
            [assets](u32 id, bool) { return id == 9 ? OpenFolder(assets) : RefPointer<Directory>(); });
        render = new OpenGLRender(0, context.GetProcAddress());
        ASSERT_TRUE(render->Initialize());
    }

    void Start()
    {
        ASSERT_TRUE(manager->InitializeWithRender(render.Get()));
        controls = new ControlManager(window.Get());
        ASSERT_TRUE(controls->Initialize());
        view = new BrickConnectSceneControl(controls.Get(), manager.Get(), undo.Get(), nullptr);
        ASSERT_TRUE(view->Initialize(nullptr));
        ASSERT_TRUE(view->GetScene());
    }
    void TearDown() override
    {
        view = nullptr;
        if (controls)
            controls->FinalRelease();
        manager->FinalRelease();
        if (render)
            render->FinalRelease();
        Platform::Get().SetSpecialDirectoryProvider(previousProvider);
        EXPECT_FALSE(HasReportedOpenGLCrash());
        ResetOpenGLCrashReport();
    }

    void Put(u32 designID, const Vector3& at, u32 material)
    {
        KIVBrickConnect* creator = manager->GetBrickConnect();
        Primitive* primitive = manager->GetBrickDatabase()->GetPrimitive(designID);
        ASSERT_TRUE(primitive) << designID;
        RefPointer<Brick> brick(creator->CreateBrick(designID));
        RefPointer<Part> part(creator->CreatePart(primitive));
        part->SetBrick(brick.Get());
        Matrix3D placement;
        placement.SetTranslation(at);
        for (u32 bone = 0; bone < primitive->GetBoneCount(); ++bone)
        {
            RefPointer<PrimitiveElement> element(
                creator->CreatePrimitiveElement(primitive, bone, placement * primitive->GetBone(bone).transformation));
            part->SetElement(bone, element.Get());
        }
        for (u32 surface = 0; surface < part->GetNumberOfMaterials(); ++surface)
            part->SetSubMaterial(surface, material);
        Scene::ConnectionResult result;
        ASSERT_TRUE(view->GetScene()->TestInsertWithConnections(brick.Get(), Matrix3D(), result));
        view->GetScene()->Insert(brick.Get(), result);
    }

    // Renders three red bricks framed into a 128 x 128 target and checks the picture.
    void RenderAndCheckModel()
    {
        constexpr u32 kRed = 21;
        Put(3001, Vector3(0.0f, 0.0f, 0.0f), kRed);
        Put(3001, Vector3(0.0f, 0.96f, 0.0f), kRed);
        Put(3003, Vector3(4.0f, 0.0f, 0.0f), kRed);
        ASSERT_FALSE(view->GetMeshRecords().IsEmpty()) << "the scene's notifications build the records";

        Texture::RenderTargetCreateArgs2D args;
        args.format = BufferedAbleRenderControl::BufferPixelFormat;
        args.depthBuffer = true;
        args.width = 128;
        args.height = 128;
        RefPointer<Object> made(render->GetObjectFactory()->Create(typeid(Texture), &args));
        RefPointer<Texture> target(dynamic_cast<Texture*>(made.Get()));
        ASSERT_TRUE(target);

        std::vector<u8> pixels(128 * 128 * 4, 0);
        BrickConnectSceneControl::ImageSurface image;
        image.width = 128;
        image.height = 128;
        image.format = PixelFormats::Make(0x40000420u);
        image.pixels = pixels.data();
        ASSERT_TRUE(view->RenderImage(image, target.Get(), true, true));

        // Blue, green, red, alpha; the background is (0.8, 0.8, 0.8, 0).
        u32 covered = 0;
        u32 reddish = 0;
        std::set<u32> shades;
        for (u32 i = 0; i < 128 * 128; ++i)
        {
            const u8 b = pixels[i * 4];
            const u8 g = pixels[i * 4 + 1];
            const u8 r = pixels[i * 4 + 2];
            const bool background = std::abs(r - 204) <= 2 && std::abs(g - 204) <= 2 && std::abs(b - 204) <= 2;
            if (background)
                continue;
            ++covered;
            if (r > g + 40 && r > b + 40)
                ++reddish;
            shades.insert(r / 16u);
        }
        EXPECT_GT(covered, 128u * 128u / 10) << "the framed model fills a good part of the picture";
        EXPECT_LT(covered, 128u * 128u) << "with background around it";
        EXPECT_GT(reddish, covered * 3 / 4) << "the bricks show their red";
        EXPECT_GE(shades.size(), 3u) << "faces turned differently to the lights get different shades";
    }

    PreferencesScope preferences;
    OpenGLTestContext context;
    RenderHost host;
    RefPointer<OpenGLRender> render;
    RefPointer<BrickConnectSceneManager> manager{new BrickConnectSceneManager(&host)};
    RefPointer<FakeWindow> window{new FakeWindow()};
    RefPointer<ControlManager> controls;
    RefPointer<UndoManager> undo{new UndoManager()};
    RefPointer<BrickConnectSceneControl> view;
    Platform::SpecialDirectoryProvider previousProvider;
};

TEST_F(SceneControlRenderGuiTest, RenderImageDrawsTheModelLitIntoAFramebuffer)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    RenderAndCheckModel();
}

TEST_F(SceneControlRenderGuiTest, RoundEdgedBricksDrawLitIntoAFramebuffer)
{
    host.roundEdges = true;
    // The application chooses this once at start-up, before any geometry is read.
    BrickGeometry::SetLoadRoundEdges(true);
    struct SwitchBack
    {
        ~SwitchBack() { BrickGeometry::SetLoadRoundEdges(false); }
    } switchBack;
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_TRUE(manager->GetUseRoundEdges()) << "the round-edge shaders load";
    RenderAndCheckModel();
}

// Meshes read without their round-edge blocks have no averaged edge normals; the
// round-edge shaders then light them like plain meshes instead of black.
TEST_F(SceneControlRenderGuiTest, RoundEdgeShadersLightMeshesWithoutRoundEdgeData)
{
    host.roundEdges = true;
    ASSERT_FALSE(BrickGeometry::GetLoadRoundEdges());
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_TRUE(manager->GetUseRoundEdges());
    RenderAndCheckModel();
}

TEST_F(SceneControlRenderGuiTest, WithoutShadersTheViewsThreeLightsShadeTheBricks)
{
    host.shaders = false;
    ASSERT_NO_FATAL_FAILURE(Start());
    RenderAndCheckModel();
}

TEST_F(SceneControlRenderGuiTest, TheWindowCaseRefusesAnImageLargerThanTheWindow)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    Put(3001, Vector3(0.0f, 0.0f, 0.0f), 21);
    controls->GetRootLayer()->SetLayerSize(Vector2(200.0f, 100.0f));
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

} // namespace
} // namespace VARO
