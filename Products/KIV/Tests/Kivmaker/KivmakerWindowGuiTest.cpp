#include "DrivenProgramTest.h"
#include "ProgramWindow.h"
#include "TestModels.h"

#include <QColor>
#include <QGuiApplication>
#include <QImage>
#include <QRect>
#include <QScreen>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

// The program's window as the desktop sees it: the smallest size it keeps whoever sizes it, its
// title's mark of unsaved changes, and full screen with the menu bar, driven with the keys a
// person types.

namespace VARO {
namespace {

constexpr xcb_keycode_t kWindowKeyF11 = 95;
constexpr xcb_keycode_t kWindowKeyS = 39;
constexpr uint16_t kWindowCommand = XCB_MOD_MASK_CONTROL;
const QSize kSmallestMainWindow(1024, 768);

// The rectangles the driver reported as "name x y width height" lines, by name.
std::map<std::string, QRect> ReadWindowRects(const std::string& lines)
{
    std::map<std::string, QRect> rects;
    std::istringstream in(lines);
    std::string name;
    int x = 0, y = 0, width = 0, height = 0;
    while (in >> name >> x >> y >> width >> height)
        rects[name] = QRect(x, y, width, height);
    return rects;
}

// Dark pixels of the area: text on the light bars.
int MenuInkPixels(const QImage& picture, const QRect& area)
{
    const QRect inside = area.intersected(picture.rect());
    int count = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            count += QColor(picture.pixel(x, y)).lightness() < 110 ? 1 : 0;
    return count;
}

class KivmakerWindowGuiTest : public Testing::DrivenProgramTest
{
protected:
    KivmakerWindowGuiTest() : DrivenProgramTest("kivmaker-window") {}

    // The window's picture, kept for a person to look at when KIVMAKER_LOOK_PICTURES names a folder.
    QImage Picture(const std::string& name)
    {
        const QImage picture = x.Grab().convertToFormat(QImage::Format_RGB32);
        if (const char* folder = std::getenv("KIVMAKER_LOOK_PICTURES"))
            picture.save(QString::fromStdString(std::string(folder) + "/window-" + name + ".png"));
        return picture;
    }

    // The height of the interface under the menu bar.
    int InterfaceHeight()
    {
        std::istringstream height(Run("local w, h = KIV.controlManager:GetBackground():GetSize() return h"));
        int value = 0;
        height >> value;
        return value;
    }

    bool WaitForSize(const std::function<bool(const QSize&)>& good)
    {
        return WaitUntil([&] { return good(x.Size()); });
    }
};

// Sized smaller than 1024 by 768 by another program (no window manager keeps the size hint),
// the window takes its smallest size back; there every bar and tool button stands clear of the
// others inside the interface.
TEST_F(KivmakerWindowGuiTest, TheWindowKeepsItsSmallestSizeWhereEveryBarStandsClear)
{
    ASSERT_NO_FATAL_FAILURE(StartAndWaitForTheDriver());
    const QSize hint = x.MinimumSizeHint();
    EXPECT_GE(hint.width(), kSmallestMainWindow.width()) << "the desktop is asked to keep the smallest size";
    EXPECT_GE(hint.height(), kSmallestMainWindow.height());
    x.Resize(640, 480);
    const auto keepsItsSmallestSize = [](const QSize& size) {
        return size.width() >= kSmallestMainWindow.width() && size.height() >= kSmallestMainWindow.height();
    };
    // The X server has sized the window by the time it answers; the window then asks back.
    const QSize squeezed = x.Size();
    EXPECT_TRUE(WaitUntil([&] { return keepsItsSmallestSize(x.Size()); }))
        << squeezed.width() << "x" << squeezed.height() << " stayed " << x.Size().width() << "x"
        << x.Size().height();
    LetTheProgramCatchUp();
    const QSize size = x.Size();
    EXPECT_TRUE(keepsItsSmallestSize(size)) << size.width() << "x" << size.height();
    Run("editMode:HideStartHelp()");
    const std::map<std::string, QRect> rects = ReadWindowRects(Run(R"lua(
local view = KIV.sceneControl
local lines = {}
local function Add(name, control)
    local x, y = view:GetWindowPosition(control)
    local width, height = control:GetSize()
    lines[#lines + 1] = string.format('%s %d %d %d %d', name, x, y, width, height)
end
local width, height = KIV.controlManager:GetBackground():GetSize()
lines[#lines + 1] = string.format('root 0 0 %d %d', width, height)
Add('toolbar', editMode.toolbar)
Add('document', editMode.documentToolbar)
Add('palette', editMode.palette)
for index, item in ipairs(editMode.toolItems) do Add('tool' .. index, item) end
for index, button in ipairs(editMode.documentButtons) do Add('button' .. index, button) end
return table.concat(lines, '\n'))lua"));
    Picture("smallest");
    ASSERT_EQ(rects.count("root"), 1u);
    const QRect root = rects.at("root");
    EXPECT_EQ(root.width(), size.width());
    EXPECT_GE(root.height(), 700) << "the interface fills the window under the menu bar";
    std::vector<std::string> items;
    for (const auto& [name, rect] : rects)
    {
        EXPECT_TRUE(root.contains(rect)) << name << " inside the window";
        if (name.rfind("tool", 0) == 0 && name != "toolbar")
            items.push_back(name);
    }
    EXPECT_GE(items.size(), 16u);
    for (const char* first : {"toolbar", "document", "palette"})
    {
        for (const char* second : {"toolbar", "document", "palette"})
        {
            if (std::string(first) < second)
            {
                EXPECT_FALSE(rects.at(first).intersects(rects.at(second))) << first << " and " << second;
            }
        }
    }
    for (const std::string& item : items)
    {
        EXPECT_FALSE(rects.at(item).intersects(rects.at("document"))) << item << " under the document bar";
        EXPECT_FALSE(rects.at(item).intersects(rects.at("palette"))) << item << " under the palette";
    }
}

// F11 shows the window full screen with its menu bar and F11 again brings the frame back; the
// title's "*" stays through both while the model has unsaved changes, and saving takes it away.
TEST_F(KivmakerWindowGuiTest, FullScreenKeepsTheMenuBarAndTheTitlesMarkOfUnsavedChanges)
{
    const std::string archive = File("red bricks.qbz");
    ASSERT_NO_FATAL_FAILURE(Testing::WriteModelFile(Testing::RedBricksDocument(), archive));
    arguments = {QString::fromStdString(archive)};
    ASSERT_NO_FATAL_FAILURE(StartAndWaitForTheDriver());
    ASSERT_TRUE(WaitUntil([&] { return x.Title() == "red bricks.qbz"; })) << x.Title();
    const QSize windowed = x.Size();
    Run("KIV.commands.editMode.selectAll:Do() KIV.commands.editMode.groupBricks:Do()");
    ASSERT_TRUE(WaitUntil([&] { return x.Title() == "red bricks.qbz*"; })) << x.Title();

    const QSize screen = QGuiApplication::primaryScreen()->size();
    x.TypeKey(kWindowKeyF11, 0);
    ASSERT_TRUE(WaitForSize([&](const QSize& size) { return size == screen; }))
        << x.Size().width() << "x" << x.Size().height();
    // The interface is laid out anew for the screen.
    ASSERT_TRUE(WaitUntil([&] { return InterfaceHeight() > windowed.height(); })) << InterfaceHeight();
    const int menuBar = screen.height() - InterfaceHeight();
    EXPECT_GE(menuBar, 15) << "the menu bar keeps its place above the interface";
    EXPECT_GT(MenuInkPixels(Picture("full-screen"), QRect(0, 0, 300, menuBar)), 30) << "the menu titles are drawn";
    EXPECT_EQ(x.Title(), "red bricks.qbz*");

    x.TypeKey(kWindowKeyF11, 0);
    ASSERT_TRUE(WaitForSize([&](const QSize& size) { return size == windowed; }))
        << x.Size().width() << "x" << x.Size().height();
    LetTheProgramCatchUp();
    Picture("after-full-screen");
    EXPECT_EQ(x.Title(), "red bricks.qbz*") << "the model still has unsaved changes";

    AnswerPanelsWith("");
    x.TypeKey(kWindowKeyS, kWindowCommand);
    EXPECT_TRUE(WaitUntil([&] { return x.Title() == "red bricks.qbz"; })) << x.Title();
}

} // namespace
} // namespace VARO
