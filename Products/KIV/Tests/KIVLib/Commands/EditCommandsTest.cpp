/*
 * Tests cut, copy, paste, delete, group, select all and invert on a building view with a palette,
 * a clipboard and a scene manager. Bricks are put in with their palette brick attached, because
 * the clipboard records are made from it. The commands follow the selection and the content of the
 * model, and the tests check their enabled flags, their effect and the number of undo steps.
 * Commands handed to Keep are released in TearDown, before the objects they listen to.
 */
#include "../BuildingView/SceneControlTestSupport.h"
#include "Base/Command.h"
#include "Base/Geometry/Rect.h"
#include "Base/KIVBrands.h"
#include "Connectivity/Brick.h"
#include "Connectivity/BrickGroup.h"
#include "Connectivity/Part.h"
#include "Connectivity/Scene.h"
#include "KIVLib/BuildingView/BrickConnectSceneControl.h"
#include "KIVLib/BuildingView/BrickConnectSceneControlTool.h"
#include "KIVLib/BuildingView/BrickConnectSceneManager.h"
#include "KIVLib/Core/KIVBrick.h"
#include "KIVLib/Commands/CutCommand.h"
#include "KIVLib/Commands/DeleteCommand.h"
#include "KIVLib/Commands/GroupToBrickGroupCommand.h"
#include "KIVLib/Commands/InvertSelectionCommand.h"
#include "KIVLib/Commands/PasteCommand.h"
#include "KIVLib/Commands/SelectAllCommand.h"
#include "KIVLib/Core/UndoManager.h"
#include "KIVLib/Core/BricksClipBoard.h"
#include "KIVLib/Core/BrickPalette.h"
#include "KIVLib/Tools/ClickStickTool.h"
#include "Render/OpenGLRender/Camera.h"
#include "Support/BrickNumbers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace VARO {
namespace {

using namespace Testing;
using Parts = BasicArray<RefPointer<Part>>;
using Bricks = BasicArray<RefPointer<Brick>>;

// The building view in the control tree, with a palette, served by the scene manager.
class EditCommandsTest : public SceneControlFixture<>
{
protected:
    EditCommandsTest() : SceneControlFixture("editcommands") {}

    void SetUp() override
    {
        // The order matters: the scene comes first, then the controls, then the view inside them,
        // and the view is initialized with the scene before the manager serves it. The tool comes
        // last, since it needs the manager's renderer.
        ASSERT_NO_FATAL_FAILURE(CreateScene());
        ProvideGridPicture();
        ASSERT_TRUE(controls->Initialize());
        CreateView(palette.Get());
        ASSERT_TRUE(view->Create(controls->GetBackground(), nullptr, 7, Rect(0.0f, 0.0f, kWidth, kHeight),
                                 Control::InteractionMouse | Control::InteractionKeyboardFocus, true));
        ASSERT_TRUE(view->Initialize(scene.Get()));
        manager->SetBrickConnect(creator.Get());
        manager->SetDefaultTool(defaultTool.Get());
        manager->SetSceneControl(view.Get());
        tool = new ClickStickTool(manager.Get());
        ASSERT_TRUE(tool->Initialize(manager->GetRender()));
    }

    void TearDown() override
    {
        // The commands go first, while the view, the manager and the clipboard they were made with
        // still exist. The manager then drops its tools before the click-stick tool itself is
        // released.
        for (const RefPointer<Command>& command : commands)
            command->FinalRelease();
        commands.clear();
        manager->SetCurrentTool(nullptr);
        manager->SetDefaultTool(nullptr);
        tool->FinalRelease();
        clipBoard->FinalRelease();
        SceneControlFixture::TearDown();
    }

    // Takes over a newly made command and returns it with its own type, so a test can call it
    // directly and leave the release to TearDown.
    template <class T>
    T* Keep(T* command)
    {
        commands.push_back(RefPointer<Command>(command));
        return command;
    }

    // A brick made from a palette brick of its own design, as the palette makes them.
    RefPointer<Brick> Put(u32 design, const Vector3& at)
    {
        RefPointer<Brick> brick = PutBrick(design, Translation(at));
        RefPointer<BrickPalette::Brick> paletteBrick = Make<BrickPalette::Brick>();
        paletteBrick->designID = static_cast<s32>(design);
        RefPointer<BrickPalette::Part> part = Make<BrickPalette::Part>();
        part->designID = design;
        // The palette brick takes over the placed brick's materials, so a record made from it has
        // the same colours as the brick in the scene.
        part->materials = brick->GetParts()[0]->GetMaterials();
        part->boneTransformations.Append(Matrix3D());
        paletteBrick->parts.Append(part);
        // PutBrick alone leaves this link unset, and without it a copy gives no record. The
        // clipboard test relies on that difference.
        dynamic_cast<KIVBrick*>(brick.Get())->SetPaletteBrick(paletteBrick.Get());
        return brick;
    }

    Parts AllParts() const
    {
        Parts parts;
        scene->GetParts(parts);
        return parts;
    }

    static std::vector<Part*> Sorted(const Parts& parts)
    {
        std::vector<Part*> sorted;
        for (const RefPointer<Part>& part : parts)
            sorted.push_back(part.Get());
        // Sorted by address, so two selections can be compared as sets whatever order the view
        // keeps them in.
        std::sort(sorted.begin(), sorted.end());
        return sorted;
    }

    u32 UndoSteps() const { return undo->GetUndoStack().GetSize(); }

    RefPointer<BrickPalette> palette = Make<BrickPalette>(KIVBrand);
    RefPointer<BricksClipBoard> clipBoard = Make<BricksClipBoard>();
    RefPointer<BrickConnectSceneControlTool> defaultTool = Make<BrickConnectSceneControlTool>();
    RefPointer<ClickStickTool> tool;
    std::vector<RefPointer<Command>> commands;
};

TEST_F(EditCommandsTest, SelectionCommandsAreEnabledExactlyWhileSomethingIsSelected)
{
    const RefPointer<Brick> a = Put(Brick2x4, Vector3());
    const RefPointer<Brick> b = Put(Brick2x4, Vector3(8.0f, 0.0f, 0.0f));
    // Cut and copy are the same class; the last argument decides whether the bricks are also
    // removed from the model.
    Command* const selectionCommands[] = {Keep(new CutCommand(view.Get(), clipBoard.Get(), true)),
                                          Keep(new CutCommand(view.Get(), clipBoard.Get(), false)),
                                          Keep(new DeleteCommand(view.Get())),
                                          Keep(new GroupToBrickGroupCommand(view.Get()))};
    auto expectAll = [&](bool enabled, const char* when) {
        for (Command* command : selectionCommands)
            EXPECT_EQ(command->GetEnable(), enabled) << when;
    };
    expectAll(false, "made with nothing selected");
    view->SetSelection(a->GetParts());
    expectAll(true, "after a selection");
    // Made while something is already selected, so it has to read the selection at the start
    // instead of waiting for the next change. It is not passed to Keep and is therefore released
    // by hand.
    RefPointer<DeleteCommand> late = Make<DeleteCommand>(view.Get());
    EXPECT_TRUE(late->GetEnable()) << "made with a selection";
    late->FinalRelease();
    view->RemoveBricks(Bricks{b});
    expectAll(true, "removing an unselected brick");
    // Nobody clears the selection here. Removing the brick takes its parts out of it, and the
    // commands have to hear of that.
    view->RemoveBricks(Bricks{a});
    expectAll(false, "the selected brick was removed");
    // Takes back the last removal, so there is a brick for select all to find.
    undo->Undo();
    view->SelectAll();
    expectAll(true, "select all");
    view->ClearSelection();
    expectAll(false, "cleared");
}

TEST_F(EditCommandsTest, CutAndCopyFillTheClipboardWhichEnablesPaste)
{
    const RefPointer<Brick> a = Put(Brick2x4, Vector3());
    const RefPointer<Brick> b = Put(Tile, Vector3(8.0f, 0.0f, 0.0f));
    CutCommand* cut = Keep(new CutCommand(view.Get(), clipBoard.Get(), true));
    CutCommand* copy = Keep(new CutCommand(view.Get(), clipBoard.Get(), false));
    PasteCommand* paste = Keep(new PasteCommand(manager.Get(), tool.Get(), clipBoard.Get()));
    EXPECT_FALSE(paste->GetEnable()) << "the clipboard is empty";

    view->SetSelection(a->GetParts());
    copy->Do();
    ASSERT_EQ(clipBoard->GetContent().GetSize(), 1u);
    EXPECT_EQ(scene->GetBricks().GetSize(), 2u) << "copy leaves the model";
    EXPECT_EQ(UndoSteps(), 0u);
    EXPECT_TRUE(paste->GetEnable());
    // Holding a reference keeps the old record alive, so its address cannot be used again and the
    // comparison below really tells two records apart.
    const RefPointer<PrimitiveElementBrick> first = clipBoard->GetContent()[0];

    view->SetSelection(b->GetParts());
    cut->Do();
    ASSERT_EQ(clipBoard->GetContent().GetSize(), 1u) << "a second fill replaces the first";
    EXPECT_NE(clipBoard->GetContent()[0].Get(), first.Get());
    EXPECT_FALSE(scene->GetBricks().Contains(b));
    // The earlier copy added no step, so this one belongs to the cut.
    EXPECT_EQ(UndoSteps(), 1u);
    const RefPointer<PrimitiveElementBrick> cutRecord = clipBoard->GetContent()[0];
    // Only the model goes back. The clipboard still holds the record of the cut, so the brick can
    // be pasted even after the undo.
    undo->Undo();
    EXPECT_TRUE(scene->GetBricks().Contains(b));
    EXPECT_EQ(clipBoard->GetContent()[0].Get(), cutRecord.Get()) << "undo leaves the clipboard";

    // A brick not made from a palette brick gives no record: the clipboard empties.
    const RefPointer<Brick> plain = PutBrick(Tile, Translation(Vector3(16.0f, 0.0f, 0.0f)));
    // Copying a brick without a record does not keep the old content: the clipboard ends up empty,
    // which also disables paste.
    view->SetSelection(plain->GetParts());
    copy->Do();
    EXPECT_TRUE(clipBoard->IsEmpty());
    EXPECT_FALSE(paste->GetEnable());
}

TEST_F(EditCommandsTest, PasteHandsTheSameRecordsToTheClickStickToolEachTime)
{
    clipBoard->SetContent(BricksClipBoard::Content{
        RefPointer<PrimitiveElementBrick>(new PrimitiveElementBrick(
            [] {
                // Built in place by a function that is called at once. The returned handle lives
                // until the whole expression ends, so the pointer taken from it is valid while the
                // record is constructed.
                RefPointer<BrickPalette::Brick> brick = Make<BrickPalette::Brick>();
                brick->designID = Tile;
                RefPointer<BrickPalette::Part> part = Make<BrickPalette::Part>();
                part->designID = Tile;
                part->materials.Append(SmallLibrary::kRed);
                part->materials.Append(SmallLibrary::kRed);
                part->boneTransformations.Append(Matrix3D());
                brick->parts.Append(part);
                return brick;
            }()
                .Get(),
            Matrix3D()))});
    const RefPointer<PrimitiveElementBrick> record = clipBoard->GetContent()[0];
    PasteCommand* paste = Keep(new PasteCommand(manager.Get(), tool.Get(), clipBoard.Get()));
    ASSERT_TRUE(paste->GetEnable());
    // The second round shows that pasting does not use up the clipboard: the count is still one
    // and the record is the same object, not a copy.
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE(round);
        paste->Do();
        EXPECT_EQ(manager->GetCurrentTool(), tool.Get());
        EXPECT_EQ(tool->GetContentScene()->GetBricks().GetSize(), 1u);
        ASSERT_EQ(clipBoard->GetContent().GetSize(), 1u);
        EXPECT_EQ(clipBoard->GetContent()[0].Get(), record.Get());
        // The tool is put away between the rounds, so the next paste has to make it current again.
        manager->SetCurrentTool(nullptr);
    }
    // Paste needs a served view as well as a filled clipboard. The clipboard keeps its content
    // here, so the change of the flag comes from the view alone.
    manager->SetSceneControl(nullptr);
    EXPECT_FALSE(paste->GetEnable()) << "no building view served";
    paste->Do();
    EXPECT_NE(manager->GetCurrentTool(), tool.Get()) << "a disabled paste does nothing";
    // Serving the view again enables the command without touching the clipboard. TearDown also
    // expects to find the manager in its usual state.
    manager->SetSceneControl(view.Get());
    EXPECT_TRUE(paste->GetEnable());
}

TEST_F(EditCommandsTest, DeletingTheLastBricksResetsTheCamera)
{
    const RefPointer<Brick> a = Put(Brick2x4, Vector3());
    const RefPointer<Brick> b = Put(Brick2x4, Vector3(8.0f, 0.0f, 0.0f));
    DeleteCommand* remove = Keep(new DeleteCommand(view.Get()));
    // A place far from the camera's start, which has x and y at 40, so a reset cannot be mistaken
    // for a camera that never moved.
    const Vector3 away(-25.0f, 30.0f, 20.0f);
    view->SetCameraLookAt(away, Vector3(), Vector3(0.0f, 1.0f, 0.0f));

    view->SetSelection(a->GetParts());
    remove->Do();
    EXPECT_EQ(view->GetCameraPosition().x, away.x) << "some bricks are left";
    // The first deletion left nothing selected. Running the command again records no empty step,
    // so the count stays at the one from before.
    remove->Do();
    EXPECT_EQ(UndoSteps(), 1u) << "nothing selected: nothing recorded";
    view->SetSelection(b->GetParts());
    remove->Do();
    // The reset depends on the model being empty after the deletion, not on how many bricks were
    // deleted: both deletions here remove one brick.
    EXPECT_TRUE(scene->IsEmpty());
    EXPECT_EQ(view->GetCameraPosition().x, 40.0f) << "the camera went back to its start";
    EXPECT_EQ(view->GetCameraPosition().y, 40.0f);
}

TEST_F(EditCommandsTest, GroupingTheSelectionMakesATopLevelGroupAsOneStep)
{
    const RefPointer<Brick> a = Put(Brick2x4, Vector3());
    // The brick already belongs to a group that was made directly in the scene, which records no
    // undo step. The new group must not be nested in that one.
    BrickGroup* parent = scene->CreateBrickGroup(nullptr, {a->GetParts()[0].Get()});
    GroupToBrickGroupCommand* group = Keep(new GroupToBrickGroupCommand(view.Get()));
    view->SetSelection(a->GetParts());
    group->Do();
    BrickGroup* made = a->GetParts()[0]->GetGroup();
    // Stops the test if the part is still in its old group, because the checks that follow would
    // then look at the wrong one.
    ASSERT_NE(made, parent);
    EXPECT_EQ(made->GetParent(), nullptr);
    EXPECT_EQ(UndoSteps(), 1u);
}

TEST_F(EditCommandsTest, SelectAllNeedsBricksMakesTheDefaultToolCurrentAndRecordsNothing)
{
    SelectAllCommand* selectAll = Keep(new SelectAllCommand(view.Get()));
    EXPECT_FALSE(selectAll->GetEnable()) << "an empty model";
    const RefPointer<Brick> a = Put(Brick2x4, Vector3());
    const RefPointer<Brick> b = Put(Brick2x4, Vector3(8.0f, 0.0f, 0.0f));
    EXPECT_TRUE(selectAll->GetEnable()) << "bricks were added";
    // Another tool is made current first, so the switch to the default tool can be seen.
    manager->SetCurrentTool(tool.Get());
    selectAll->Do();
    EXPECT_EQ(manager->GetCurrentTool(), defaultTool.Get());
    EXPECT_EQ(Sorted(view->GetSelection()), Sorted(AllParts()));
    // Selecting is not an edit, so it must leave the undo stack as it was.
    EXPECT_EQ(UndoSteps(), 0u);
    // Removing both bricks empties the model in one call, and one undo restores them. The command
    // has to follow both changes.
    view->RemoveBricks(Bricks{a, b});
    EXPECT_FALSE(selectAll->GetEnable()) << "the last brick went";
    undo->Undo();
    EXPECT_TRUE(selectAll->GetEnable()) << "the undo brought them back";
}

TEST_F(EditCommandsTest, InvertingSelectsTheOthersAndTwiceGivesBackTheSameSet)
{
    InvertSelectionCommand* invert = Keep(new InvertSelectionCommand(view.Get()));
    EXPECT_TRUE(invert->GetEnable()) << "also on an empty model";
    // With no bricks the inverse of nothing is again nothing, so the command may stay enabled and
    // be run.
    invert->Do();
    EXPECT_TRUE(view->GetSelection().IsEmpty());
    const RefPointer<Brick> a = Put(Brick2x4, Vector3());
    const RefPointer<Brick> b = Put(Brick2x4, Vector3(8.0f, 0.0f, 0.0f));
    const RefPointer<Brick> c = Put(Tile, Vector3(16.0f, 0.0f, 0.0f));

    invert->Do();
    EXPECT_EQ(Sorted(view->GetSelection()), Sorted(AllParts())) << "nothing selected: everything";
    invert->Do();
    EXPECT_TRUE(view->GetSelection().IsEmpty()) << "everything selected: nothing";
    // Two of the three bricks are selected by their parts. The first inversion leaves just the
    // parts of the middle brick, and the second gives the two back.
    const Parts some{a->GetParts()[0], c->GetParts()[0]};
    view->SetSelection(some);
    invert->Do();
    EXPECT_EQ(Sorted(view->GetSelection()), Sorted(b->GetParts()));
    invert->Do();
    EXPECT_EQ(Sorted(view->GetSelection()), Sorted(some));
    EXPECT_EQ(UndoSteps(), 0u);
}

} // namespace
} // namespace VARO
