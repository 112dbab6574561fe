/*
 * Drives the paint bucket through hover, click and undo on one red brick and judges the results by
 * counting red and blue pixels in rendered pictures. The fixture starts the renderer, the scene
 * manager, the controls and the view in that order, and TearDown lets them go in reverse.
 * RedAndBlue renders the view afresh on each call, so the counts taken between the steps show what
 * the scene holds at that moment. The tool, its swatch and the view are joined in the test itself,
 * after the brick is placed.
 */
#include "KIVLib/Tools/SurfacePaintBucketTool.h"

#include "Connectivity/Scene.h"
#include "KIVLib/BuildingView/BrickConnectSceneControl.h"
#include "KIVLib/BuildingView/BrickConnectSceneManager.h"
#include "KIVLib/Core/UndoManager.h"
#include "KIVLib/Palettes/MaterialItemControl.h"
#include "Render/OpenGLRender/Camera.h"
#include "Render/OpenGLRender/OpenGLRender.h"
#include "Render/OpenGLRender/RenderTestSupport.h"
#include "ShippedLibrary.h"
#include "Support/OpenGLGuiFixture.h"
#include "UI/ControlTestSupport.h"

#include <gtest/gtest.h>

#include <utility>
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
        controls = Make<ControlManager>(window.Get());
        ASSERT_TRUE(controls->Initialize());
        view = Make<BrickConnectSceneControl>(controls.Get(), manager.Get(), undo.Get(), nullptr);
        ASSERT_TRUE(view->Initialize(nullptr));
        view->SetRectangle(Vector2(), Vector2(float(kPictureSide), float(kPictureSide)), false);
        // The camera looks along the y axis, so the up vector must not be parallel to y; negative
        // z serves as up in the picture instead.
        view->GetCamera()->SetView(Vector3(0.0f, 12.0f, 0.0f), Vector3(), Vector3(0.0f, 0.0f, -1.0f));
        view->GetCamera()->UpdateProjection(float(kPictureSide), float(kPictureSide));
    }

    void TearDown() override
    {
        // The tool, the view and the managers let go of their meshes while the renderer lives.
        if (manager)
            manager->SetCurrentTool(nullptr);
        bucket = nullptr;
        swatch = nullptr;
        view = nullptr;
        if (controls)
            controls->Shutdown();
        controls = nullptr;
        // The manager shuts down after the view has been released and before the base class's
        // TearDown.
        manager->Shutdown();
        manager = nullptr;
        undo = nullptr;
        OpenGLGuiFixture::TearDown();
    }

    // How many pixels of the view's picture are mostly red and mostly blue.
    std::pair<u32, u32> RedAndBlue()
    {
        std::vector<u8> pixels;
        EXPECT_TRUE(ShippedLibrary::RenderPicture(*view, *render, kPictureSide, kPictureSide, false, pixels));
        u32 red = 0;
        u32 blue = 0;
        // Four bytes make a pixel, in the order blue, green, red, alpha. The i + 3 bound skips an
        // incomplete pixel and an empty buffer.
        for (std::size_t i = 0; i + 3 < pixels.size(); i += 4)
        {
            const int b = pixels[i];
            const int g = pixels[i + 1];
            const int r = pixels[i + 2];
            // The margin of 40 keeps greys out: 200, 30, 30 counts as red, while 204, 204, 204
            // counts as neither. A pixel cannot count as both.
            red += (r > g + 40 && r > b + 40) ? 1 : 0;
            blue += (b > g + 40 && b > r + 40) ? 1 : 0;
        }
        return {red, blue};
    }

    PreferencesScope preferences;
    // The scene manager below keeps a pointer to this library, so the library is declared first
    // and destroyed after it.
    ShippedLibrary library{preferences};
    RefPointer<BrickConnectSceneManager> manager = Make<BrickConnectSceneManager>(&library);
    RefPointer<FakeWindow> window = Make<FakeWindow>();
    RefPointer<ControlManager> controls;
    RefPointer<UndoManager> undo = Make<UndoManager>();
    RefPointer<BrickConnectSceneControl> view;
    RefPointer<MaterialItemControl> swatch;
    RefPointer<SurfacePaintBucketTool> bucket = Make<SurfacePaintBucketTool>();
};

TEST_F(PaintBucketGuiTest, AClickPaintsTheBricksPixelsAndUndoBringsTheOldColourBack)
{
    ASSERT_NO_FATAL_FAILURE(ShippedLibrary::PutBrick(*manager, *view->GetScene(), 3001, Vector3(), kBodyRed));
    swatch = Make<MaterialItemControl>(controls.Get(), manager->GetBrickDatabase());
    swatch->SetMaterialID(kPaintBlue);
    ASSERT_TRUE(bucket->Initialize(render.Get(), manager.Get()));
    bucket->SetSwatch(swatch.Get());
    manager->SetSceneControl(view.Get());
    manager->SetCurrentTool(bucket.Get());

    const auto [redBefore, blueBefore] = RedAndBlue();
    // A twentieth of 128 x 128 is 819 pixels. Without this floor the later comparisons with
    // redBefore could pass on an almost empty picture.
    ASSERT_GT(redBefore, kPictureSide * kPictureSide / 20) << "the brick fills part of the picture";
    EXPECT_EQ(blueBefore, 0u);

    // The camera looks at the origin, where the brick stands, so the middle of the picture at 64,
    // 64 is sure to hit it.
    const Vector2 centre(kPictureSide / 2.0f, kPictureSide / 2.0f);
    bucket->OnMouseMoved(view.Get(), centre);
    // The preview has to be up at this point, or the picture below would prove nothing about
    // leaving it out.
    ASSERT_TRUE(bucket->IsPreviewShown());
    const auto [redHovered, blueHovered] = RedAndBlue();
    EXPECT_EQ(blueHovered, 0u) << "a picture taken while hovering never shows the preview";
    EXPECT_EQ(redHovered, redBefore);

    bucket->OnMousePressed(view.Get(), centre, 0);
    bucket->OnMouseReleased(view.Get(), centre, 0);
    // Press and release together must leave exactly one step, so that the single Undo below takes
    // back the whole click.
    ASSERT_EQ(undo->GetUndoStack().GetSize(), 1u);
    const auto [redPainted, bluePainted] = RedAndBlue();
    EXPECT_GT(bluePainted, redBefore / 2) << "the brick shows the new colour";
    EXPECT_LT(redPainted, redBefore / 2);

    undo->Undo();
    const auto [redUndone, blueUndone] = RedAndBlue();
    EXPECT_EQ(blueUndone, 0u);
    // The count must return exactly, since the camera and the scene are the same as for the first
    // picture.
    EXPECT_EQ(redUndone, redBefore);
}

} // namespace
} // namespace VARO
