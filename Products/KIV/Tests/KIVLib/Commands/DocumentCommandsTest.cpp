/*
 * Tests the commands for new, import, export and save, and the registration of the document
 * commands for scripts. The commands are made on the fixture's view or scene manager, and the
 * tests change that state and read the enabled flag. Where a command asks the user something, the
 * fixture's application and file panel give prepared answers and record what was asked. Commands
 * that listen to the view or the manager are released before those go away.
 */
#include "KIVLib/Commands/DocumentCommands.h"

#include "../Application/DocumentTestSupport.h"
#include "KIVLib/BuildingView/BrickConnectSceneControlTool.h"
#include "KIVLib/Commands/ExportCommand.h"
#include "KIVLib/Commands/ImportCommand.h"
#include "KIVLib/Commands/NewCommand.h"
#include "KIVLib/Commands/SaveAsCommand.h"
#include "KIVLib/Commands/SaveCommand.h"
#include "KIVLib/Core/UndoManagerSource.h"
#include "Script/LuaCommandAdapter.h"
#include "Script/LuaObject.h"
#include "Script/LuaState.h"
#include "Script/LuaStateSetup.h"

#include <gtest/gtest.h>

namespace VARO {
namespace {

using namespace Testing;

// Counts its runs.
class CountingCommand : public Command
{
public:
    CountingCommand() : Command(true, false) {}
    void Do() override { ++runs; }
    int runs = 0;
};

// A tool that cannot receive models, and one that can.
class PlainTool : public BrickConnectSceneControlTool
{
};

// The second base class is what sets this tool apart from PlainTool: the import command recognises
// by it a tool that can take a model.
class LoadingTool : public BrickConnectSceneControlTool, public ModelLoaderHandler
{
public:
    void OnLoadStarted(StorageScene2*) override {}
    void OnLoadFinished() override {}
};

class FixedUndoSource : public UndoManagerSource
{
public:
    // Having no undo manager is enough here, since the registration test does not run undo or
    // redo.
    UndoManager* GetCurrentUndoManager() override { return nullptr; }
};

// Every document command is in the table, through its script adapter.
void CheckRegistered(const LuaPlus::LuaObject& table)
{
    for (const char* name : {"new", "open", "import", "export", "save", "saveAs", "undo", "redo"})
    {
        // The cast gives null both for a missing entry and for one of another kind, so a single
        // check covers both.
        auto* adapter = dynamic_cast<LuaCommandAdapter*>(GetBoundObject(table.GetByName(name)));
        ASSERT_NE(adapter, nullptr) << name;
        EXPECT_NE(adapter->GetAdaptee(), nullptr) << name;
    }
    auto* saveAs = dynamic_cast<LuaCommandAdapter*>(GetBoundObject(table.GetByName("saveAs")));
    ASSERT_NE(saveAs, nullptr);
    // Save and save-as are easily mixed up in the table, so the kind of command behind this name
    // is checked as well.
    EXPECT_TRUE(dynamic_cast<SaveAsCommand*>(saveAs->GetAdaptee()));
}

class DocumentCommandsTest : public DocumentFixture<>
{
protected:
    DocumentCommandsTest() : DocumentFixture("documentcommands") {}
};

TEST_F(DocumentCommandsTest, SaveFollowsTheViewsChangesAndItsBricks)
{
    view->SetModified(true);
    const RefPointer<SaveCommand> save = Make<SaveCommand>(view.Get());
    EXPECT_FALSE(save->GetEnable()) << "modified but empty";

    // The view is already modified, so the flag goes to false first to make the next call a real
    // change that is announced.
    view->SetModified(false);
    view->SetModified(true);
    EXPECT_TRUE(save->GetEnable()) << "the modified news alone enables it";
    // The two kinds of news are handled differently: a change of the modified flag is taken as it
    // is, while a change of the elements also looks at whether the view holds bricks.
    view->OnElementsChanged();
    EXPECT_FALSE(save->GetEnable()) << "the next change of the bricks looks at the emptiness";

    PutBrick(3001, Matrix3D());
    view->OnElementsChanged();
    EXPECT_TRUE(save->GetEnable());
    view->SetModified(false);
    EXPECT_FALSE(save->GetEnable());

    // From here on the command must ignore the view, so the modified news that enabled it before
    // has no effect.
    save->FinalRelease();
    view->SetModified(true);
    EXPECT_FALSE(save->GetEnable()) << "a released command hears nothing";
    EXPECT_EQ(save->GetView(), nullptr);
}

TEST_F(DocumentCommandsTest, ExportIsEnabledExactlyWhileTheViewHoldsBricks)
{
    const RefPointer<ExportCommand> exporting = Make<ExportCommand>(view.Get());
    EXPECT_FALSE(exporting->GetEnable());
    const RefPointer<Brick> brick = PutBrick(3001, Matrix3D());
    // The news is sent by hand, so the command looks at the view again at a known moment.
    view->OnElementsChanged();
    EXPECT_TRUE(exporting->GetEnable());
    view->Clear();
    view->OnElementsChanged();
    EXPECT_FALSE(exporting->GetEnable());
    exporting->FinalRelease();
}

TEST_F(DocumentCommandsTest, NewWaitsForThePaletteAndHonoursTheSaveQuestion)
{
    const RefPointer<CountingCommand> startHelp = Make<CountingCommand>();
    const RefPointer<NewCommand> command = Make<NewCommand>(manager.Get(), startHelp.Get());
    EXPECT_FALSE(command->GetEnable()) << "the manager serves no view yet";
    // The command is made before the manager has a view, so it has to notice the view's arrival,
    // and with it the palette, by itself.
    manager->SetSceneControl(view.Get());
    EXPECT_TRUE(command->GetEnable());
    EXPECT_EQ(command->GetObservedPalette(), palette.Get());

    PutBrick(3001, Matrix3D());
    view->SetModified(true);
    // Answer 1 cancels: the bricks stay and the start help is not run. Answer 2 below goes on
    // without saving, so the model is emptied and the help runs once.
    application->answer = 1;
    command->Do();
    EXPECT_FALSE(view->Empty()) << "cancelled";
    EXPECT_EQ(startHelp->runs, 0);

    application->answer = 2;
    command->Do();
    EXPECT_TRUE(view->Empty()) << "not saved, emptied";
    EXPECT_EQ(startHelp->runs, 1);
    EXPECT_EQ(application->messages.size(), 2u);
    command->FinalRelease();
    // The manager lets go of the view before the fixture destroys it.
    manager->SetSceneControl(nullptr);
}

TEST_F(DocumentCommandsTest, AnImportThatBringsNothingLeavesTheDefaultToolCurrent)
{
    manager->SetSceneControl(view.Get());
    const RefPointer<PlainTool> plain = Make<PlainTool>();
    const RefPointer<LoadingTool> loading = Make<LoadingTool>();
    // The casts give both pointers the common base type, which the braced list needs to have one
    // element type.
    for (BrickConnectSceneControlTool* tool : {static_cast<BrickConnectSceneControlTool*>(plain.Get()),
                                               static_cast<BrickConnectSceneControlTool*>(loading.Get())})
    {
        // Both rounds begin with a tool other than the default one, so finding the default tool
        // afterwards is the command's doing.
        manager->SetCurrentTool(plain.Get());
        const RefPointer<ImportCommand> command = Make<ImportCommand>(manager.Get(), tool);
        // No panel answer: the panel is cancelled.
        command->Do();
        EXPECT_EQ(manager->GetCurrentTool(), manager->GetDefaultTool());
        command->FinalRelease();
    }
    // Two imports but one panel: the plain tool is turned away before a file is asked for.
    EXPECT_EQ(panels.titles.size(), 1u) << "only the tool that receives models asks for a file";
    manager->SetSceneControl(nullptr);
}

TEST_F(DocumentCommandsTest, TheCommandsAreRegisteredInTheEditModesTable)
{
    LuaPlus::LuaState* state = CreateLuaState();
    ASSERT_NE(state, nullptr);
    // The adapter class must be known to the script state before commands are registered, as they
    // are stored in the table as adapters.
    LuaCommandAdapter::RegisterLuaClass(state);
    const RefPointer<PlainTool> tool = Make<PlainTool>();
    const RefPointer<FixedUndoSource> undoSource = Make<FixedUndoSource>();
    DocumentCommandTargets targets;
    targets.manager = manager.Get();
    targets.view = view.Get();
    targets.importTool = tool.Get();
    targets.undoSource = undoSource.Get();

    RegisterDocumentCommands(state, targets);

    {
        // The script objects go before their state.
        LuaPlus::LuaObject table = state->GetGlobal("KIV").GetByName("commands").GetByName("editMode");
        EXPECT_TRUE(table.IsTable());
        CheckRegistered(table);
    }
    LuaPlus::LuaState::Destroy(state);
}

} // namespace
} // namespace VARO
