#include "ShippedScriptsSupport.h"

#include "Base/Key.h"
#include "Base/Menu.h"
#include "Base/MenuItem.h"
#include "Platform/Qt/KeyShortcuts.h"
#include "UI/FakeNativeTextField.h"
#include "UI/SlidingHideAugmentation.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace VARO::ScriptsTest {
namespace {

// Keeps the order of the menu, so a comparison checks the order of the menus in the bar as well as
// their names.
std::vector<std::string> TopLevelTexts(const Menu& menu)
{
    std::vector<std::string> texts;
    for (const RefPointer<MenuItem>& item : menu.GetItems())
        texts.push_back(item->GetText().ToUTF8().GetData());
    return texts;
}

class EditModeScriptsTest : public ShippedScriptsTest
{
protected:
    void SetUp() override
    {
        ShippedScriptsTest::SetUp();
        // Comes after the base SetUp, which provides the script state and the manager, and before
        // the scripts are loaded, so that they find the classes.
        standIns.RegisterClasses(interface->state, manager.Get());
        LoadAndCreate(false);
    }

    void TearDown() override
    {
        ShippedScriptsTest::TearDown();
        standIns = EditModeStandIns();
    }

    void PublishAll() { ASSERT_TRUE(standIns.Publish(*interface)); }

    bool CreateEditMode() { return standIns.CreateEditMode(*interface); }

    // Lua's assert raises an error on false and on nil, which makes Run return false. A condition
    // that indexes a missing table fails in the same way.
    bool Holds(const char* condition) { return interface->Run((std::string("assert(") + condition + ")").c_str()); }

    // Whether the control shows once the action has run (an empty action runs nothing).
    bool ShowsAfter(const std::string& action, const std::string& control)
    {
        // The control is given as a Lua path and asked only after the action has run. If either
        // chunk fails, the answer is false.
        if (!interface->Run(action.c_str()) || !interface->Run(("shown = " + control + ":GetVisible()").c_str()))
            return false;
        const LuaPlus::LuaObject shown = interface->state->GetGlobal("shown");
        return shown.IsBoolean() && shown.GetBoolean();
    }

    // The keys are paths such as "Edit/Undo". The map is a picture of the menu at the time of the
    // call and does not own the items, so it is fetched again once CreateEditMode has changed the
    // menu.
    std::map<std::string, const MenuItem*> MenuEntries() const
    {
        std::map<std::string, const MenuItem*> entries;
        if (const Menu* menu = window->GetMenu())
            CollectMenuEntries(*menu, "", entries);
        return entries;
    }

    // The palette's search field asks the window for a native text field.
    Testing::FakeNativeTextFieldScope textFields;
    // Kept for as long as the interface runs; TearDown then puts a fresh one in its place.
    EditModeStandIns standIns;
};

TEST_F(EditModeScriptsTest, BuildsTheScreenFromWhatTheModePublishedWithoutErrors)
{
    PublishAll();
    ASSERT_TRUE(CreateEditMode());
    EXPECT_FALSE(ScriptErrorsTraced()) << GetTraceLog().SubString(traceStart).ToUTF8().GetData();

    // The palette is a control that slides; the palette's bricks, the info box and the panels of
    // recent models and templates were moved into their places.
    Control* palette = interface->ControlAt("editMode.palette");
    ASSERT_NE(palette, nullptr);
    RefPointer<ControlAugmentation> slide;
    EXPECT_TRUE(palette->GetAugmentation(String(SlidingHideAugmentation::DefaultName), slide));
    // The augmentation is found by its name, so its type still has to be checked. The cast gives
    // null for another type and for an empty pointer, and the test then fails without a crash.
    EXPECT_NE(dynamic_cast<SlidingHideAugmentation*>(slide.Get()), nullptr);
    // The palette's bricks scroll inside their area.
    const Control* bricks = interface->ControlAt("KIV.brickPaletteControl");
    ASSERT_NE(bricks, nullptr);
    ASSERT_NE(bricks->GetParent(), nullptr);
    // A control stands between the area and the bricks, so the area is the bricks' grandparent and
    // not their parent.
    EXPECT_EQ(bricks->GetParent()->GetParent(), interface->ControlAt("editMode.palette.bricksArea"));
    EXPECT_EQ(interface->ControlAt("KIV.controls.editMode.infoControl")->GetParent(),
              interface->ControlAt("KIV.controls.editMode.infoControlContainer"));
    EXPECT_EQ(interface->ControlAt("KIV.controls.editMode.recentModelsControl")->GetParent(),
              interface->ControlAt("editMode.startHelp.recentArea"));
    // The templates scroll inside their area.
    const Control* templates = interface->ControlAt("KIV.controls.editMode.templatePaletteControl");
    ASSERT_NE(templates, nullptr);
    ASSERT_NE(templates->GetParent(), nullptr);
    EXPECT_EQ(templates->GetParent()->GetParent(), interface->ControlAt("editMode.startHelp.templates.templateArea"));

    // Buttons only for the tools and commands that exist, each on its own place in the row.
    EXPECT_TRUE(Holds("#editMode.toolButtons == 4 and #editMode.documentButtons == 4"));
    // Compares the objects themselves: the button must hold the very tool that was published, not
    // merely one of the same kind.
    EXPECT_TRUE(Holds("editMode.toolbar.paintBucketTool:GetTool() == KIV.tools.paintBucketTool"));
    EXPECT_TRUE(Holds("editMode.toolbar.cloneTool == nil and editMode.documentToolbar.redo == nil"));
    EXPECT_TRUE(Holds("editMode.toolbar.hingeTool:GetTool() == KIV.tools.hingeTool"));
    EXPECT_TRUE(Holds("editMode.palette.filterBar.allColorsButton:GetVisible()"));
    Control* first = interface->ControlAt("editMode.toolbar.singleSelectionTool");
    Control* second = interface->ControlAt("editMode.toolbar.hingeTool");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // The buttons may touch but not overlap.
    EXPECT_LE(first->GetRect().max.x, second->GetRect().min.x);
    EXPECT_GT(first->GetSize().x, 20.0f);
}

// Making the building guide and going into it follow the document buttons, named.
// The guide is reached through the menus: two text buttons in the document row would crowd the
// toolbars of the smallest window and cover the view's top.
TEST_F(EditModeScriptsTest, TheDocumentRowKeepsItsButtonsWhenTheGuideIsOffered)
{
    PublishAll();
    // Added after publishing and before creating, so that the commands exist when the screen
    // decides on its buttons.
    ASSERT_TRUE(interface->Run("KIV.commands.editMode.generateBuildingGuide = Command:New(true)\n"
                               "KIV.commands.common.bgAutomaticMode = Command:New(true)"));
    ASSERT_TRUE(CreateEditMode());
    EXPECT_FALSE(ScriptErrorsTraced()) << GetTraceLog().SubString(traceStart).ToUTF8().GetData();
    // The same four as in the test without the guide's commands.
    EXPECT_TRUE(Holds("#editMode.documentButtons == 4"));
    EXPECT_EQ(interface->ControlAt("editMode.documentToolbar.generateBuildingGuide"), nullptr);
}

TEST_F(EditModeScriptsTest, LeavesOutWhatTheModeDidNotPublish)
{
    // An edit mode that published nothing at all.
    ASSERT_TRUE(interface->Run("KIV.tools = {}; KIV.controls.editMode = {}; KIV.commands.editMode = {}"));
    ASSERT_TRUE(CreateEditMode());
    EXPECT_FALSE(ScriptErrorsTraced()) << GetTraceLog().SubString(traceStart).ToUTF8().GetData();
    // The toolbar is still created when there are no tools, but hidden. The hinge panel, checked
    // next, is not created at all.
    EXPECT_TRUE(Holds("#editMode.toolButtons == 0 and not editMode.toolbar:GetVisible()"));
    EXPECT_TRUE(Holds("editMode.hingePanel == nil"));
    // The mode may make these calls whatever it published, so they must get by without tools and
    // without the lists of recent models and templates.
    EXPECT_TRUE(interface->Run("editMode.palette:UpdateBrickPaletteControl(); editMode:ShowStartHelp();"
                               "editMode:SetHalvardMode(true); editMode:HideStartHelp()"));
    EXPECT_FALSE(ScriptErrorsTraced()) << GetTraceLog().SubString(traceStart).ToUTF8().GetData();
}

TEST_F(EditModeScriptsTest, TheCallsOfTheModeChangeWhatTheScreenShows)
{
    PublishAll();
    ASSERT_TRUE(CreateEditMode());

    // The palette tells when it has nothing to show.
    EXPECT_TRUE(ShowsAfter("editMode.palette:UpdateBrickPaletteControl()", "editMode.palette.emptyNote"));
    // The note is brought up to date by the call, so the global has to be set before it.
    EXPECT_FALSE(ShowsAfter("bags = 2; editMode.palette:UpdateBrickPaletteControl()", "editMode.palette.emptyNote"));

    // The start help comes and goes.
    EXPECT_FALSE(ShowsAfter("", "editMode.startHelp"));
    EXPECT_TRUE(ShowsAfter("editMode:ShowStartHelp()", "editMode.startHelp"));
    EXPECT_FALSE(ShowsAfter("editMode:HideStartHelp()", "editMode.startHelp"));

    // Empty lists say so, and the help closes up around them; a list with an entry shows it.
    const auto layoutOfTheHelp = [&](const char* action) {
        // The help is shown again after every action, so that it is laid out with the list as it
        // now stands. The result holds the visibility of the two notes, the top of the templates
        // and the height of the help; a missing control counts as 0, which the comparisons below
        // would then catch.
        EXPECT_TRUE(interface->Run(action));
        EXPECT_TRUE(interface->Run("editMode:ShowStartHelp()"));
        const Control* help = interface->ControlAt("editMode.startHelp");
        const Control* templates = interface->ControlAt("editMode.startHelp.templates");
        return std::tuple(ShowsAfter("", "editMode.startHelp.recentNote"),
                          ShowsAfter("", "editMode.startHelp.templates.templateNote"),
                          templates ? templates->GetPosition().y : 0.0f, help ? help->GetSize().y : 0.0f);
    };
    // Both lists are empty here. These values are what the next two layouts are measured against.
    const auto [recentNote, templateNote, templatesTop, emptyHeight] = layoutOfTheHelp("");
    EXPECT_TRUE(recentNote);
    EXPECT_TRUE(templateNote);
    // A plain control is enough for an entry, as the help only has to notice that the list is no
    // longer empty.
    const char* const addRecent =
        "KIV.controls.editMode.recentModelsControl:AddControl(Control:New(KIV.controlManager:GetBackground()))";
    const auto [recentNoteAfter, templateNoteAfter, templatesTopAfter, recentHeight] = layoutOfTheHelp(addRecent);
    EXPECT_FALSE(recentNoteAfter);
    EXPECT_TRUE(templateNoteAfter);
    // y grows downwards, so a greater top means that the templates moved down.
    EXPECT_GT(templatesTopAfter, templatesTop) << "the templates make room for the recent models";
    EXPECT_GT(recentHeight, emptyHeight);
    const char* const addTemplate =
        "KIV.controls.editMode.templatePaletteControl:AddControl(Control:New(KIV.controlManager:GetBackground()))";
    const auto [recentNoteLast, templateNoteLast, templatesTopLast, fullHeight] = layoutOfTheHelp(addTemplate);
    EXPECT_FALSE(recentNoteLast);
    EXPECT_FALSE(templateNoteLast);
    // The templates stand below the recent models and grow downwards: a new template makes the
    // help taller but leaves their top where it was.
    EXPECT_EQ(templatesTopLast, templatesTopAfter);
    EXPECT_GT(fullHeight, recentHeight);
    EXPECT_FALSE(ScriptErrorsTraced()) << GetTraceLog().SubString(traceStart).ToUTF8().GetData();

    // In the extended brand the material button stands for the paint bucket, whose own button
    // steps aside until the brand changes back.
    EXPECT_TRUE(interface->Run("editMode:SetHalvardMode(true)"));
    EXPECT_TRUE(Holds("editMode.toolbar.materialTool:GetTool() == KIV.tools.paintBucketTool"));
    // toolItems is the row as laid out and allToolItems the full set. The one item missing is the
    // paint bucket's own button, since the material button now holds that tool.
    EXPECT_TRUE(Holds("#editMode.toolItems == #editMode.allToolItems - 1"));
    EXPECT_TRUE(interface->Run("editMode:SetHalvardMode(false)"));
    EXPECT_TRUE(Holds("editMode.toolbar.materialTool:GetTool() == KIV.tools.materialTool"));
    EXPECT_TRUE(Holds("#editMode.toolItems == #editMode.allToolItems"));

    // The filter bar reaches the palette's filters.
    EXPECT_TRUE(interface->Run("KIV.controls.editMode.filterControlBox.removeFilterButton:OnMouseClicked()"));
    EXPECT_TRUE(Holds("cleared == 1"));
    // The script sets the text and then calls the handler itself, in place of a user typing. The
    // global "searched" shows what text reached the palette.
    EXPECT_TRUE(interface->Run("editMode.palette.filterBar.searchField:SetText('beam')\n"
                               "editMode.palette.filterBar.searchField:OnTextChanged()"));
    EXPECT_TRUE(Holds("searched == 'beam'"));
    EXPECT_FALSE(ScriptErrorsTraced()) << GetTraceLog().SubString(traceStart).ToUTF8().GetData();
}

TEST_F(EditModeScriptsTest, TheHingeToolGetsTheAnglePanelsButtonsAndFields)
{
    PublishAll();
    // The hinge tool's own class takes the three sets of minus, plus and angle field.
    ASSERT_TRUE(interface->Run("given = {}\n"
                               "for _, suffix in ipairs({ '', '2', '3' }) do\n"
                               "    for _, kind in ipairs({ 'MinusButton', 'PlusButton', 'TextInputControl' }) do\n"
                               "        KIV.tools.hingeTool['Set' .. kind .. suffix] = function(tool, control)\n"
                               "            given[#given + 1] = control\n"
                               "        end\n"
                               "    end\n"
                               "end"));
    ASSERT_TRUE(CreateEditMode());
    // Three sets of three setters make nine calls. The first must bring the minus button of the
    // first set and the last the angle field of the third, which pins both ends of the order in
    // which they are handed over.
    EXPECT_TRUE(Holds("#given == 9 and given[1] == editMode.hingePanel.minus1 and given[9] == editMode.hingePanel.input3"));
    EXPECT_FALSE(ShowsAfter("", "editMode.hingePanel"));
    // The handler takes the old tool and then the new one. The panel starts hidden, comes when the
    // hinge tool is the new one and goes when it is the old one.
    EXPECT_TRUE(ShowsAfter("editMode.toolbar.hingeTool:OnToolChanged(nil, KIV.tools.hingeTool)", "editMode.hingePanel"));
    EXPECT_FALSE(ShowsAfter("editMode.toolbar.hingeTool:OnToolChanged(KIV.tools.hingeTool, KIV.tools.singleSelectionTool)",
                            "editMode.hingePanel"));
    EXPECT_FALSE(ScriptErrorsTraced()) << GetTraceLog().SubString(traceStart).ToUTF8().GetData();
}

TEST_F(EditModeScriptsTest, ThePopUpScrollerTakesTheChoosersPreviews)
{
    PublishAll();
    ASSERT_TRUE(CreateEditMode());
    ASSERT_TRUE(interface->Run("local background = KIV.controlManager:GetBackground()\n"
                               "chooser = Control:New(background)\n"
                               "previews = Control:New(chooser)\n"
                               "scroller = editMode:InjectScrollbarInPopup(chooser, previews)"));
    // The scripts keep the scroller in a global, which is how the test gets at the control that
    // the call returned.
    Control* scroller = interface->ControlAt("scroller");
    Control* previews = interface->ControlAt("previews");
    ASSERT_NE(scroller, nullptr);
    ASSERT_NE(previews, nullptr);
    EXPECT_EQ(scroller->GetParent(), interface->ControlAt("chooser"));
    ASSERT_NE(previews->GetParent(), nullptr);
    // The scroller has been put between the two: the chooser holds the scroller, which holds an
    // inner control, which holds the previews.
    EXPECT_EQ(previews->GetParent()->GetParent(), scroller);
    EXPECT_TRUE(Holds("scroller:GetContent() == previews"));

    // The wheel moves tall previews up and never past their ends.
    ASSERT_TRUE(interface->Run("scroller:SetSize(100, 100); previews:SetSize(100, 300)\n"
                               "scroller:OnContentMouseWheel(1, -1, 0)"));
    // One step of the wheel moves the content by 40 pixels.
    EXPECT_FLOAT_EQ(previews->GetPosition().y, -40.0f);
    // Previews 300 high in a scroller of 100 can move by 200 at most. Ten more steps would lead to
    // -440 and must stop at -200; ten steps back would lead to 200 and must stop at 0.
    ASSERT_TRUE(interface->Run("for i = 1, 10 do scroller:OnContentMouseWheel(1, -1, 0) end"));
    EXPECT_FLOAT_EQ(previews->GetPosition().y, -200.0f);
    ASSERT_TRUE(interface->Run("for i = 1, 10 do scroller:OnContentMouseWheel(1, 1, 0) end"));
    EXPECT_FLOAT_EQ(previews->GetPosition().y, 0.0f);
    EXPECT_FALSE(ScriptErrorsTraced()) << GetTraceLog().SubString(traceStart).ToUTF8().GetData();
}

TEST_F(EditModeScriptsTest, TheMenuOffersWhatExistsWithTheUsualShortcuts)
{
    // At start-up only the common commands exist: the menu holds no entry that does nothing.
    std::map<std::string, const MenuItem*> entries = MenuEntries();
    ASSERT_NE(window->GetMenu(), nullptr);
    // There is no Tools menu yet, because no tools have been published. It appears between Edit
    // and Help once the edit mode is created.
    EXPECT_EQ(TopLevelTexts(*window->GetMenu()), (std::vector<std::string>{"File", "Edit", "Help"}));
    // Quit is the application menu's own, with Ctrl+Q: once in the bar.
    EXPECT_FALSE(entries.count("File/Quit Kivmaker"));
    EXPECT_FALSE(entries.count("File/Save"));
    // The scripts' own about box and preferences entry.
    ASSERT_TRUE(entries.count("Help/About Kivmaker"));
    EXPECT_NE(entries["Help/About Kivmaker"]->GetCommand(), nullptr);
    ASSERT_TRUE(entries.count("Edit/Preferences…"));
    EXPECT_EQ(entries["Edit/Preferences…"]->GetKey(), u32(Key::Comma));

    PublishAll();
    ASSERT_TRUE(CreateEditMode());
    // Fetched again, because creating the edit mode has changed the menu and the old map knows
    // nothing of the new entries.
    entries = MenuEntries();
    EXPECT_EQ(TopLevelTexts(*window->GetMenu()), (std::vector<std::string>{"File", "Edit", "Tools", "Help"}));
    struct Case
    {
        const char* entry;
        Key key;
        u32 modifiers;
    };
    // The two tools are expected with no key and no modifiers, so their entries must not claim a
    // shortcut.
    const Case cases[] = {
        {"File/New", Key::N, KeyModifierCommand},
        {"File/Open…", Key::O, KeyModifierCommand},
        {"File/Save", Key::S, KeyModifierCommand},
        {"Edit/Undo", Key::Z, KeyModifierCommand},
        {"Edit/Cut", Key::X, KeyModifierCommand},
        {"Tools/Select", Key::Undefined, 0},
        {"Tools/Hinge", Key::Undefined, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.entry);
        // Stops the test before operator[] could insert a null pointer for a missing entry and the
        // next line follow it.
        ASSERT_TRUE(entries.count(c.entry));
        EXPECT_NE(entries[c.entry]->GetCommand(), nullptr);
        EXPECT_EQ(entries[c.entry]->GetKey(), u32(c.key));
        EXPECT_EQ(entries[c.entry]->GetKeyModifiers(), c.modifiers);
    }
    // Each of these lacks a published command or tool, so the menu must leave it out instead of
    // showing an entry that does nothing.
    for (const char* absent : {"File/Save As…", "Edit/Redo", "Edit/Paste", "Tools/Clone", "File/Import…"})
        EXPECT_FALSE(entries.count(absent)) << absent;

    // Every entry with a text either opens a menu or runs a command.
    for (const auto& [path, item] : entries)
    {
        // Items without a text, such as separators, have nothing to open or run and are passed
        // over.
        if (!item->GetText().IsEmpty())
        {
            EXPECT_TRUE(item->GetSubMenu() != nullptr || item->GetCommand() != nullptr) << path;
        }
    }
    EXPECT_FALSE(ScriptErrorsTraced()) << GetTraceLog().SubString(traceStart).ToUTF8().GetData();
}

} // namespace
} // namespace VARO::ScriptsTest
