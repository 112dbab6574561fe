/*
 * Drives the brick palette control through dividers, filters, mouse input and preferences, and
 * checks which cells it shows and where. A test first calls MakeControl, whose argument decides
 * whether the groups get dividers, and then hands over a palette with SetBrickPalette. Cells lists
 * the shown cells in order, "d5" for the divider of group 5 and "3040/26" for a design and its
 * material. Item counts through the control's items whether they are shown or not, so its indices
 * do not shift when a section closes or a filter hides something. Listeners have to be connected
 * before the action they are to hear.
 */
#include "KIVLib/Palettes/BrickPaletteControl.h"

#include "Connectivity/PrimitiveElementBrick.h"
#include "KIVLib/Core/BoxBrickFilter.h"
#include "KIVLib/Core/MaterialBrickFilter.h"
#include "KIVLib/Palettes/MaterialPickerAugmentation.h"
#include "PaletteControlTestSupport.h"
#include "UI/RenderControl.h"
#include "UI/StandardTextTooltipAugmentation.h"
#include "UI/ToggleControl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace VARO {
namespace {

using namespace Testing;
using namespace PaletteTest;
using CellList = std::vector<std::string>;

// Keeps the reported states in order, so a test can check both how often the control spoke and
// what it said.
class FoldingListener : public BrickPaletteControlObserver
{
public:
    void OnMainGroupToggled(bool expanded) override { heard.push_back(expanded); }
    std::vector<bool> heard;
};

// Stores the addresses of the pressed bricks, which lets a test check that the very record of an
// item was handed over and not an equal one.
class PressListener : public BricksControlItemPressedObserver
{
public:
    void OnBrickItemPressed(const PrimitiveElementBrick& brick) override { pressed.push_back(&brick); }
    std::vector<const PrimitiveElementBrick*> pressed;
};

class BrickPaletteControlTest : public PaletteControlFixture
{
protected:
    // Whether the item shows a picker mark.
    static bool ShowsMark(BricksControl* item)
    {
        // An item may have no picker, a disabled one or one with a hidden mark. Each of these
        // counts as showing no mark.
        RefPointer<ControlAugmentation> augmentation;
        if (!item->GetAugmentation(MaterialPickerAugmentation::Name(), augmentation))
            return false;
        auto* picker = dynamic_cast<MaterialPickerAugmentation*>(augmentation.Get());
        return picker && picker->IsEnabled() && picker->GetMark()->IsVisible();
    }

    // Gives one entry per item, hidden items included, so the positions match Item. A hidden item
    // counts as unmarked whatever its picker says.
    std::vector<bool> Marks() const
    {
        std::vector<bool> marks;
        for (const RefPointer<BricksControl>& item : control->GetItems())
            marks.push_back(item->IsVisible() && ShowsMark(item.Get()));
        return marks;
    }
};

TEST_F(BrickPaletteControlTest, SectionsStartClosedAndOpenOneAtATime)
{
    MakeControl(true);
    EXPECT_TRUE(control->AreAllMainGroupsCollapsed());
    // Connected before the palette is set, so the single entry expected below also proves that
    // filling the control reports no toggling.
    RefPointer<FoldingListener> folding = Make<FoldingListener>();
    folding->Connect(control.Get());
    ASSERT_TRUE(control->SetBrickPalette(NineBricks().Get()));
    ASSERT_EQ(control->GetItems().GetSize(), 9u);
    // The nine bricks are three designs in three colours, each design in a group of its own. With
    // the sections closed only the dividers take cells.
    EXPECT_EQ(Cells(), (CellList{"d5", "d7", "d9"}));
    EXPECT_TRUE(control->AreAllMainGroupsCollapsed());

    control->GetDivider(7)->SetToggled(true);
    EXPECT_EQ(Cells(), (CellList{"d5", "d7", "3040/26", "3040/21", "3040/23", "d9"}));
    EXPECT_EQ(folding->heard, std::vector<bool>{true});
    EXPECT_FALSE(control->AreAllMainGroupsCollapsed());
    // Hidden items keep no cell and are not shown.
    EXPECT_FALSE(Item(0)->IsVisible());
    EXPECT_TRUE(Item(3)->IsVisible());

    // Another palette keeps the state of the groups both have.
    ASSERT_TRUE(control->SetBrickPalette(MakePalette({MakeBag({{Slope, White}, {Brick2x2, Red}})}).Get()));
    // Group 7 was open and shows its slope at once. Group 5 was closed and stays so, and group 9
    // has no brick here and loses its divider.
    EXPECT_EQ(Cells(), (CellList{"d5", "d7", "3040/1"}));
}

// An opened section's bricks take whole rows under the row of its divider: the dividers beside
// and before it stay where they were, those after it keep their column and move down by whole
// rows, and closing the section puts them back.
TEST_F(BrickPaletteControlTest, OpeningASectionMovesTheTilesAfterItStraightDown)
{
    MakeControl(true);
    // At a width of 128 two tiles of 64 fit in a row, so three dividers fill one row and start a
    // second.
    control->SetSize(Vector2(128, 0));
    ASSERT_TRUE(control->SetBrickPalette(NineBricks().Get()));
    const auto at = [&](u32 group) { return control->GetDivider(group)->GetPosition(); };
    EXPECT_EQ(at(5), Vector2(0, 0));
    EXPECT_EQ(at(7), Vector2(64, 0));
    EXPECT_EQ(at(9), Vector2(0, 64));
    EXPECT_EQ(control->GetSize().y, 128.0f);

    // Three bricks in two columns need two rows, at y = 64 and y = 128. The divider of group 9
    // therefore moves from 64 to 64 + 2 * 64 = 192, and the height grows from 128 to 256.
    control->GetDivider(5)->SetToggled(true);
    EXPECT_EQ(Cells(), (CellList{"d5", "3001/26", "3001/21", "3001/23", "d7", "d9"}));
    EXPECT_EQ(at(5), Vector2(0, 0));
    EXPECT_EQ(at(7), Vector2(64, 0)) << "the divider beside the opened one stays";
    EXPECT_EQ(Item(0)->GetPosition(), Vector2(0, 64));
    EXPECT_EQ(Item(1)->GetPosition(), Vector2(64, 64));
    EXPECT_EQ(Item(2)->GetPosition(), Vector2(0, 128));
    EXPECT_EQ(at(9), Vector2(0, 192)) << "two rows further down, in its own column";
    EXPECT_EQ(control->GetSize().y, 256.0f);

    // Two open sections of one row follow each other under it, each from a row of its own.
    control->GetDivider(7)->SetToggled(true);
    // The first section fills the rows at 64 and 128, its last row only half. The second still
    // starts a new row at 192, takes 256 as well and pushes group 9 to 320.
    EXPECT_EQ(Item(3)->GetPosition(), Vector2(0, 192));
    EXPECT_EQ(Item(5)->GetPosition(), Vector2(0, 256));
    EXPECT_EQ(at(9), Vector2(0, 320));

    control->CollapseAllMainGroups();
    EXPECT_EQ(at(7), Vector2(64, 0));
    EXPECT_EQ(at(9), Vector2(0, 64));
    EXPECT_EQ(control->GetSize().y, 128.0f);
}

TEST_F(BrickPaletteControlTest, WithoutDividersEveryAcceptedItemTakesACell)
{
    // Without dividers there is nothing to open, so the bricks are shown as soon as the palette is
    // set.
    MakeControl(false);
    ASSERT_TRUE(control->SetBrickPalette(NineBricks().Get()));
    EXPECT_EQ(Cells(), (CellList{"3001/26", "3001/21", "3001/23", "3040/26", "3040/21", "3040/23", "4000/26", "4000/21",
                              "4000/23"}));
    for (u32 group : {5u, 7u, 9u})
        EXPECT_EQ(control->GetDivider(group), nullptr);
    // The cells are placed row by row at the control's width.
    EXPECT_EQ(Item(1)->GetPosition(), Vector2(64, 0));
}

TEST_F(BrickPaletteControlTest, CollapseAndExpandAllTellTheObserversOnce)
{
    // The listener is connected after the palette is set, so it hears only the two bulk calls and
    // the single toggle at the end.
    MakeControl(true);
    ASSERT_TRUE(control->SetBrickPalette(NineBricks().Get()));
    RefPointer<FoldingListener> folding = Make<FoldingListener>();
    folding->Connect(control.Get());

    control->ExpandAllMainGroups();
    // Three dividers and nine bricks make twelve cells.
    EXPECT_EQ(Cells().size(), 12u);
    EXPECT_FALSE(control->AreAllMainGroupsCollapsed());
    control->CollapseAllMainGroups();
    EXPECT_EQ(Cells(), (CellList{"d5", "d7", "d9"}));
    EXPECT_TRUE(control->AreAllMainGroupsCollapsed());
    // Each bulk call switches three sections but is reported once, with the state that was
    // reached.
    EXPECT_EQ(folding->heard, (std::vector<bool>{true, false}));
    // The dividers are heard again afterwards.
    control->GetDivider(5)->SetToggled(true);
    EXPECT_EQ(folding->heard.size(), 3u);
}

// A run is a row of neighbouring items of one design in different materials. With materials hidden
// only its first accepted item keeps a cell, and its mark tells that others stand behind it.
TEST_F(BrickPaletteControlTest, HideMaterialsShowsOneMarkedItemPerRun)
{
    MakeControl(false);
    ASSERT_TRUE(control->SetBrickPalette(NineBricks().Get()));
    control->SetHideMaterials(true);
    EXPECT_EQ(Cells(), (CellList{"3001/26", "3040/26", "4000/26"}));
    // Nine items form three runs of three, so the heads are items 0, 3 and 6.
    EXPECT_EQ(Marks(), (std::vector<bool>{true, false, false, true, false, false, true, false, false}));

    // One colour left of each design: no run has a follower, so no mark shows.
    const RefPointer<MaterialBrickFilter> blue = Make<MaterialBrickFilter>(Blue);
    // The filter is applied while materials are still hidden, so the run heads have to be found
    // anew: blue was the last of each run and now stands alone.
    control->SetFilter(blue.Get());
    EXPECT_EQ(Cells(), (CellList{"3001/23", "3040/23", "4000/23"}));
    EXPECT_EQ(Marks(), std::vector<bool>(9, false));

    control->ClearFilters();
    control->SetHideMaterials(false);
    EXPECT_EQ(Cells().size(), 9u);
    // The marks go away with the mode, although each design has three colours again.
    EXPECT_EQ(Marks(), std::vector<bool>(9, false));
}

TEST_F(BrickPaletteControlTest, ARejectedItemInsideARunDoesNotBreakIt)
{
    MakeControl(false);
    // Black and blue are in both bags and red only in the first, so a filter on the second bag
    // rejects the middle item of the run.
    const RefPointer<BrickPalette::Bag> chosen = MakeBag({{Brick2x4, Black}, {Brick2x4, Blue}});
    const RefPointer<BrickPalette> palette =
        MakePalette({MakeBag({{Brick2x4, Red}, {Brick2x4, Blue}, {Brick2x4, Black}}), chosen});
    ASSERT_TRUE(control->SetBrickPalette(palette.Get()));
    control->SetHideMaterials(true);
    const RefPointer<BoxBrickFilter> bag = Make<BoxBrickFilter>(BagOf(*palette, 1));
    control->SetFilter(bag.Get());
    // Black, (red rejected), blue: one run whose head is marked.
    EXPECT_EQ(Cells(), (CellList{"3001/26"}));
    EXPECT_TRUE(ShowsMark(Item(0)));
    // Item 1 is hidden because the filter rejects it, item 2 because it follows the head of its
    // run. If red broke the run, blue would get a cell of its own.
    EXPECT_FALSE(Item(1)->IsVisible());
    EXPECT_FALSE(Item(2)->IsVisible());
}

TEST_F(BrickPaletteControlTest, APrimaryPressHandsTheBrickOverAtOnce)
{
    MakeControl(false);
    ASSERT_TRUE(control->SetBrickPalette(NineBricks().Get()));
    RefPointer<PressListener> listener = Make<PressListener>();
    listener->Connect(control.Get());

    // The counts are running totals of one listener. The other buttons come first, so a wrong
    // reaction to them is seen before the primary press adds its entry.
    const struct
    {
        u32 button;
        size_t heard;
    } presses[] = {{1, 0}, {2, 0}, {0, 1}};
    for (const auto& press : presses)
    {
        // The point lies in the second cell, which spans x from 64 to 128 in the first row, so the
        // press belongs to item 1.
        window->OnMouseMove(Vector2(96, 30));
        window->OnMouseDown(Vector2(96, 30), press.button);
        window->PumpMessages();
        // Heard before the button goes up.
        EXPECT_EQ(listener->pressed.size(), press.heard) << "button " << press.button;
        window->OnMouseUp(Vector2(96, 30), press.button);
        window->PumpMessages();
    }
    // Checked once more after the last release: letting the button go must not hand the brick over
    // a second time.
    ASSERT_EQ(listener->pressed.size(), 1u);
    EXPECT_EQ(listener->pressed[0], Item(1)->GetFirstBrickRecord());
}

TEST_F(BrickPaletteControlTest, ClearingFiltersKeepsTheSearchText)
{
    MakeControl(false);
    // The red slope is in both bags but makes a single item, so the palette has three items. Each
    // bag alone accepts two of them, and the slope is the one they share.
    const RefPointer<BrickPalette> palette =
        MakePalette({MakeBag({{Brick2x4, Red}, {Slope, Red}}, 1, "first"),
                     MakeBag({{Slope, Red}, {Plate, Red}}, 1, "second")});
    ASSERT_TRUE(control->SetBrickPalette(palette.Get()));
    const RefPointer<BoxBrickFilter> first(new BoxBrickFilter(BagOf(*palette, 0)));
    const RefPointer<BoxBrickFilter> second = Make<BoxBrickFilter>(BagOf(*palette, 1));

    control->SetFilter(first.Get());
    EXPECT_EQ(Cells(), (CellList{"3001/21", "3040/21"}));
    // A second bag replaces the first in both filters.
    control->SetFilter(second.Get());
    EXPECT_EQ(Cells(), (CellList{"3040/21", "4000/21"}));
    // The replaced filter must also leave the list of bag filters, or two bags would seem to be
    // chosen.
    ASSERT_EQ(control->GetBoxFilter()->GetFilters().GetSize(), 1u);
    EXPECT_EQ(control->GetBoxFilter()->GetFilters()[0].Get(), second.Get());

    // Taking the kind off removes every bag filter from the active filter, only the given
    // one from the bag filters.
    control->RemoveFiltersOfKind(first.Get());
    EXPECT_EQ(Cells().size(), 3u);
    EXPECT_EQ(control->GetBoxFilter()->GetFilters().GetSize(), 1u);

    // Text and bag filter are both active before the clearing. Afterwards the slope alone is left,
    // which shows that the text still counts and the bag filter is gone.
    control->SetBrickFilterDescription(String("Slope"));
    control->SetFilter(first.Get());
    control->ClearFilters();
    EXPECT_EQ(Cells(), (CellList{"3040/21"}));
    EXPECT_TRUE(control->GetBoxFilter()->GetFilters().IsEmpty());
}

TEST_F(BrickPaletteControlTest, TheTooltipPreferenceSwitchesEveryTooltipAtOnce)
{
    MakeControl(false);
    ASSERT_TRUE(control->SetBrickPalette(NineBricks().Get()));
    // The text is fetched from the item's augmentation on each call, so the same lambda sees the
    // state before and after the preference changes.
    const auto tooltipText = [](BricksControl* item) {
        RefPointer<ControlAugmentation> augmentation;
        EXPECT_TRUE(item->GetAugmentation(String("tooltip"), augmentation));
        auto* tooltip = dynamic_cast<StandardTextTooltipAugmentation*>(augmentation.Get());
        return tooltip ? ToStd(tooltip->GetText()) : std::string();
    };
    EXPECT_EQ(tooltipText(Item(3)), "Slope 45 2x1");

    // The control is neither rebuilt nor given its palette again; the change of the preference
    // alone has to reach the existing tooltips.
    preferences->SetPreference(String("ShowExtendedBrickToolTip"), String("1"));
    EXPECT_TRUE(control->GetExtendedTooltips());
    const std::string extended = tooltipText(Item(3));
    // The extended text keeps the plain name and adds the design number, so both are searched for
    // instead of comparing the full wording.
    EXPECT_NE(extended.find("Slope 45 2x1"), std::string::npos);
    EXPECT_NE(extended.find("3040"), std::string::npos);

    // A value that is no bool leaves the switch as it was.
    preferences->SetPreference(String("ShowExtendedBrickToolTip"), String("perhaps"));
    EXPECT_TRUE(control->GetExtendedTooltips());
}

TEST_F(BrickPaletteControlTest, AChosenVariantIsHandedOverAsAPressedItem)
{
    MakeControl(false);
    ASSERT_TRUE(control->SetBrickPalette(NineBricks().Get()));
    RefPointer<PressListener> listener = Make<PressListener>();
    listener->Connect(control.Get());
    // Opens the panel of variants for the slope design, as item 3 is the first slope. The
    // control's listener is already connected and must hear a choice made in this other control.
    ASSERT_TRUE(panel->ShowBricksOfDesign(dynamic_cast<const BrickPalette::Brick*>(Item(3)->GetFirstBrick()),
                                          nullptr));
    // Kept as the end of the tick would keep it.
    const RefPointer<BricksControl> variant =
        dynamic_cast<BricksControl*>((panel->GetMatrix()->GetControlsBegin() + 1)->Get());
    ASSERT_NE(variant, nullptr);
    // The click goes straight to the panel's handler with the primary button, so no mouse position
    // has to be worked out.
    panel->OnMouseClicked(variant.Get(), Vector2(), 0);
    ASSERT_EQ(listener->pressed.size(), 1u);
    EXPECT_EQ(listener->pressed[0], variant->GetFirstBrickRecord());
    // Choosing a variant also closes the panel.
    EXPECT_FALSE(panel->IsVisible());
}

} // namespace
} // namespace VARO
