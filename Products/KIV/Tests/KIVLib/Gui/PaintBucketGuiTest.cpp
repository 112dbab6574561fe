#include "KIVLib/Tools/SurfacePaintBucketTool.h"

#include "BrickDatabase/BrickDatabase.h"
#include "BrickDatabase/Primitive.h"
#include "Connectivity/Brick.h"
#include "Connectivity/Part.h"
#include "Connectivity/PrimitiveElement.h"
#include "Connectivity/Scene.h"
#include "KIVLib/Application/BrickConnectSceneControl.h"
#include "KIVLib/Application/BrickConnectSceneManager.h"
#include "KIVLib/Application/KIVBrickConnect.h"
#include "KIVLib/Commands/UndoManager.h"
#include "KIVLib/Palettes/MaterialItemControl.h"
#include "Render/OpenGLRender/Camera.h"
#include "Render/OpenGLRender/OpenGLRender.h"
#include "Render/OpenGLRender/RenderTestSupport.h"
#include "Render/OpenGLRender/Texture.h"
#include "ShippedLibrary.h"
#include "Support/OpenGLGuiFixture.h"
#include "UI/ControlTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace VARO {
namespace {

using namespace Testing;

constexpr u32 kPictureSide = 128;
constexpr u32 kBodyRed = 21;
constexpr u32 kPaintBlue = 23;

// The paint bucket on the shipped library, looking straight down on one brick.
class PaintBucketGuiTest : public OpenGLGuiFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(OpenGLGuiFixture::SetUp());
        ASSERT_NO_FATAL_FAILURE(StartRenderer());
        ASSERT_TRUE(manager->InitializeWithRender(render.Get()));
        controls = new ControlManager(window.Get());
        ASSERT_TRUE(controls->Initialize());
        view = new BrickConnectSceneControl(controls.Get(), manager.Get(), undo.Get(), nullptr);
        ASSERT_TRUE(view->Initialize(nullptr));
        view->SetRectangle(Vector2(), Vector2(float(kPictureSide), float(kPictureSide)), false);
        view->GetCamera()->SetView(Vector3(0.0f, 12.0f, 0.0f), Vector3(), Vector3(0.0f, 0.0f, -1.0f));
        view->GetCamera()->UpdateProjection(float(kPictureSide), float(kPictureSide));
    }

    void TearDown() override
    {
        if (manager)
            manager->SetCurrentTool(nullptr);
        bucket = nullptr;
        swatch = nullptr;
        view = nullptr;
        if (controls)
            controls->Shutdown();
        manager->Shutdown();
        undo = nullptr;
        controls = nullptr;
        manager = nullptr;
        OpenGLGuiFixture::TearDown();
    }

    Part* PutRedBrick()
    {
        KIVBrickConnect* creator = manager->GetBrickConnect();
        Primitive* primitive = manager->GetBrickDatabase()->GetPrimitive(3001);
        EXPECT_TRUE(primitive);
        if (!primitive)
            return nullptr;
        RefPointer<Brick> brick(creator->CreateBrick(3001));
        RefPointer<Part> part(creator->CreatePart(primitive));
        part->SetBrick(brick.Get());
        for (u32 bone = 0; bone < primitive->GetBoneCount(); ++bone)
        {
            RefPointer<PrimitiveElement> element(
                creator->CreatePrimitiveElement(primitive, bone, primitive->GetBone(bone).transformation));
            part->SetElement(bone, element.Get());
        }
        for (u32 surface = 0; surface < part->GetNumberOfMaterials(); ++surface)
            part->SetSubMaterial(surface, kBodyRed);
        Scene::ConnectionResult result;
        EXPECT_TRUE(view->GetScene()->TestInsertWithConnections(brick.Get(), Matrix3D(), result));
        view->GetScene()->Insert(brick.Get(), result);
        return part.Get();
    }

    // How many pixels of the view's picture are mostly red and mostly blue.
    std::pair<u32, u32> RedAndBlue()
    {
        Texture::RenderTargetCreateArgs2D args;
        args.format = BufferedAbleRenderControl::BufferPixelFormat;
        args.depthBuffer = true;
        args.width = kPictureSide;
        args.height = kPictureSide;
        RefPointer<Object> made(render->GetObjectFactory()->Create(typeid(Texture), &args));
        RefPointer<Texture> target(dynamic_cast<Texture*>(made.Get()));
        EXPECT_TRUE(target);
        std::vector<u8> pixels(kPictureSide * kPictureSide * 4, 0);
        BrickConnectSceneControl::ImageSurface image;
        image.width = kPictureSide;
        image.height = kPictureSide;
        image.format = PixelFormats::Make(0x40000420u);
        image.pixels = pixels.data();
        EXPECT_TRUE(target && view->RenderImage(image, target.Get(), false, true));
        u32 red = 0;
        u32 blue = 0;
        for (u32 i = 0; i < kPictureSide * kPictureSide; ++i)
        {
            const int b = pixels[i * 4];
            const int g = pixels[i * 4 + 1];
            const int r = pixels[i * 4 + 2];
            red += (r > g + 40 && r > b + 40) ? 1 : 0;
            blue += (b > g + 40 && b > r + 40) ? 1 : 0;
        }
        return {red, blue};
    }

    PreferencesScope preferences;
    ShippedLibrary library{preferences};
    RefPointer<BrickConnectSceneManager> manager{new BrickConnectSceneManager(&library)};
    RefPointer<FakeWindow> window{new FakeWindow()};
    RefPointer<ControlManager> controls;
    RefPointer<UndoManager> undo{new UndoManager()};
    RefPointer<BrickConnectSceneControl> view;
    RefPointer<MaterialItemControl> swatch;
    RefPointer<SurfacePaintBucketTool> bucket{new SurfacePaintBucketTool()};
};

TEST_F(PaintBucketGuiTest, AClickPaintsTheBricksPixelsAndUndoBringsTheOldColourBack)
{
    Part* part = PutRedBrick();
    ASSERT_TRUE(part);
    swatch = new MaterialItemControl(controls.Get(), manager->GetBrickDatabase());
    swatch->SetMaterialID(kPaintBlue);
    ASSERT_TRUE(bucket->Initialize(render.Get(), manager.Get()));
    bucket->SetSwatch(swatch.Get());
    manager->SetSceneControl(view.Get());
    manager->SetCurrentTool(bucket.Get());

    const auto [redBefore, blueBefore] = RedAndBlue();
    ASSERT_GT(redBefore, kPictureSide * kPictureSide / 20) << "the brick fills part of the picture";
    EXPECT_EQ(blueBefore, 0u);

    const Vector2 centre(kPictureSide / 2.0f, kPictureSide / 2.0f);
    bucket->OnMouseMoved(view.Get(), centre);
    ASSERT_TRUE(bucket->IsPreviewShown());
    const auto [redHovered, blueHovered] = RedAndBlue();
    EXPECT_EQ(blueHovered, 0u) << "a picture taken while hovering never shows the preview";
    EXPECT_EQ(redHovered, redBefore);

    bucket->OnMousePressed(view.Get(), centre, 0);
    bucket->OnMouseReleased(view.Get(), centre, 0);
    ASSERT_EQ(undo->GetUndoStack().GetSize(), 1u);
    const auto [redPainted, bluePainted] = RedAndBlue();
    EXPECT_GT(bluePainted, redBefore / 2) << "the brick shows the new colour";
    EXPECT_LT(redPainted, redBefore / 2);

    undo->Undo();
    const auto [redUndone, blueUndone] = RedAndBlue();
    EXPECT_EQ(blueUndone, 0u);
    EXPECT_EQ(redUndone, redBefore);
}

} // namespace
} // namespace VARO
