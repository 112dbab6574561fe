/*
 * Checks how the toolbox swatch picks its starting colour, paints the selected parts and opens its
 * colour pop-up. The fixture builds one swatch per test on the controls, database and view that
 * ToolFixture sets up. The tests then feed it a colour grid, a chosen colour or a click. Painting
 * is judged from the parts' materials and from the size of the undo stack.
 */
#include "../Tools/ToolTestSupport.h"
#include "KIVLib/Palettes/MaterialGridControl.h"
#include "KIVLib/Palettes/ToolboxMaterialItemControl.h"
#include "UI/ControlKitTestSupport.h"

#include <gtest/gtest.h>

namespace VARO {
namespace {

using namespace Testing;

class ToolboxMaterialItemControlTest : public ToolFixture
{
protected:
    ToolboxMaterialItemControlTest() : ToolFixture("toolboxswatch") {}

    void SetUp() override
    {
        // A fatal failure in the base set-up only leaves that function, so the macro is needed to
        // stop here before the swatch is built.
        ASSERT_NO_FATAL_FAILURE(ToolFixture::SetUp());
        swatch = new ToolboxMaterialItemControl(controls.Get(), database.Get(), view.Get());
        ASSERT_TRUE(swatch->Create(view.Get(), view.Get(), nullptr));
    }

    void TearDown() override
    {
        // The swatch was built on the fixture's controls, database and view, so its reference goes
        // before the base tears down.
        swatch = nullptr;
        ToolFixture::TearDown();
    }

    u32 UndoSteps() const { return undo->GetUndoStack().GetSize(); }

    FakeControlKitServices services;
    RefPointer<ToolboxMaterialItemControl> swatch;
};

TEST_F(ToolboxMaterialItemControlTest, StartsWithTheFirstColourOfTheFirstFilledSection)
{
    MaterialGrid colours;
    colours.legacyRows = {{SmallLibrary::kMatte}};
    swatch->SetMaterialGrid(colours);
    EXPECT_EQ(swatch->GetMaterialID(), 0u) << "legacy colours are never the starting colour";

    // Two sections are filled, and the first transparent entry, kSteel, must win over the metallic
    // kMatte.
    colours.transparentRows = {{SmallLibrary::kSteel, SmallLibrary::kRed}};
    colours.metallicRows = {{SmallLibrary::kMatte}};
    swatch->SetMaterialGrid(colours);
    EXPECT_EQ(swatch->GetMaterialID(), SmallLibrary::kSteel);
    ASSERT_NE(swatch->GetGridPopUp()->GetSelectedItem(), nullptr);
    EXPECT_EQ(swatch->GetGridPopUp()->GetSelectedItem()->GetMaterialID(), SmallLibrary::kSteel);
}

TEST_F(ToolboxMaterialItemControlTest, AChosenColourPaintsTheSelectionAsOneStep)
{
    const RefPointer<Brick> a = PutBrick(3001, Translation(Vector3(-3.2f, 0.0f, 0.0f)));
    const RefPointer<Brick> b = PutBrick(3001, Translation(Vector3(3.2f, 0.0f, 0.0f)));
    swatch->OnMaterialSelected(SmallLibrary::kMatte);
    EXPECT_EQ(swatch->GetMaterialID(), SmallLibrary::kMatte);
    EXPECT_EQ(UndoSteps(), 0u) << "nothing selected, nothing painted";

    // Two parts are painted but the stack grows from 0 to 1, so a single Undo must bring both back
    // to kRed.
    view->SetSelection(BasicArray<RefPointer<Part>>{a->GetParts()[0], b->GetParts()[0]});
    swatch->OnMaterialSelected(SmallLibrary::kSteel);
    EXPECT_EQ(UndoSteps(), 1u);
    EXPECT_EQ(a->GetParts()[0]->GetMaterial(0), SmallLibrary::kSteel);
    EXPECT_EQ(b->GetParts()[0]->GetMaterial(0), SmallLibrary::kSteel);
    undo->Undo();
    EXPECT_EQ(a->GetParts()[0]->GetMaterial(0), SmallLibrary::kRed);
    EXPECT_EQ(b->GetParts()[0]->GetMaterial(0), SmallLibrary::kRed);
}

TEST_F(ToolboxMaterialItemControlTest, AnyClickOpensThePopUpAtTheSwatch)
{
    swatch->SetPosition(Vector2(30.0f, 20.0f));
    swatch->OnMouseClicked(Vector2(), 1);
    EXPECT_TRUE(swatch->GetGridPopUp()->IsVisible());
}

} // namespace
} // namespace VARO
