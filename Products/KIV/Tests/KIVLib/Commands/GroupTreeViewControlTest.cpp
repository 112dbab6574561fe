/*
 * Checks the panel that shows the brick groups as a tree of rows, each with a frame, a picture, a
 * disclosure button and command buttons. Groups are changed through the building view, the rows'
 * buttons or undo, and the tests then read the rows the tree holds: positions, folding, redraw
 * counts and command states. Expected coordinates follow from the picture sizes in the image list,
 * so that list and the numbers in the tests must change together. The image loader is reached
 * through a static accessor, and the fixture lends it a renderer for the length of one test.
 */
#include "KIVLib/Commands/GroupTreeViewControl.h"

#include "../Application/DocumentTestSupport.h"
#include "Connectivity/BrickGroup.h"
#include "KIVLib/BuildingView/BrickConnectSceneControlTool.h"
#include "KIVLib/Commands/GroupCommandButtonControl.h"
#include "KIVLib/Commands/UnGroupButtonControl.h"
#include "UI/ImageLoader.h"
#include "UI/ImageLoaderInstantiator.h"
#include "UI/SliderControl.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace VARO {
namespace {

using namespace Testing;

// Boxes 180 x 120, disclosure buttons 20 x 16 (open and closed told apart by their place).
const char* const kTreeImages = R"(<images><KIVgraphics01 file="Graphics/KIVgraphics01.png">
  <groupbox subRect="0,0,180,120"/>
  <deletebutton subRect="0,120,64,136"><up subPosSize="0,0,16,16"/><over subPosSize="16,0,16,16"/>
    <down subPosSize="32,0,16,16"/><disabled subPosSize="48,0,16,16"/></deletebutton>
  <disclosurebutton subRect="0,140,80,172">
    <closed><up subPosSize="0,0,20,16"/><over subPosSize="20,0,20,16"/><down subPosSize="40,0,20,16"/>
      <disabled subPosSize="60,0,20,16"/></closed>
    <open><up subPosSize="0,16,20,16"/><over subPosSize="20,16,20,16"/><down subPosSize="40,16,20,16"/>
      <disabled subPosSize="60,16,20,16"/></open></disclosurebutton>
</KIVgraphics01><IconGeneral file="Graphics/IconGeneral.png">
  <createsubgroupbutton subRect="0,0,96,24"><up subPosSize="0,0,24,24"/><over subPosSize="24,0,24,24"/>
    <down subPosSize="48,0,24,24"/><disabled subPosSize="72,0,24,24"/></createsubgroupbutton>
  <addbricksbutton subRect="0,24,96,48"><up subPosSize="0,0,24,24"/><over subPosSize="24,0,24,24"/>
    <down subPosSize="48,0,24,24"/><disabled subPosSize="72,0,24,24"/></addbricksbutton>
  <removebricksbutton subRect="0,48,96,72"><up subPosSize="0,0,24,24"/><over subPosSize="24,0,24,24"/>
    <down subPosSize="48,0,24,24"/><disabled subPosSize="72,0,24,24"/></removebricksbutton>
</IconGeneral></images>)";

// Writes down the parts every call hands it.
class PartsTool : public BrickConnectSceneControlTool
{
public:
    // One entry is added for each call, so the vector shows how often the tool was called as well
    // as how many parts it got.
    void ApplyToParts(const BasicArray<RefPointer<Part>>& parts) override { handed.push_back(parts.GetSize()); }
    std::vector<u32> handed;
};

// The building view over the small library with an application that answers questions,
// the tree's pictures in the asset folder, and the tree under the window's background.
class GroupTreeViewControlTest : public DocumentFixture<>
{
protected:
    GroupTreeViewControlTest() : DocumentFixture("grouptree") {}

    void SetUp() override
    {
        DocumentFixture::SetUp();
        const std::string graphics = shaders.assets + "/Graphics";
        std::filesystem::create_directories(graphics);
        // Both pictures get the same bytes, because the tests look at rectangles and not at
        // pixels.
        for (const char* file : {"/KIVgraphics01.png", "/IconGeneral.png"})
            std::ofstream(graphics + file, std::ios::binary)
                .write(reinterpret_cast<const char*>(kGridPicture), sizeof(kGridPicture));
        std::ofstream(graphics + "/imagedescriptions.xml") << kTreeImages;
        ImageLoader* loader = ImageLoaderInstantiator::Get();
        // The renderer and the files must be in place before the list is loaded, and the list
        // before the tree creates its controls from it.
        loader->SetRender(driver.render.Get());
        ASSERT_TRUE(loader->LoadImageList(PathOf(graphics + "/imagedescriptions.xml")));
        manager->SetSceneControl(view.Get());
        tree = new GroupTreeViewControl(controls.Get(), manager.Get());
        ASSERT_TRUE(tree->OnCreate());
        // The rectangle is empty because the panel takes its size from its visible rows.
        ASSERT_TRUE(tree->Create(controls->GetBackground(), nullptr, 7, Rect(), 0, true));
        // Six ungrouped bricks, 10 apart along z; the tests name them by index through PartsOf.
        for (int index = 0; index < 6; ++index)
            bricks.push_back(PutBrick(3001, Translation(Vector3(0.0f, 0.0f, 10.0f * index)), SmallLibrary::kRed, false));
    }

    void TearDown() override
    {
        // The last reference ends its observations.
        tree = nullptr;
        // The loader is not owned by the fixture, so it has to let go of the renderer before the
        // base fixture is torn down.
        ImageLoaderInstantiator::Get()->SetRender(nullptr);
        DocumentFixture::TearDown();
    }

    // Takes the first part of each listed brick, in the order of the indices.
    BasicArray<RefPointer<Part>> PartsOf(std::initializer_list<int> indices) const
    {
        BasicArray<RefPointer<Part>> parts;
        for (int index : indices)
            parts.Append(bricks[index]->GetParts()[0]);
        return parts;
    }

    // The group must already have a row, because the result is dereferenced. The reference stays
    // good across rebuilds as long as the group lives, since the tree keeps its row objects.
    GroupTreeViewControl::Branch& Row(BrickGroup* group) const
    {
        GroupTreeViewControl::Branch* row = tree->FindBranch(group);
        EXPECT_NE(row, nullptr);
        return *row;
    }

    // Gives the position as whole numbers "x,y", cut off and not rounded, or "detached" for a
    // control without a parent, which is how the tree leaves the rows inside a folded one.
    static std::string Where(const Control& control)
    {
        if (!control.GetParent())
            return "detached";
        return std::to_string(static_cast<int>(control.GetPosition().x)) + "," +
               std::to_string(static_cast<int>(control.GetPosition().y));
    }

    static Part* FirstPart(const RefPointer<Brick>& brick) { return brick->GetParts()[0].Get(); }

    RefPointer<GroupTreeViewControl> tree;
    std::vector<RefPointer<Brick>> bricks;
};

TEST_F(GroupTreeViewControlTest, RowsStackDepthFirstIndentedUnderTheirParentsAndFoldAway)
{
    EXPECT_TRUE(tree->GetBranches().IsEmpty()) << "a model without groups shows nothing";
    BrickGroup* top = view->AddGroup(nullptr, PartsOf({0}));
    ASSERT_EQ(tree->GetBranches().GetSize(), 1u);
    // A top-level box starts at x 20, which leaves room for the 20 wide disclosure button at x 0.
    EXPECT_EQ(Where(*Row(top).frame), "20,0");
    EXPECT_FALSE(Row(top).disclosureButton->IsVisible()) << "no sub-groups, no disclosure button";

    BrickGroup* first = view->AddGroup(top, PartsOf({1}));
    BrickGroup* second = view->AddGroup(top, PartsOf({2}));
    BrickGroup* inner = view->AddGroup(second, PartsOf({3}));
    BrickGroup* other = view->AddGroup(nullptr, PartsOf({4}));
    // 120 high boxes 2 apart; each level 40 further right.
    EXPECT_EQ(Where(*Row(top).frame), "20,0");
    EXPECT_EQ(Where(*Row(first).frame), "60,122");
    EXPECT_EQ(Where(*Row(second).frame), "60,244");
    // Two levels down gives x = 20 + 2 * 40 = 100, and the fourth row gives y = 3 * (120 + 2) =
    // 366.
    EXPECT_EQ(Where(*Row(inner).frame), "100,366");
    EXPECT_EQ(Where(*Row(other).frame), "20,488");
    // The button is 16 high and the box 120, so it starts at (120 - 16) / 2 = 52.
    EXPECT_EQ(Where(*Row(top).disclosureButton), "0,52") << "centred on its box";
    EXPECT_TRUE(Row(top).disclosureButton->IsVisible());
    EXPECT_TRUE(Row(second).disclosureButton->IsVisible());
    // The width is the right edge of the deepest box, 100 + 180 = 280. The height is the bottom of
    // the last row, 488 + 120 = 608, with no gap after it.
    EXPECT_EQ(tree->GetSize(), Vector2(280.0f, 608.0f)) << "the panel follows its visible rows";

    Row(second).disclosureButton->OnMouseClicked(Vector2(), 0);
    EXPECT_TRUE(Row(second).collapsed);
    EXPECT_EQ(Where(*Row(inner).frame), "detached");
    // One row of 122 is gone from above it: 488 - 122 = 366.
    EXPECT_EQ(Where(*Row(other).frame), "20,366") << "the rows below move up";
    Rect shown;
    RefPointer<Texture> texture;
    Row(second).disclosureButton->GetImage(texture, shown);
    // The disclosure pictures start at y 140 in the image and the "open" set lies 16 below that,
    // so 156 tells it from the "closed" set at 140.
    EXPECT_EQ(shown.GetTopLeft().y, 156.0f) << "the open picture";

    // Mouse button 2 folds the row just as button 0 does.
    Row(top).disclosureButton->OnMouseClicked(Vector2(), 2);
    EXPECT_EQ(Where(*Row(first).frame), "detached");
    // Folding the top row hides its whole subtree, so only two rows remain and the second starts
    // at 122.
    EXPECT_EQ(Where(*Row(other).frame), "20,122");
    Row(top).disclosureButton->OnMouseClicked(Vector2(), 0);
    EXPECT_EQ(Where(*Row(second).frame), "60,244");
    // Unfolding the parent brings its direct children back but leaves their own flags alone, so
    // the inner row stays detached.
    EXPECT_TRUE(Row(second).collapsed) << "a sub-row keeps its own folding";
    EXPECT_EQ(Where(*Row(inner).frame), "detached");
}

// Lines come in pairs for each child: down the parent's column to the child's height, then across
// to the child. The next child's vertical line continues from the height of the previous one, and
// a child's own subtree follows after its pair.
TEST_F(GroupTreeViewControlTest, TreeLinesRunFromTheParentsDisclosureToEachChild)
{
    BrickGroup* top = view->AddGroup(nullptr, PartsOf({0}));
    BrickGroup* leaf = view->AddGroup(top, PartsOf({1}));
    BrickGroup* parent = view->AddGroup(top, PartsOf({2}));
    view->AddGroup(parent, PartsOf({3}));
    // The leaf is named only for the reader; the cast keeps the compiler from warning about an
    // unused variable.
    static_cast<void>(leaf);

    BasicArray<GroupTreeViewControl::Line> lines;
    // A button's centre lies at x = 10 + 40 * level and y = 60 + 122 * row, so the parent in the
    // third row has (50, 304). Where the button is hidden the line runs on 10 further, to the left
    // edge of the box.
    tree->CollectBranchLines(lines);
    using L = GroupTreeViewControl::Line;
    // Disclosure centres: top (10, 60), leaf (50, 182) moved right to its box (60), parent
    // (50, 304), parent's child (90, 426) moved to 100.
    const BasicArray<L> expected = {
        L{Vector2(10, 60), Vector2(10, 182)},  L{Vector2(10, 182), Vector2(60, 182)},
        L{Vector2(10, 182), Vector2(10, 304)}, L{Vector2(10, 304), Vector2(50, 304)},
        L{Vector2(50, 304), Vector2(50, 426)}, L{Vector2(50, 426), Vector2(100, 426)},
    };
    ASSERT_EQ(lines.GetSize(), expected.GetSize());
    for (u32 index = 0; index < lines.GetSize(); ++index)
    {
        EXPECT_EQ(lines[index].first, expected[index].first) << index;
        EXPECT_EQ(lines[index].second, expected[index].second) << index;
    }

    Row(top).disclosureButton->OnMouseClicked(Vector2(), 0);
    // Emptied first, so the check holds whether collecting appends to the array or replaces it.
    lines.Clear();
    tree->CollectBranchLines(lines);
    EXPECT_TRUE(lines.IsEmpty()) << "a folded row draws no lines below it";
}

// Compares row addresses and picture rebuild counts around a single change to the deepest group.
TEST_F(GroupTreeViewControlTest, RowsSurviveRebuildsAndOnlyChangedGroupsAndTheirAncestorsAreRedrawn)
{
    BrickGroup* top = view->AddGroup(nullptr, PartsOf({0}));
    BrickGroup* middle = view->AddGroup(top, PartsOf({1}));
    BrickGroup* bottom = view->AddGroup(middle, PartsOf({2}));
    BrickGroup* other = view->AddGroup(nullptr, PartsOf({3}));
    // Folding the middle row detaches the bottom one, so the test also covers a changed group
    // whose row is not on show.
    Row(middle).disclosureButton->OnMouseClicked(Vector2(), 0);
    GroupTreeViewControl::Branch* rows[] = {&Row(top), &Row(middle), &Row(bottom), &Row(other)};
    u32 before[4];
    // Creating the groups has already drawn the pictures, so only the difference from these counts
    // says anything about the change.
    for (int index = 0; index < 4; ++index)
        before[index] = rows[index]->picture->GetRebuildCount();

    view->AddPartsToGroup(bottom, PartsOf({5}));

    // The bottom group got the part and the two above it contain it, so each is redrawn once; the
    // unrelated group is not redrawn at all.
    const u32 expectedRebuilds[] = {1, 1, 1, 0};
    BrickGroup* groups[] = {top, middle, bottom, other};
    for (int index = 0; index < 4; ++index)
    {
        EXPECT_EQ(tree->FindBranch(groups[index]), rows[index]) << "the same row " << index;
        EXPECT_EQ(rows[index]->picture->GetRebuildCount() - before[index], expectedRebuilds[index]) << index;
    }
    EXPECT_TRUE(Row(middle).collapsed);
}

TEST_F(GroupTreeViewControlTest, DissolvingAsksFirstLiftsTheSubRowsAndIsUndone)
{
    BrickGroup* top = view->AddGroup(nullptr, PartsOf({0}));
    BrickGroup* first = view->AddGroup(top, PartsOf({1}));
    BrickGroup* second = view->AddGroup(top, PartsOf({2}));
    Row(first).disclosureButton->OnMouseClicked(Vector2(), 0);

    // Answer 1 declines the question and answer 0 further down accepts it.
    application->answer = 1;
    Row(top).ungroupButton->OnMouseClicked(Vector2(), 0);
    ASSERT_EQ(application->messages.size(), 1u);
    EXPECT_NE(application->messages[0].find("DOYOUWANTTODELETEGROUP"), std::string::npos) << application->messages[0];
    // GetBranches lists top-level rows only, so the two sub-groups are not in this count.
    EXPECT_EQ(tree->GetBranches().GetSize(), 1u) << "NO leaves the group";

    application->answer = 0;
    // A right click asks as well.
    Row(top).ungroupButton->OnMouseClicked(Vector2(), 1);
    EXPECT_EQ(application->messages.size(), 2u);
    // The pointer serves only as a key here: the dissolved group must no longer lead to a row.
    EXPECT_EQ(tree->FindBranch(top), nullptr);
    ASSERT_EQ(tree->GetBranches().GetSize(), 2u) << "the sub-groups are top-level rows now";
    // The lifted rows take the top-level indent of 20 and the first two row positions, 0 and 122.
    EXPECT_EQ(Where(*tree->GetBranches()[0]->frame), "20,0");
    EXPECT_EQ(Where(*tree->GetBranches()[1]->frame), "20,122");
    EXPECT_EQ(Row(second).parent, nullptr);
    EXPECT_TRUE(Row(first).collapsed) << "their folding is kept";
    EXPECT_EQ(FirstPart(bricks[0])->GetGroup(), nullptr);

    undo->Undo();
    ASSERT_EQ(tree->GetBranches().GetSize(), 1u);
    // The group is fetched again through its brick, so the test does not depend on undo bringing
    // back the same object.
    BrickGroup* back = FirstPart(bricks[0])->GetGroup();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(Row(back).children.GetSize(), 2u);
}

TEST_F(GroupTreeViewControlTest, RowButtonsFollowTheSelectionAndActOnTheRowsGroup)
{
    BrickGroup* top = view->AddGroup(nullptr, PartsOf({0}));
    BrickGroup* sub = view->AddGroup(top, PartsOf({1}));
    BrickGroup* other = view->AddGroup(nullptr, PartsOf({2}));
    // Starts from a known empty selection, whatever creating the groups has left selected.
    view->ClearSelection();
    for (GroupTreeViewControl::Branch* row : {&Row(top), &Row(sub), &Row(other)})
    {
        EXPECT_FALSE(row->addSubGroupButton->GetCommand()->GetEnable());
        EXPECT_FALSE(row->addPartsButton->GetCommand()->GetEnable());
        EXPECT_FALSE(row->movePartsButton->GetCommand()->GetEnable());
    }

    view->SetSelection(PartsOf({1}));
    // The selected part belongs to the sub-group only, yet the add button is enabled on all three
    // rows, the sub-group's own included.
    for (GroupTreeViewControl::Branch* row : {&Row(top), &Row(sub), &Row(other)})
        EXPECT_TRUE(row->addPartsButton->GetCommand()->GetEnable()) << "every row at once";

    const u32 undoSteps = undo->GetUndoStack().GetSize();
    // The part lies in a sub-group of the row's group and so counts as a member; adding it must
    // neither lift it out of the sub-group nor leave an undo step.
    Row(top).addPartsButton->GetCommand()->Do();
    EXPECT_EQ(FirstPart(bricks[1])->GetGroup(), sub) << "already inside: nothing moves";
    EXPECT_EQ(undo->GetUndoStack().GetSize(), undoSteps) << "and nothing is recorded";

    // The button acts on its row's group and not on the part's own: the part leaves the sub-group
    // as well and lands in the parent of the top group, which is none.
    Row(top).movePartsButton->GetCommand()->Do();
    EXPECT_EQ(FirstPart(bricks[1])->GetGroup(), nullptr) << "out of a top-level group is out of all";

    view->SetSelection(PartsOf({2}));
    Row(top).addSubGroupButton->GetCommand()->Do();
    BrickGroup* made = FirstPart(bricks[2])->GetGroup();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetParent(), top) << "taken out of the other group into a new sub-group";
    EXPECT_EQ(Row(made).parent, &Row(top));
    // The part has moved and was not copied, so its former group holds no parts of its own.
    EXPECT_TRUE(other->GetParts().IsEmpty());
}

TEST_F(GroupTreeViewControlTest, ALeftClickOnAPictureHandsTheWholeGroupToTheTool)
{
    BrickGroup* top = view->AddGroup(nullptr, PartsOf({0, 1}));
    view->AddGroup(top, PartsOf({2}));
    const RefPointer<PartsTool> tool = Make<PartsTool>();
    manager->SetCurrentTool(tool.Get());

    // Only the first of the three clicks counts: the second uses another mouse button and the
    // third hits the frame instead of the picture.
    tree->OnMouseClicked(Row(top).picture.Get(), Vector2(5, 5), 0);
    tree->OnMouseClicked(Row(top).picture.Get(), Vector2(5, 5), 1);
    tree->OnMouseClicked(Row(top).frame.Get(), Vector2(5, 5), 0);
    // Two parts of the group and one of its sub-group arrive in a single call, hence one entry of
    // 3.
    EXPECT_EQ(tool->handed, std::vector<u32>{3u}) << "its parts and its sub-group's, once";

    // The cursor shape is passed on to the pictures in the rows; ending it puts shape 1 back.
    tree->OnCursorChanged(7, true);
    EXPECT_EQ(Row(top).picture->GetCursorShape(), 7u);
    tree->OnCursorChanged(7, false);
    EXPECT_EQ(Row(top).picture->GetCursorShape(), 1u);
    // The manager lets go of the tool before the test's own reference ends.
    manager->SetCurrentTool(nullptr);
}

TEST_F(GroupTreeViewControlTest, ASliderZoomsThePanelFromTheMomentItConnects)
{
    const RefPointer<SliderControl> slider = Make<SliderControl>(controls.Get(), 10.0f, 200.0f, 1.0f, 50.0f);
    tree->ConnectSlider(slider.Get());
    // The scale is the slider's value divided by 100, so the initial 50 gives 0.5 with no SetValue
    // call.
    EXPECT_EQ(tree->GetScale(), Vector2(0.5f, 0.5f)) << "the connect applies the slider's value";
    slider->SetValue(100.0f);
    EXPECT_EQ(tree->GetScale(), Vector2(1.0f, 1.0f)) << "100 is the natural size";
}

} // namespace
} // namespace VARO
