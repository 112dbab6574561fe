#include "ShippedScriptsSupport.h"

#include "Base/Key.h"
#include "Base/Menu.h"
#include "Base/MenuItem.h"
#include "Platform/Qt/KeyShortcuts.h"
#include "UI/FakeNativeTextField.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

// The edit screen's tool panels as the shipped scripts build them from what the mode publishes:
// the groups panel, the toolbox colour swatch, the pop-ups of the filter bar and the Tools menu's
// commands for tools the mode gave none.

namespace VARO::ScriptsTest {
namespace {

// The group tree, the toolbox swatch and a few more tools, as the mode publishes them.
const char* const kPanelsPublished = R"lua(
local background = KIV.controlManager:GetBackground()
KIV.controls.editMode.groupTreeViewControl = Control:New(background)
KIV.tools.materialItemControl = Control:New(background)
KIV.tools.materialItemControl:SetSize(24, 24)
KIV.tools.colorPickerTool = KIV.tools.singleSelectionTool
KIV.tools.decorationTool = KIV.tools.hingeTool
current = nil
KIV.sceneManager = { SetCurrentTool = function(_, tool) current = tool end }
)lua";

const MenuItem* FindEntry(const Menu* menu, const std::string& path)
{
    if (!menu)
        return nullptr;
    const std::size_t slash = path.find('/');
    const std::string text = path.substr(0, slash);
    for (const RefPointer<MenuItem>& item : menu->GetItems())
    {
        if (item->GetText().ToUTF8().GetData() != text)
            continue;
        if (slash == std::string::npos)
            return item.Get();
        if (const MenuItem* found = FindEntry(item->GetSubMenu(), path.substr(slash + 1)))
            return found;
    }
    return nullptr;
}

class EditModePanelsScriptsTest : public ShippedScriptsTest
{
protected:
    void SetUp() override
    {
        ShippedScriptsTest::SetUp();
        EditModeStandIns::RegisterClasses(interface->state, manager.Get());
        LoadAndCreate(false);
        ASSERT_TRUE(standIns.Publish(*interface));
    }

    void TearDown() override
    {
        ShippedScriptsTest::TearDown();
        standIns = EditModeStandIns();
    }

    void CreateWithPanels()
    {
        ASSERT_TRUE(interface->Run(kPanelsPublished));
        ASSERT_TRUE(EditModeStandIns::CreateEditMode(*interface));
    }

    bool Holds(const std::string& condition) { return interface->Run(("assert(" + condition + ")").c_str()); }

    void ExpectNoScriptErrors() const
    {
        EXPECT_FALSE(ScriptErrorsTraced()) << GetTraceLog().SubString(traceStart).ToUTF8().GetData();
    }

    Testing::FakeNativeTextFieldScope textFields;
    EditModeStandIns standIns;
};

TEST_F(EditModePanelsScriptsTest, TheGroupsPanelHoldsTheTreeAndComesAndGoesFromItsButtonItsMenuEntryAndItsCross)
{
    ASSERT_NO_FATAL_FAILURE(CreateWithPanels());
    ExpectNoScriptErrors();
    Control* tree = interface->ControlAt("KIV.controls.editMode.groupTreeViewControl");
    Control* panel = interface->ControlAt("editMode.groupPanel");
    ASSERT_NE(tree, nullptr);
    ASSERT_NE(panel, nullptr);
    bool inside = false;
    for (Control* above = tree->GetParent(); above != nullptr; above = above->GetParent())
        inside = inside || above == interface->ControlAt("editMode.groupPanel.treeArea");
    EXPECT_TRUE(inside);
    EXPECT_TRUE(Holds("editMode.groupPanel.treeArea:GetContent() == KIV.controls.editMode.groupTreeViewControl"));
    EXPECT_FALSE(panel->IsVisible());

    // The button beside the document buttons shows it, and hides it again.
    EXPECT_TRUE(Holds("editMode.documentToolbar.groups == editMode.documentButtons[#editMode.documentButtons]"));
    ASSERT_TRUE(interface->Run("editMode:ShowStartHelp(); editMode.documentToolbar.groups:OnMouseClicked(1, 1, 0)"));
    EXPECT_TRUE(panel->IsVisible());
    EXPECT_TRUE(Holds("editMode.showGroupsCommand:GetToggled()"));
    EXPECT_TRUE(Holds("not editMode.startHelp:GetVisible()")) << "the start help stood where the panel opens";
    ASSERT_TRUE(interface->Run("editMode.documentToolbar.groups:OnMouseClicked(1, 1, 0)"));
    EXPECT_FALSE(panel->IsVisible());
    EXPECT_TRUE(Holds("not editMode.showGroupsCommand:GetToggled()"));

    // The Tools menu runs the same command, with its own key; the cross closes the panel.
    const MenuItem* entry = FindEntry(window->GetMenu(), "Tools/Groups Panel");
    ASSERT_NE(entry, nullptr);
    ASSERT_NE(entry->GetCommand(), nullptr);
    EXPECT_EQ(entry->GetKey(), u32(Key::G));
    EXPECT_EQ(entry->GetKeyModifiers(), u32(KeyModifierCommand | KeyModifierShift));
    entry->GetCommand()->Do();
    EXPECT_TRUE(panel->IsVisible());
    ASSERT_TRUE(interface->Run("editMode.groupPanel.closeButton:OnMouseClicked(1, 1, 0)"));
    EXPECT_FALSE(panel->IsVisible());
    ExpectNoScriptErrors();
}

// The panel is as tall as its tree needs, up to the room above the hinge panel; a click under
// it, where the room would have reached, goes to what lies below and not to the panel.
TEST_F(EditModePanelsScriptsTest, TheGroupsPanelIsAsTallAsItsTreeAndLeavesTheClicksBelowIt)
{
    ASSERT_NO_FATAL_FAILURE(CreateWithPanels());
    manager->SetSize(Vector2(1024, 768));
    ASSERT_TRUE(interface->Run("KIV.controls.editMode.groupTreeViewControl:SetSize(200, 100)\n"
                               "editMode:ShowGroupPanel(true)"));
    Control* panel = interface->ControlAt("editMode.groupPanel");
    ASSERT_NE(panel, nullptr);
    const float header = 84.0f;
    const float foot = 14.0f;
    EXPECT_FLOAT_EQ(panel->GetSize().y, header + 100.0f + foot);

    // Under the panel, in the room it may fill: neither the panel nor the room takes the click.
    const Vector2 corner = panel->GetAbsolutePosition();
    const Vector2 below(corner.x + panel->GetSize().x / 2.0f, corner.y + 300.0f);
    EXPECT_FALSE(Rect(corner, panel->GetSize()).Contains(below));
    Control* room = panel->GetParent();
    ASSERT_NE(room, nullptr);
    EXPECT_TRUE(Rect(room->GetAbsolutePosition(), room->GetSize()).Contains(below));
    EXPECT_FALSE(room->IsHittable());
    for (Control* hit = manager->GetControlAt(below); hit != nullptr; hit = hit->GetParent())
        EXPECT_NE(hit, panel) << "the panel took a click under it";

    // A long tree fills the room and scrolls inside it; a short one gives it back.
    const float roomHeight = 768.0f - 112.0f - 166.0f;
    ASSERT_TRUE(interface->Run("KIV.controls.editMode.groupTreeViewControl:SetSize(200, 2000)"));
    EXPECT_FLOAT_EQ(panel->GetSize().y, roomHeight);
    manager->SetSize(Vector2(1024, 700));
    EXPECT_FLOAT_EQ(panel->GetSize().y, roomHeight - 68.0f) << "the room follows the window";
    ASSERT_TRUE(interface->Run("KIV.controls.editMode.groupTreeViewControl:SetSize(200, 0)"));
    EXPECT_FLOAT_EQ(panel->GetSize().y, header + foot);
    ExpectNoScriptErrors();
}

// The view hears which of its top rows the floating toolbars cover, so that a reset frames the
// model under them; it hears again when the window changes and the tools wrap.
TEST_F(EditModePanelsScriptsTest, TheViewLearnsTheRowsTheToolbarsCover)
{
    ASSERT_TRUE(interface->Run("insets = nil\n"
                               "KIV.sceneControl = {\n"
                               "    GetWindowPosition = function(_, control)\n"
                               "        if control == nil then return 312, 0 end\n"
                               "        return control:GetPosition()\n"
                               "    end,\n"
                               "    SetFramingInsets = function(_, top, bottom) insets = { top, bottom } end,\n"
                               "}"));
    ASSERT_NO_FATAL_FAILURE(CreateWithPanels());
    const auto lowestBar = [&] {
        float lowest = 0.0f;
        for (const char* path : {"editMode.toolbar", "editMode.documentToolbar"})
        {
            const Control* bar = interface->ControlAt(path);
            lowest = std::max(lowest, bar->GetPosition().y + bar->GetSize().y);
        }
        return lowest;
    };
    for (const float width : {1280.0f, 1024.0f})
    {
        manager->SetSize(Vector2(width, 768));
        ASSERT_TRUE(Holds("insets ~= nil and insets[2] == 0"));
        const float covered = lowestBar();
        EXPECT_GT(covered, 40.0f);
        EXPECT_TRUE(Holds("insets[1] == " + std::to_string(int(covered)))) << covered;
    }
    ExpectNoScriptErrors();
}

TEST_F(EditModePanelsScriptsTest, WithoutAGroupTreeThereIsNoPanelNoButtonAndNoMenuEntry)
{
    ASSERT_TRUE(EditModeStandIns::CreateEditMode(*interface));
    EXPECT_TRUE(Holds("editMode.groupPanel == nil and editMode.showGroupsCommand == nil"));
    EXPECT_TRUE(Holds("editMode.documentToolbar.groups == nil"));
    EXPECT_EQ(FindEntry(window->GetMenu(), "Tools/Groups Panel"), nullptr);
    EXPECT_TRUE(interface->Run("editMode:ShowGroupPanel(true)"));
    ExpectNoScriptErrors();
}

TEST_F(EditModePanelsScriptsTest, TheColourSwatchStandsInTheToolbarAfterTheColourPickerCentredOnItsRow)
{
    ASSERT_NO_FATAL_FAILURE(CreateWithPanels());
    Control* swatch = interface->ControlAt("KIV.tools.materialItemControl");
    Control* picker = interface->ControlAt("editMode.toolbar.colorPickerTool");
    ASSERT_NE(swatch, nullptr);
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(swatch->GetParent(), interface->ControlAt("editMode.toolbar"));
    EXPECT_TRUE(swatch->IsVisible());
    // Next in the row, sharing the buttons' middle.
    EXPECT_FLOAT_EQ(swatch->GetPosition().x, picker->GetRect().max.x + 4.0f);
    EXPECT_FLOAT_EQ(swatch->GetPosition().y + swatch->GetSize().y * 0.5f,
                    picker->GetPosition().y + picker->GetSize().y * 0.5f);
    // The buttons after it make room for it, in its row or on the next.
    Control* decoration = interface->ControlAt("editMode.toolbar.decorationTool");
    ASSERT_NE(decoration, nullptr);
    EXPECT_TRUE(decoration->GetPosition().x >= swatch->GetRect().max.x ||
                decoration->GetPosition().y >= swatch->GetRect().max.y);
    ExpectNoScriptErrors();
}

TEST_F(EditModePanelsScriptsTest, ASecondClickOnTheColoursButtonLeavesTheGridClosed)
{
    ASSERT_NO_FATAL_FAILURE(CreateWithPanels());
    ASSERT_TRUE(interface->Run("grid = KIV.controls.editMode.materialGridControl\n"
                               "button = editMode.palette.filterBar.colorsButton\n"
                               "grid:SetSize(200, 100)"));
    Control* grid = interface->ControlAt("grid");
    ASSERT_NE(grid, nullptr);
    ASSERT_TRUE(interface->Run("button:OnMousePressed(1, 1, 0); button:OnMouseClicked(1, 1, 0)"));
    EXPECT_TRUE(grid->IsVisible());
    // Clear of the palette and its tab.
    EXPECT_GT(grid->GetPosition().x, interface->ControlAt("editMode.palette")->GetRect().max.x);

    // The press outside the grid closes it before the click arrives, as the grid itself does.
    ASSERT_TRUE(interface->Run("button:OnMousePressed(1, 1, 0); grid:SetVisible(false); button:OnMouseClicked(1, 1, 0)"));
    EXPECT_FALSE(grid->IsVisible());
    ASSERT_TRUE(interface->Run("button:OnMousePressed(1, 1, 0); button:OnMouseClicked(1, 1, 0)"));
    EXPECT_TRUE(grid->IsVisible());
    ExpectNoScriptErrors();
}

TEST_F(EditModePanelsScriptsTest, APopUpWiderThanTheRoomBesideThePaletteIsPulledBackInsideTheWindow)
{
    ASSERT_NO_FATAL_FAILURE(CreateWithPanels());
    ASSERT_TRUE(interface->Run("width, height = KIV.controlManager:GetBackground():GetSize()\n"
                               "grid = KIV.controls.editMode.materialGridControl\n"
                               "grid:SetSize(width - 100, 100)\n"
                               "editMode:TogglePopUp(grid, editMode.palette.filterBar.colorsButton)"));
    EXPECT_TRUE(Holds("grid:GetPosition() + grid:GetSize() <= width"));
    EXPECT_TRUE(Holds("grid:GetPosition() >= 0"));
    ExpectNoScriptErrors();
}

TEST_F(EditModePanelsScriptsTest, TheToolsMenuReachesToolsTheModeGaveNoCommand)
{
    ASSERT_NO_FATAL_FAILURE(CreateWithPanels());
    // The decoration tool has no command of the mode's: the script's makes it current.
    const MenuItem* decorate = FindEntry(window->GetMenu(), "Tools/Decorate");
    ASSERT_NE(decorate, nullptr);
    ASSERT_NE(decorate->GetCommand(), nullptr);
    decorate->GetCommand()->Do();
    EXPECT_TRUE(Holds("current == KIV.tools.decorationTool"));
    const MenuItem* picker = FindEntry(window->GetMenu(), "Tools/Pick colour");
    ASSERT_NE(picker, nullptr);
    picker->GetCommand()->Do();
    EXPECT_TRUE(Holds("current == KIV.tools.colorPickerTool"));
    // Tools that do not exist get no entry.
    EXPECT_EQ(FindEntry(window->GetMenu(), "Tools/Pull string"), nullptr);
    ExpectNoScriptErrors();
}

TEST_F(EditModePanelsScriptsTest, AToolWithACommandOfTheModesKeepsIt)
{
    ASSERT_TRUE(interface->Run("KIV.commands.editMode.paintBucketTool = Command:New(true)\n"
                               "function KIV.commands.editMode.paintBucketTool:Do() bucketRuns = 1 end"));
    ASSERT_NO_FATAL_FAILURE(CreateWithPanels());
    EXPECT_TRUE(Holds("editMode.toolCommands.paintBucketTool == KIV.commands.editMode.paintBucketTool"));
    const MenuItem* bucket = FindEntry(window->GetMenu(), "Tools/Paint bucket");
    ASSERT_NE(bucket, nullptr);
    bucket->GetCommand()->Do();
    EXPECT_TRUE(Holds("bucketRuns == 1 and current == nil"));
    ExpectNoScriptErrors();
}

// Every tool of the toolbar, the swatch and the group tree; the hinge panel and the groups panel
// shown. The view's top left corner stays free for the hinge tool's dial.
TEST_F(EditModePanelsScriptsTest, AtEveryWindowSizeThePanelsStayInsideAndApart)
{
    ASSERT_TRUE(interface->Run("for _, name in ipairs({ 'multipleSelectionTool', 'connectedSelectionTool', 'cloneTool',\n"
                               "        'deleteTool', 'hingeAlignTool', 'stringPullTool', 'clickPullTool', 'hideTool',\n"
                               "        'moveTool' }) do\n"
                               "    KIV.tools[name] = KIV.tools.singleSelectionTool\n"
                               "end\n"
                               "for _, name in ipairs({ 'redo', 'save', 'open' }) do\n"
                               "    KIV.commands.editMode[name] = Command:New(true)\n"
                               "end\n"
                               "for _, suffix in ipairs({ '', '2', '3' }) do\n"
                               "    for _, kind in ipairs({ 'MinusButton', 'PlusButton', 'TextInputControl' }) do\n"
                               "        KIV.tools.hingeTool['Set' .. kind .. suffix] = function() end\n"
                               "    end\n"
                               "end"));
    ASSERT_NO_FATAL_FAILURE(CreateWithPanels());
    ASSERT_TRUE(interface->Run("editMode:ShowGroupPanel(true); editMode.hingePanel:SetVisible(true)"));
    ASSERT_TRUE(Holds("#editMode.toolItems == 16"));

    struct Size
    {
        float width;
        float height;
    };
    // Wide, the program's first window, and a low one.
    for (const Size size : {Size{1280, 800}, Size{1024, 768}, Size{1024, 640}})
    {
        SCOPED_TRACE(std::to_string(int(size.width)) + "x" + std::to_string(int(size.height)));
        manager->SetSize(Vector2(size.width, size.height));
        const Rect screen(Vector2(0, 0), Vector2(size.width, size.height));
        const float viewLeft = interface->ControlAt("editMode.palette")->GetRect().max.x + 12.0f;
        std::vector<std::pair<std::string, Rect>> areas = {
            {"dial", Rect(Vector2(viewLeft + 15.0f, 10.0f), Vector2(146.0f, 146.0f))}};
        for (const char* path : {"editMode.palette", "editMode.toolbar", "editMode.documentToolbar",
                                 "editMode.groupPanel", "editMode.hingePanel"})
        {
            Control* panel = interface->ControlAt(path);
            ASSERT_NE(panel, nullptr) << path;
            // Where it stands in the window, whatever holds it.
            const Rect placed(panel->GetAbsolutePosition(), panel->GetSize());
            areas.emplace_back(path, placed);
            EXPECT_TRUE(screen.Contains(placed)) << path;
        }
        for (std::size_t i = 0; i < areas.size(); ++i)
            for (std::size_t j = i + 1; j < areas.size(); ++j)
            {
                const Rect& a = areas[i].second;
                const Rect& b = areas[j].second;
                const bool apart = a.max.x <= b.min.x || b.max.x <= a.min.x || a.max.y <= b.min.y || b.max.y <= a.min.y;
                EXPECT_TRUE(apart) << areas[i].first << " and " << areas[j].first;
            }
    }
    // The wide window has the room for the tools in one row.
    manager->SetSize(Vector2(1280, 800));
    EXPECT_LE(interface->ControlAt("editMode.toolbar")->GetSize().y, 32.0f + 7.0f + 10.0f);
    ExpectNoScriptErrors();
}

} // namespace
} // namespace VARO::ScriptsTest
