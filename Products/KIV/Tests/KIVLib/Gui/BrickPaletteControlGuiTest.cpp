/*
 * Draws a brick palette control into an offscreen framebuffer and checks both its child controls
 * and the pixels they leave there. SetUp starts the scene manager on the renderer, fills a palette
 * from a bag read off disk and builds the control over both. The test looks at the closed control,
 * toggles its first divider open and paints again. TearDown releases the pieces in reverse and
 * empties the static group tables.
 */
#include "KIVLib/Palettes/BrickPaletteControl.h"

#include "Base/Platform.h"
#include "BrickDatabase/BrickDatabase.h"
#include "KIVLib/BuildingView/BrickConnectSceneManager.h"
#include "KIVLib/BuildingView/BrickConnectSceneManagerHost.h"
#include "KIVLib/Core/BrickPalette.h"
#include "KIVLib/Core/BrickPaletteBagLoaderPAXML.h"
#include "KIVLib/Palettes/BricksControl.h"
#include "KIVLib/Palettes/PaletteMaterialControl.h"
#include "Physics/BulletBrickPhysics.h"
#include "Render/OpenGLRender/RenderTestSupport.h"
#include "ShippedLibrary.h"
#include "Storage/Directory.h"
#include "Storage/RegisterStorageFactories.h"
#include "Storage/RootDirectory.h"
#include "UI/Gui/AssetFolderServices.h"
#include "UI/Gui/ControlManagerGuiTest.h"
#include "UI/ToggleControl.h"

#include <QImage>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace VARO {
namespace {

using namespace Testing;

// The palette control over the shipped bag of the default brand, drawn by a control manager
// into a 512 x 256 framebuffer from the shipped brick library and asset folder.
class BrickPaletteControlGuiTest : public ControlManagerGuiTest<512, 256>
{
protected:
    void SetUp() override
    {
        ControlManagerGuiTest<512, 256>::SetUp();
        ASSERT_TRUE(scenes->InitializeWithRender(render.Get()));
        ASSERT_TRUE(BrickPalette::LoadMainGroupMap(*ShippedLibrary::OpenFolder(KIVMAKER_SHIPPED_DATABASE)));

        RefPointer<Directory> bagFolder =
            ShippedLibrary::OpenFolder(std::string(KIVMAKER_ASSETS) + "/Palettes/KIV");
        ASSERT_TRUE(bagFolder);
        BrickPalette::Bag bag;
        PaletteNames names;
        ASSERT_TRUE(BrickPaletteBagLoaderPAXML().Load(*bagFolder, bag, *scenes->GetBrickDatabase(), names));
        palette = Make<BrickPalette>(KIVBrand);
        palette->AddBag(bag);

        panel = Make<PaletteMaterialControl>(manager.Get(), scenes.Get(), 10, 8);
        ASSERT_TRUE(panel->CreateSkin(manager->GetRootLayer(), nullptr));
        control = Make<BrickPaletteControl>(manager.Get(), scenes.Get(), panel.Get(), nullptr, true);
        // The control covers the whole framebuffer, so positions of its children serve directly as
        // pixel positions in the painted image.
        ASSERT_TRUE(control->Create(manager->GetBackground(), nullptr, 7, Rect(0, 0, 512, 256), 0, true));
        // Cells of 64 x 64 fit 8 across and 4 down; Drawn and the expected positions rely on this
        // size.
        ASSERT_TRUE(control->Initialize(Vector2(64, 64)));
        ASSERT_TRUE(control->SetBrickPalette(palette.Get()));
    }

    void TearDown() override
    {
        // TearDown also runs after a failed assertion in SetUp, when the panel or the control may
        // not exist yet.
        if (control)
            control->SetParent(nullptr, nullptr);
        if (panel)
            panel->SetParent(nullptr, nullptr);
        control = nullptr;
        panel = nullptr;
        palette = nullptr;
        scenes->Shutdown();
        scenes = nullptr;
        ControlManagerGuiTest<512, 256>::TearDown();
        // These tables are static, not part of the fixture, so entries left in them would still be
        // there for the next test in the process.
        BrickPalette::DisplayMainGroupMap().Clear();
        BrickPalette::MainGroupOrderList().Clear();
    }

    QImage Paint()
    {
        // Queued loads are worked off before drawing; the limit of 1000 updates keeps a load that
        // never ends from hanging the test.
        for (int tick = 0; tick < 1000 && scenes->GetQueuedLazyLoadCount() > 0; ++tick)
            scenes->Update();
        manager->OnPaint(nullptr);
        return framebuffer->toImage().convertToFormat(QImage::Format_ARGB32);
    }

    // The share of the cell's pixels that are not the black framebuffer.
    static double Drawn(const QImage& image, const Vector2& topLeft)
    {
        // The mask drops alpha, so opaque black counts as undrawn. Of the 64 * 64 = 4096 pixels, a
        // share above 0.05 takes at least 205. The whole cell must lie inside the image.
        int drawn = 0;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                drawn += (image.pixel(static_cast<int>(topLeft.x) + x, static_cast<int>(topLeft.y) + y) &
                          0xFFFFFFu) != 0;
        return drawn / 4096.0;
    }

    // Declaration order matters: library is built from preferences and scenes from the address of
    // library, and destruction runs the other way.
    PreferencesScope preferences;
    AssetFolderServices services;
    ShippedLibrary library{preferences};
    RefPointer<BrickConnectSceneManager> scenes = Make<BrickConnectSceneManager>(&library);
    RefPointer<BrickPalette> palette;
    RefPointer<PaletteMaterialControl> panel;
    RefPointer<BrickPaletteControl> control;
};

TEST_F(BrickPaletteControlGuiTest, DividerAndBrickPicturesAreDrawn)
{
    ASSERT_GT(control->GetItems().GetSize(), 20u);
    // Closed, every section is its divider alone, each with its group's own picture.
    ASSERT_GT(control->GetNumberOfControls(), 1u);
    Control* firstDivider = control->GetControlsBegin()->Get();
    auto* divider = dynamic_cast<ToggleControl*>(firstDivider);
    ASSERT_NE(divider, nullptr);
    EXPECT_EQ(firstDivider->GetRect(), Rect(0, 0, 64, 64));
    const QImage closed = Paint();
    EXPECT_GT(Drawn(closed, Vector2(0, 0)), 0.5);

    // Opened, the first section's bricks fill the rows under its divider's and show their
    // pictures.
    divider->SetToggled(true);
    ASSERT_GT(control->GetNumberOfControls(), 2u);
    auto* item = dynamic_cast<BricksControl*>((control->GetControlsBegin() + 1)->Get());
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetPosition(), Vector2(0, 64));
    // Paint empties the load queue before it draws, so whatever this first drawing queues is
    // loaded only by the second call, whose picture is the one checked.
    Paint();
    const QImage opened = Paint();
    EXPECT_FALSE(item->GetMeshes().IsEmpty());
    EXPECT_GT(Drawn(opened, Vector2(0, 64)), 0.05);
    EXPECT_GT(Drawn(opened, Vector2(0, 0)), 0.5);
}

} // namespace
} // namespace VARO
