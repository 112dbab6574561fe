/*
 * Tests the colour picker grid, from the sections it builds out of a material grid down to the
 * single swatch. Setting a grid creates one group per section that has colours, each with a matrix
 * of swatches, and the tests search the control tree for them. A click on a swatch travels through
 * the grid to its observers, who get the material's id. The last test uses a swatch without a grid
 * and calls its mouse handlers directly.
 */
#include "KIVLib/Palettes/DecorationToolControl.h"
#include "KIVLib/Palettes/MaterialGridControl.h"
#include "KIVLib/Palettes/MaterialItemControl.h"
#include "PaletteTestSupport.h"
#include "UI/ControlKitTestSupport.h"
#include "UI/MatrixLayoutControl.h"
#include "UI/StandardTextTooltipAugmentation.h"

#include <gtest/gtest.h>

#include <vector>

namespace VARO {
namespace {

using namespace Testing;
using namespace PaletteTest;

class GridObserver : public MaterialGridControlObserver
{
public:
    // Keeps the reports in order; an empty list shows that a change was not reported.
    void OnMaterialSelected(u32 materialID) override { chosen.push_back(materialID); }
    std::vector<u32> chosen;
};

class MaterialGridControlTest : public ControlKitFixture
{
protected:
    MaterialGridControlTest()
    {
        grid = new MaterialGridControl(manager.Get(), &folder.Database());
        // Googletest's ASSERT macros return from the function and cannot be used in a constructor,
        // so a failure here is noted and the constructor goes on.
        EXPECT_TRUE(grid->CreateSkin(Background(), nullptr));
        observer = new GridObserver();
        observer->Connect(grid.Get());
    }

    // Looks at direct children only and returns null when none is a matrix; Groups relies on that
    // null to tell containers from other controls.
    static MatrixLayoutControl* MatrixOf(Control* group)
    {
        for (Control* child = group->GetFirstChild(); child; child = child->GetNextSibling())
            if (auto* matrix = dynamic_cast<MatrixLayoutControl*>(child))
                return matrix;
        return nullptr;
    }

    // The group containers among the grid's controls.
    std::vector<Control*> Groups() const
    {
        std::vector<Control*> groups;
        // The list holds more than containers, for instance the bottom spacer, so a control must
        // sit directly in the array layout and contain a matrix to count.
        for (const RefPointer<Control>& control : grid->GetGroupControls())
            if (control->GetParent() == grid->GetArrayLayout() && MatrixOf(control.Get()))
                groups.push_back(control.Get());
        return groups;
    }

    PaletteFolder folder;
    RefPointer<MaterialGridControl> grid;
    RefPointer<GridObserver> observer;
};

TEST_F(MaterialGridControlTest, EmptySectionsAreSkippedAndRowsArePaddedToTheLongest)
{
    MaterialGrid colours;
    // The solid rows hold 3, 5 and 2 colours; the longest decides the number of columns for all
    // three.
    colours.solidRows = {{Red, Blue, Black}, {White, 2, 3, 4, 5}, {6, 7}};
    colours.metallicRows = {{Steel}};
    grid->SetMaterialGrid(colours, 0);
    const std::vector<Control*> groups = Groups();
    ASSERT_EQ(groups.size(), 2u) << "no transparent or legacy group";
    MatrixLayoutControl* solid = MatrixOf(groups[0]);
    EXPECT_EQ(solid->GetSize().x, 210.0f) << "5 columns of 44 less the last spacing";
    EXPECT_EQ(solid->GetNumberOfControls(), 15u) << "three rows of five cells";
    EXPECT_EQ(MatrixOf(groups[1])->GetSize().x, 34.0f);
    // A column takes 44 pixels, 10 of them spacing that the last column does not need: 5 * 44 - 10
    // = 210 and 44 - 10 = 34. Without columns the width is 0, not -10.
    EXPECT_EQ(MaterialGridControl::MatrixWidthFor(0), 0.0f);

    // Setting a grid again replaces the earlier controls. If it added to them, the count would
    // grow by more than the one spacer that the 60 brings.
    const u32 withoutSpacer = static_cast<u32>(grid->GetGroupControls().GetSize());
    grid->SetMaterialGrid(colours, 60);
    EXPECT_EQ(grid->GetGroupControls().GetSize(), withoutSpacer + 1) << "the bottom spacer";
}

TEST_F(MaterialGridControlTest, ASwatchNamesItsMaterialAndAClickReportsItAndCloses)
{
    MaterialGrid colours;
    colours.solidRows = {{Red, Blue}, {Red}};
    grid->SetMaterialGrid(colours, 0);
    MaterialItemControl* red = grid->GetSwatch(Red);
    ASSERT_NE(red, nullptr);
    RefPointer<ControlAugmentation> tooltip;
    ASSERT_TRUE(red->GetAugmentation(String("tooltip"), tooltip));
    const std::string text = dynamic_cast<StandardTextTooltipAugmentation*>(tooltip.Get())->GetText().ToUTF8().GetData();
    // Searching backwards from position 0 can match only at the start, so this tests that the text
    // begins with the id, 21 for Red.
    EXPECT_EQ(text.rfind("21 - ", 0), 0u) << text;
    EXPECT_NE(text.find("Material21"), std::string::npos) << text;

    // Selecting from code marks the swatch without telling the observer, and 0 takes the mark away
    // again.
    grid->SetSelectedMaterial(Red);
    EXPECT_TRUE(red->IsSelected()) << "the later of two swatches of one colour is marked";
    grid->SetSelectedMaterial(0);
    EXPECT_FALSE(red->IsSelected());
    EXPECT_TRUE(observer->chosen.empty());

    // The grid must be open before the clicks, or the final check that it closed would prove
    // nothing.
    grid->PopUp(Vector2(10, 10));
    MaterialItemControl* blue = grid->GetSwatch(Blue);
    grid->OnItemClicked(blue, Vector2(), 1);
    EXPECT_TRUE(grid->IsVisible()) << "a right click neither chooses nor closes";
    grid->OnItemClicked(blue, Vector2(), 0);
    EXPECT_EQ(observer->chosen, std::vector<u32>{Blue});
    EXPECT_TRUE(blue->IsSelected());
    EXPECT_FALSE(grid->IsVisible());
}

TEST_F(MaterialGridControlTest, ASwatchTellsOnlyChangesAndKeepsItsLookForUnknownMaterials)
{
    struct Counter : MaterialItemControlObserver
    {
        void OnMaterialItemPressed(u32 id) override { told.push_back(id); }
        std::vector<u32> told;
    };
    // No parent creates this swatch, so the test calls OnCreate itself.
    RefPointer<MaterialItemControl> swatch = Make<MaterialItemControl>(manager.Get(), &folder.Database());
    ASSERT_TRUE(swatch->OnCreate());
    RefPointer<Counter> counter = Make<Counter>();
    counter->Connect(swatch.Get());
    swatch->SetMaterialID(Red);
    swatch->SetMaterialID(Red);
    // Taken while Red is set, to compare with after the change to the unknown 777.
    const Color red = swatch->GetBlendColor();
    swatch->SetMaterialID(777);
    // Setting Red a second time is not a change and goes unreported. The change to 777 is reported
    // although the look stays.
    EXPECT_EQ(counter->told, (std::vector<u32>{Red, 777}));
    EXPECT_EQ(swatch->GetBlendColor().r, red.r) << "an unknown material keeps the old colour";

    swatch->SetSelected(true);
    EXPECT_NE(swatch->GetHighlightRectangle(), nullptr);
    swatch->OnMouseEnter(Vector2());
    EXPECT_FALSE(swatch->IsHovered()) << "hover highlighting is off by default";
    swatch->SetHighlightOnHover(true);
    swatch->OnMouseEnter(Vector2());
    EXPECT_TRUE(swatch->IsHovered());
    // The left edge of the piece tells the two highlights apart: 241 for hover, 287 for selection.
    // The swatch stays selected throughout, so the selection's piece is back once the pointer
    // leaves.
    EXPECT_EQ(swatch->GetHighlightRectangle()->min.x, 241.0f) << "hover wins over selection";
    swatch->OnMouseLeave(Vector2());
    EXPECT_EQ(swatch->GetHighlightRectangle()->min.x, 287.0f);
    counter->Disconnect();
}

} // namespace
} // namespace VARO
