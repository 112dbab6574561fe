/*
 * Tests the panel that lists the colour variants of one brick design, and the badge that shows a
 * count on an item. A helper builds a palette with a chosen number of colours of the same brick
 * and asks the panel to show them. The tests then read the panel's size and visibility, or move
 * the pointer through the simulated window. The panel, window and services come from the shared
 * fixture.
 */
#include "KIVLib/Palettes/MaterialControl.h"

#include "KIVLib/Palettes/BrickCountBadge.h"
#include "KIVLib/Core/MaterialBrickFilter.h"
#include "PaletteControlTestSupport.h"
#include "UI/BrickCountAugmentation.h"
#include "UI/FramedTextControl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace VARO {
namespace {

using namespace Testing;
using namespace PaletteTest;

class MaterialControlTest : public PaletteControlFixture
{
protected:
    // The first `count` colours of the 2x4 brick, shown by the panel.
    bool ShowVariants(u32 count)
    {
        // The count must not exceed 9, the length of this table; the loop below does not check it.
        static const u32 colours[] = {White, Red, Blue, Black, OldBrown, 2, 3, 4, 5};
        RefPointer<BrickPalette::Bag> bag = MakeBag({});
        for (u32 index = 0; index < count; ++index)
            bag->AddBrick(*MakeBrick(*database, Brick2x4, {colours[index]}), 1, *database);
        palette = MakePalette({bag});
        // The palette has to be set before the call below, which looks for variants in it. The
        // first brick only names the design, and the result is false when no variant is shown.
        panel->SetBrickPalette(palette.Get());
        return panel->ShowBricksOfDesign(palette->GetBricksBegin()->Get(), nullptr);
    }

    // Kept beyond the helper so that a test can hand the same palette to another panel.
    RefPointer<BrickPalette> palette;
};

TEST_F(MaterialControlTest, ThePanelHoldsItsVariantsInRowsOfEight)
{
    // Each further column or row adds 64 pixels. One variant needs 73 by 78; eight need 73 + 7 *
    // 64 = 521 across; the ninth starts a second row, 78 + 64 = 142 high.
    const struct
    {
        u32 variants;
        Vector2 size;
    } cases[] = {{8, Vector2(521, 78)}, {9, Vector2(521, 142)}, {1, Vector2(73, 78)}};
    for (const auto& c : cases)
    {
        ASSERT_TRUE(ShowVariants(c.variants)) << c.variants;
        EXPECT_EQ(panel->GetSize(), c.size) << c.variants;
        EXPECT_EQ(panel->GetMatrix()->GetNumberOfControls(), c.variants);
        EXPECT_TRUE(panel->IsVisible());
        // Drawn in front of its siblings.
        EXPECT_EQ(panel->GetParent()->GetLastChild(), panel.Get());
    }
}

TEST_F(MaterialControlTest, NothingAcceptedShowsNothing)
{
    // The three colours shown are White, Red and Blue, so a filter for Glass leaves nothing.
    const RefPointer<MaterialBrickFilter> glass = Make<MaterialBrickFilter>(Glass);
    panel->SetBrickFilter(glass.Get());
    EXPECT_FALSE(ShowVariants(3));
    EXPECT_FALSE(panel->IsVisible());
}

TEST_F(MaterialControlTest, APanelWithoutColumnsIsRefused)
{
    // The final 0 is the number of columns. Ignoring the failed CreateSkin does not help a caller:
    // showing is refused as well, even with a palette whose variants the normal panel has just
    // shown.
    RefPointer<PaletteMaterialControl> flat(new PaletteMaterialControl(manager.Get(), scenes.Get(), 10, 0));
    EXPECT_FALSE(flat->CreateSkin(manager->GetRootLayer(), nullptr));
    ASSERT_TRUE(ShowVariants(2));
    flat->SetBrickPalette(palette.Get());
    EXPECT_FALSE(flat->ShowBricksOfDesign(palette->GetBricksBegin()->Get(), nullptr));
    EXPECT_FALSE(flat->IsVisible());
}

TEST_F(MaterialControlTest, TheMouseLeavingThePanelClosesIt)
{
    ASSERT_TRUE(ShowVariants(3));
    // The pointer has to be on the panel first, or the second move would not count as leaving it.
    window->OnMouseMove(Vector2(40, 30));
    window->PumpMessages();
    EXPECT_TRUE(panel->IsVisible());
    window->OnMouseMove(Vector2(600, 400));
    window->PumpMessages();
    EXPECT_FALSE(panel->IsVisible());
}

TEST_F(MaterialControlTest, CountBadgesTellWhatIsLeftAndShortages)
{
    ASSERT_TRUE(ShowVariants(1));
    Control* item = panel->GetMatrix()->GetControlsBegin()->Get();
    auto* label = dynamic_cast<FramedTextControl*>(BrickCountAugmentation::Find(item)->GetLabel());
    ASSERT_NE(label, nullptr);
    EXPECT_FALSE(label->IsVisible());
    // A shortage, meaning a count below zero, takes the picture piece 10 pixels further right and
    // font 15. Zero is not a shortage and looks like a positive count. It comes last to show that
    // the normal look returns after a shortage.
    const struct
    {
        s32 left;
        const char* text;
        Rect picture;
        u32 font;
    } cases[] = {{1, "1", Rect(374, 27, 381, 34), 0},
                 {-2, "-2", Rect(384, 27, 391, 34), 15},
                 {0, "0", Rect(374, 27, 381, 34), 0}};
    for (const auto& c : cases)
    {
        BrickCountBadge::Show(item, c.left);
        EXPECT_TRUE(label->IsVisible());
        EXPECT_EQ(ToStd(label->GetText()), c.text);
        EXPECT_EQ(label->GetImageRect(), c.picture) << c.left;
        // Reads the latest font request, so no other font may be requested between Show and this
        // check.
        EXPECT_EQ(services.fontIndices.back(), c.font) << c.left;
    }
    BrickCountBadge::Hide(item);
    EXPECT_FALSE(label->IsVisible());
}

} // namespace
} // namespace VARO
