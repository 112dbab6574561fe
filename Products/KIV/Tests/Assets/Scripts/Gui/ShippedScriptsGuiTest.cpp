/*
 * Loads the interface's scripts into a control manager, paints them into an 800 by 600 image and
 * judges the result by counting pixels and comparing control rectangles. The fixture builds the
 * chain in order: picture and font services, tooltips, script state, then the scripts' own load
 * and create calls. Tests look controls up by their script path, turn them into pixel rectangles
 * and sample a painted picture there. Tests of further screens first fill the tables under KIV
 * that the screen's Create call reads, then run that call and paint.
 */
#include "../ShippedScriptsSupport.h"

#include "Platform/Qt/Font.h"
#include "Render/OpenGLRender/RenderTestSupport.h"
#include "UI/Gui/AssetFolderServices.h"
#include "UI/FakeNativeTextField.h"
#include "UI/Gui/ControlManagerGuiTest.h"
#include "UI/StandardTextTooltipAugmentation.h"
#include "UI/TooltipManager.h"

#include <QImage>
#include <gtest/gtest.h>

#include <memory>

namespace VARO::ScriptsTest {
namespace {

using namespace Testing;

// The base fixture is given this size and the pixel checks read up to it. Fixed limits further
// down, such as the 760 pixel toolbar and the pictures' column, are plain numbers that do not
// follow a change here.
constexpr int ViewWidth = 800;
constexpr int ViewHeight = 600;

// The built asset folder's pictures, with a real font for the tooltips.
class ScriptGuiServices : public AssetFolderServices
{
public:
    // Keeps a plain pointer, so the renderer must outlive this object; TearDown drops the services
    // before the base fixture is taken down.
    explicit ScriptGuiServices(Render* render) : renderer(render) {}

    Font* GetFont(u32) override
    {
        // The font is made on the first request and kept. The identifier is ignored, so all texts
        // get the same face and size, and the returned pointer stays owned by this object.
        if (!font)
        {
            Font::SystemFontArgs args;
            args.name = String("Inter");
            args.size = 12;
            args.color = Color(0.15f, 0.18f, 0.23f, 1.0f);
            font = renderer->GetObjectFactory()->Make<Font>(&args);
        }
        return font.Get();
    }

    Render* renderer;
    RefPointer<Font> font;
};

// The interface's scripts drawn over an empty view on a real OpenGL context, with the shared
// tooltip and the tooltip manager the start-up makes.
class ShippedScriptsGuiTest : public ControlManagerGuiTest<ViewWidth, ViewHeight>
{
protected:
    // A failed ASSERT returns from here at once and the test body is skipped, but TearDown still
    // runs, so it has to cope with members that were not set yet.
    void SetUp() override
    {
        RegisterStorageFactories();
        ControlManagerGuiTest::SetUp();
        services = std::make_unique<ScriptGuiServices>(render.Get());
        // The pointer is not stored here; the tooltip test gets the manager back through
        // TooltipManager::Find on the background control.
        new TooltipManager(manager.Get());
        RefPointer<Texture> skin(
            services->LoadTexture(String("Graphics/EditScreen/EditMode_Final.png"), render.Get()));
        ASSERT_TRUE(skin);
        ASSERT_TRUE(StandardTextTooltipAugmentation::CreateSharedTooltipControl(
            manager.Get(), skin.Get(), Rect(374, 27, 381, 34), Vector3(2, 3, 2), Vector3(2, 3, 2), true));
        // The constructor makes the Lua state and the KIV table with its quit command. The tool
        // classes are registered on that state next, before any interface script is loaded.
        interface = std::make_unique<ShippedScriptState>(manager.Get());
        EditModeStandIns::RegisterClasses(interface->state, manager.Get());
        // Loading defines the global table kiv, and CreateInterface returns false if that is not a
        // table, so these two calls cannot change places.
        ASSERT_TRUE(interface->LoadInterface());
        ASSERT_TRUE(interface->CreateInterface());
    }

    void TearDown() override
    {
        // The script state goes first because it holds a plain pointer to the control manager, and
        // its destructor stops script loading and restores the previous directory provider.
        interface = nullptr;
        services = nullptr;
        ControlManagerGuiTest::TearDown();
    }

    QImage Paint()
    {
        manager->OnPaint(nullptr);
        // The conversion gives the pictures one known format with plain, not premultiplied, colour
        // values, so exact comparisons and alpha tests mean the same in each test.
        return framebuffer->toImage().convertToFormat(QImage::Format_ARGB32);
    }

    Control* QuitButton() const { return interface->ControlAt("KIV.controls.common.toolbar.quitButton"); }

    static Vector2 CentreOf(const Control* control)
    {
        return control->GetAbsolutePosition() + control->GetSize() * 0.5f;
    }

    // Pixels of the rectangle, in window coordinates, that differ from the colour.
    static int PixelsUnlike(const QImage& image, const QRect& area, QRgb colour)
    {
        int count = 0;
        // Both loops include their end value because QRect's bottom() and right() are the last
        // pixels inside: a width of 10 from 0 ends at 9. The area must lie within the image, since
        // pixel() cannot read outside it. Alpha counts as a difference too.
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                count += image.pixel(x, y) != colour ? 1 : 0;
        return count;
    }

    static QRect AreaOf(const Control* control)
    {
        const Vector2 at = control->GetAbsolutePosition();
        const Vector2 size = control->GetSize();
        // Fractions are cut off, not rounded, so a control at 10.7 with a width of 20.9 gives
        // pixels 10 to 29.
        return QRect(int(at.x), int(at.y), int(size.x), int(size.y));
    }

    // Rectangles that merely touch do not overlap: one covering columns 0 to 9 and one starting at
    // column 10 share no pixel.
    static bool Overlap(const QRect& a, const QRect& b) { return a.intersects(b); }

    PreferencesScope preferences;
    FakeNativeTextFieldScope textFields;
    // Holds references to the published tools. As a fixture member it is destroyed after TearDown,
    // so the tools outlast the Lua state that refers to them.
    EditModeStandIns standIns;
    std::unique_ptr<ScriptGuiServices> services;
    std::unique_ptr<ShippedScriptState> interface;
};

TEST_F(ShippedScriptsGuiTest, DrawsTheToolbarFromTheSkinAndLeavesTheRestToTheView)
{
    const QImage picture = Paint();
    // The window's centre serves as the reference for an untouched view, which relies on no
    // control being drawn there.
    const QRgb empty = picture.pixel(ViewWidth / 2, ViewHeight / 2);
    Control* toolbar = interface->ControlAt("KIV.controls.common.toolbar");
    ASSERT_NE(toolbar, nullptr);

    // The panel is the skin's white surface; the quit glyph is its dark ink.
    const QRect panel = AreaOf(toolbar);
    const QPoint panelInside(panel.left() + 5, panel.center().y());
    // Lightness is the mean of the largest and smallest colour channel, so 255 is reached by pure
    // white alone.
    EXPECT_EQ(QColor(picture.pixel(panelInside)).lightness(), 255);
    int inked = 0;
    const QRect glyph = AreaOf(QuitButton());
    for (int y = glyph.top(); y <= glyph.bottom(); ++y)
        for (int x = glyph.left(); x <= glyph.right(); ++x)
            inked += QColor(picture.pixel(x, y)).lightness() < 110 ? 1 : 0;
    // A low floor instead of an exact count: it proves that a glyph was drawn without tying the
    // test to its shape.
    EXPECT_GT(inked, 20);

    // Everything left of the toolbar, and below it, is the view's; only the window's resize
    // grip sits in the bottom right corner.
    EXPECT_EQ(PixelsUnlike(picture, QRect(0, 0, panel.left() - 8, ViewHeight), empty), 0);
    const int grip = 16;
    // The bottom 16 rows are left out over the full width. With the panel's bottom at 40, the
    // check starts at row 48 and is 536 high, ending at row 583.
    EXPECT_EQ(PixelsUnlike(picture,
                           QRect(0, panel.bottom() + 8, ViewWidth, ViewHeight - panel.bottom() - 8 - grip),
                           empty),
              0);
}

TEST_F(ShippedScriptsGuiTest, ThePointerOnTheQuitButtonShowsItsTooltipAndLightsTheButton)
{
    const QImage before = Paint();
    const QRect button = AreaOf(QuitButton());
    TooltipManager* tips = TooltipManager::Find(manager->GetBackground());
    ASSERT_NE(tips, nullptr);
    // No tooltip may exist before the pointer moves, otherwise the check after the move would
    // prove nothing.
    EXPECT_EQ(tips->GetTooltipControl(), nullptr);

    // The tooltip has to be there as soon as this call returns; no paint or waiting comes in
    // between.
    manager->OnMouseMove(CentreOf(QuitButton()));
    Control* tooltip = tips->GetTooltipControl();
    ASSERT_NE(tooltip, nullptr);
    EXPECT_TRUE(tooltip->IsVisible());
    const QImage after = Paint();
    // The tooltip's rectangle is clipped to the window because pixels outside the image cannot be
    // read.
    EXPECT_GT(PixelsUnlike(after, AreaOf(tooltip).intersected(QRect(0, 0, ViewWidth, ViewHeight)),
                           before.pixel(ViewWidth / 2, ViewHeight / 2)),
              50);
    // The button shows its over picture, tinted in the accent.
    EXPECT_GT(QColor(after.pixel(button.left() + 2, button.center().y())).blue(),
              QColor(after.pixel(button.left() + 2, button.center().y())).red());
    // Colour 0 is fully transparent black, so this asks for at least one pixel in the button that
    // was really drawn.
    EXPECT_GT(PixelsUnlike(after, button, 0), 0);
    EXPECT_NE(before.copy(button), after.copy(button));
}

TEST_F(ShippedScriptsGuiTest, TheEditScreenKeepsTheViewLargeAndItsPanelsApart)
{
    // Publishing fills KIV.tools and the edit mode's commands and controls, so it has to come
    // before editMode:Create runs.
    ASSERT_TRUE(standIns.Publish(*interface));
    ASSERT_TRUE(standIns.CreateEditMode(*interface));
    ASSERT_TRUE(interface->Run("editMode:ShowStartHelp()"));
    const QImage picture = Paint();
    const QRect screen(0, 0, ViewWidth, ViewHeight);

    // The panels lie inside the window and apart from each other.
    std::vector<std::pair<const char*, QRect>> panels;
    for (const char* path : {"editMode.palette", "editMode.toolbar", "editMode.documentToolbar",
                             "KIV.controls.common.toolbar", "editMode.startHelp"})
    {
        Control* panel = interface->ControlAt(path);
        ASSERT_NE(panel, nullptr) << path;
        panels.emplace_back(path, AreaOf(panel));
        EXPECT_TRUE(screen.contains(AreaOf(panel))) << path;
    }
    // Starting at i + 1 compares each pair once and no panel with itself: five panels give ten
    // comparisons.
    for (size_t i = 0; i < panels.size(); ++i)
        for (size_t j = i + 1; j < panels.size(); ++j)
            EXPECT_FALSE(Overlap(panels[i].second, panels[j].second)) << panels[i].first << " " << panels[j].first;

    // The palette is the skin's white surface; each button carries its icon or name in dark ink.
    const QRect palette = AreaOf(interface->ControlAt("editMode.palette"));
    EXPECT_EQ(QColor(picture.pixel(palette.left() + 20, palette.bottom() - 30)).lightness(), 255);
    for (const char* path : {"editMode.toolbar.singleSelectionTool", "editMode.toolbar.hingeTool",
                             "editMode.toolbar.materialTool", "editMode.documentToolbar.save",
                             "editMode.palette.filterBar.bagsButton", "editMode.palette.filterBar.allColorsButton"})
    {
        Control* button = interface->ControlAt(path);
        ASSERT_NE(button, nullptr) << path;
        // Ink on a light face, both drawn opaque.
        int inked = 0;
        int light = 0;
        const QRect area = AreaOf(button);
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
            {
                const QColor colour = QColor::fromRgba(picture.pixel(x, y));
                // Lightness from 110 to 200 counts as neither ink nor face, so the soft edges of
                // letters and icons do not affect either total.
                inked += colour.alpha() == 255 && colour.lightness() < 110 ? 1 : 0;
                light += colour.alpha() == 255 && colour.lightness() > 200 ? 1 : 0;
            }
        EXPECT_GT(inked, 10) << path;
        // More than half of the face must be light: a button of 30 by 30 pixels needs over 450
        // such pixels.
        EXPECT_GT(light, area.width() * area.height() / 2) << path;
    }
    // The view keeps most of the window.
    const QRect view(palette.right() + 1, 0, ViewWidth - palette.right() - 1, ViewHeight);
    // Both sides have the full window height, so the strip right of the palette must be wider than
    // 400 pixels.
    EXPECT_GT(view.width() * view.height(), ViewWidth * ViewHeight / 2);
}

TEST_F(ShippedScriptsGuiTest, AFullToolbarKeepsItsButtonsApartInsideItsPanel)
{
    ASSERT_TRUE(standIns.Publish(*interface));
    // All ten names share one tool object, as the test is about the buttons' layout. With the four
    // published tools that get a button, this makes 14. The table must be complete before
    // editMode:Create.
    ASSERT_TRUE(interface->Run("for _, name in ipairs({ 'multipleSelectionTool', 'connectedSelectionTool', 'cloneTool',\n"
                               "        'deleteTool', 'hingeAlignTool', 'stringPullTool', 'clickPullTool',\n"
                               "        'decorationTool', 'hideTool', 'moveTool' }) do\n"
                               "    KIV.tools[name] = KIV.tools.singleSelectionTool\n"
                               "end"));
    ASSERT_TRUE(standIns.CreateEditMode(*interface));
    // The paint bucket has a button of its own beside the colour-variant tool.
    ASSERT_TRUE(interface->Run("assert(#editMode.toolButtons == 14)"));
    Control* panel = interface->ControlAt("editMode.toolbar");
    ASSERT_NE(panel, nullptr);
    EXPECT_LE(panel->GetSize().x, 760.0f);
    // The panel's own coordinates, starting at zero, because the buttons' GetRect is compared with
    // it and not their absolute position.
    const Rect inside(Vector2(0, 0), panel->GetSize());
    std::vector<Rect> placed;
    for (int index = 1; index <= 14; ++index)
    {
        // Lua arrays count from 1. The element is put into the global "button" so that ControlAt
        // can find it by a plain name.
        ASSERT_TRUE(interface->Run(("button = editMode.toolButtons[" + std::to_string(index) + "]").c_str()));
        Control* button = interface->ControlAt("button");
        ASSERT_NE(button, nullptr);
        const Rect area = button->GetRect();
        EXPECT_TRUE(inside.Contains(area)) << index;
        for (const Rect& other : placed)
        {
            // One clear side is enough, and touching edges are allowed: a button ending at x 40
            // and one starting at 40 are apart. Comparing with the earlier buttons alone covers
            // each pair once.
            const bool apart = other.max.x <= area.min.x || area.max.x <= other.min.x ||
                               other.max.y <= area.min.y || area.max.y <= other.min.y;
            EXPECT_TRUE(apart) << index;
        }
        placed.push_back(area);
    }
}

TEST_F(ShippedScriptsGuiTest, TheViewScreensButtonsShowTheirNamesClearOfTheWindowsToolbar)
{
    // The commands must exist before viewMode:Create is called. Its result goes through assert, so
    // a false or nil answer fails the test as a script error does.
    ASSERT_TRUE(interface->Run("KIV.commands.viewMode = {}\n"
                               "for _, name in ipairs({ 'changeBackground', 'deconstruction', 'playBall' }) do\n"
                               "    KIV.commands.viewMode[name] = Command:New(true)\n"
                               "end\n"
                               "KIV.commands.common.editMode = Command:New(true)\n"
                               "assert(viewMode:Create())"));
    const QImage picture = Paint();
    const QRect screen(0, 0, ViewWidth, ViewHeight);
    const QRect toolbar = AreaOf(interface->ControlAt("viewMode.toolbar"));
    EXPECT_TRUE(screen.contains(toolbar));
    EXPECT_FALSE(Overlap(toolbar, AreaOf(interface->ControlAt("KIV.controls.common.toolbar"))));
    // Each button is a light face with its name in dark ink, wide enough for the whole name.
    for (const char* path : {"viewMode.toolbar.editMode", "viewMode.toolbar.changeBackground",
                             "viewMode.toolbar.deconstruction", "viewMode.toolbar.playBall"})
    {
        Control* button = interface->ControlAt(path);
        ASSERT_NE(button, nullptr) << path;
        const QRect area = AreaOf(button);
        EXPECT_TRUE(toolbar.contains(area)) << path;
        int inked = 0;
        int inkedAtTheSides = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
            {
                const bool ink = QColor::fromRgba(picture.pixel(x, y)).lightness() < 110;
                inked += ink ? 1 : 0;
                // Six columns at either side must stay free of ink. For columns 100 to 179 these
                // are 100 to 105 and 174 to 179; a name too wide for its button would run into
                // them.
                inkedAtTheSides += ink && (x < area.left() + 6 || x > area.right() - 6) ? 1 : 0;
            }
        EXPECT_GT(inked, 30) << path;
        EXPECT_EQ(inkedAtTheSides, 0) << path;
    }
}

// The guide's rows stay clear of what the mode draws itself: the part pictures' frame in the
// top left corner (200 pixels square, 20 from the edges) with the preview column under it, and
// the step counter in the top right corner; each button shows its whole name.
TEST_F(ShippedScriptsGuiTest, TheGuideScreensRowsShowTheirNamesClearOfThePicturesAndTheCounter)
{
    // Besides the commands, this screen needs a slider control in its table before Create; it gets
    // a fixed size of 150 by 32 so that the row has something definite to lay out.
    ASSERT_TRUE(interface->Run("KIV.commands.bgAutomaticMode = {}\n"
                               "for _, name in ipairs({ 'prevStep', 'prevPart', 'nextPart', 'nextStep', 'replayPart',\n"
                               "                        'html', 'screenShot' }) do\n"
                               "    KIV.commands.bgAutomaticMode[name] = Command:New(true)\n"
                               "end\n"
                               "KIV.commands.common.editMode = Command:New(true)\n"
                               "KIV.controls.bgAutomaticMode = { slider = Control:New(KIV.controlManager:GetBackground()) }\n"
                               "KIV.controls.bgAutomaticMode.slider:SetSize(150, 32)\n"
                               "assert(bgAutomaticMode:Create())"));
    const QImage picture = Paint();
    const QRect screen(0, 0, ViewWidth, ViewHeight);
    const QRect picturesAndPreview(20, 20, 200, 629);
    // Covers columns 680 to 799 and rows 20 to 79, measured from the right edge of the window.
    const QRect counter(ViewWidth - 120, 20, 120, 60);
    const QRect windowToolbar = AreaOf(interface->ControlAt("KIV.controls.common.toolbar"));
    for (const char* path : {"bgAutomaticMode.navigation", "bgAutomaticMode.actions"})
    {
        const QRect row = AreaOf(interface->ControlAt(path));
        EXPECT_TRUE(screen.contains(row)) << path;
        // The column reaches below the window, and the clip at 240 leaves rows 20 to 239 of it for
        // this comparison, the height of the pictures' frame.
        EXPECT_FALSE(Overlap(row, picturesAndPreview.intersected(QRect(0, 0, ViewWidth, 240)))) << path;
        EXPECT_FALSE(Overlap(row, counter)) << path;
        EXPECT_FALSE(Overlap(row, windowToolbar)) << path;
    }
    for (const char* path :
         {"bgAutomaticMode.navigation.prevStep", "bgAutomaticMode.navigation.prevPart",
          "bgAutomaticMode.navigation.nextPart", "bgAutomaticMode.navigation.nextStep",
          "bgAutomaticMode.navigation.replayPart", "bgAutomaticMode.actions.editMode",
          "bgAutomaticMode.actions.html", "bgAutomaticMode.actions.screenShot"})
    {
        Control* button = interface->ControlAt(path);
        ASSERT_NE(button, nullptr) << path;
        const QRect area = AreaOf(button);
        int inked = 0;
        int inkedAtTheSides = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
            {
                const bool ink = QColor::fromRgba(picture.pixel(x, y)).lightness() < 110;
                inked += ink ? 1 : 0;
                // The same six-column margin as on the view screen, so a name that is cut off or
                // fills its button to the edge is noticed.
                inkedAtTheSides += ink && (x < area.left() + 6 || x > area.right() - 6) ? 1 : 0;
            }
        EXPECT_GT(inked, 30) << path;
        EXPECT_EQ(inkedAtTheSides, 0) << path;
    }
}

} // namespace
} // namespace VARO::ScriptsTest
