/*
 * Tests the control that shows recently opened models as a row of pictures: which files it lists,
 * how it reorders them, what a click does and how an item draws itself. The tests write small
 * model files, add them to the application's recent list and build the control over that list;
 * models added to the application later reach the control too. Clicks go through the window as
 * mouse messages and end at OpenRecorder, which counts the requests and refuses them. Shown reads
 * the control and Listed the application's list, so the two can be compared.
 */
#include "KIVLib/Palettes/RecentModelsControl.h"

#include "Base/MainUpdater.h"
#include "KIVLib/Application/KIVApplication.h"
#include "Render/OpenGLRender/TextLayoutRender.h"
#include "UI/ControlKitTestSupport.h"

#include "PaletteApplicationTestSupport.h"
#include "PaletteTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace VARO {
namespace {

using namespace Testing;
using namespace PaletteTest;

// Hears the application ask before a model replaces the current one, refuses, and may
// first do what a load that ends at once does: put the file at the head of the list.
class OpenRecorder : public KIVApplicationObserver
{
public:
    // Called in the middle of a click. With `reopen` set, the list is rearranged before this
    // returns, so the clicked item is replaced while its own click is still being handled.
    bool AllowModelChange() override
    {
        ++asked;
        if (reopen)
            KIVApplication::Get()->AddRecentModel(*reopen);
        return false;
    }

    int asked = 0;
    // Not owned: it points at a path of the test, which has to outlive the clicks.
    const Path* reopen = nullptr;
};

// Model files in a folder of their own, the application's recent list over them, and the
// skin in the asset folder.
class RecentModelsControlTest : public ControlKitFixture
{
protected:
    RecentModelsControlTest()
    {
        // The application is a member and so was already made when this body runs, which is why
        // the asset folder can be set here and stay set.
        ServeAssetFolder(assets.folder.Native());
        assets.Write("Graphics/KIVgraphics01.png");
        opens.Connect(application.Get());
    }

    ~RecentModelsControlTest() override
    {
        // The observer is taken off first, while the application is still there. The list goes
        // next, and the update carries out what was put off until then, before the application
        // gives up its resources and is released itself.
        opens.Disconnect();
        list = nullptr;
        MainUpdater::Get()->Update();
        application->ReleaseResources();
        application = nullptr;
    }

    // With `write` false only the path is made and the disk is left alone. The name may contain a
    // subfolder, as in "gone/e.qbzml", which is then created.
    Path File(const std::string& name, bool write = true) const
    {
        const std::string native = folder.Native() + "/" + name;
        if (write)
        {
            std::filesystem::create_directories(std::filesystem::path(native).parent_path());
            std::ofstream(native) << "<QBZML versionMajor=\"5\" versionMinor=\"0\" name=\"" << name
                                  << "\"><Bricks/></QBZML>";
        }
        Path path;
        EXPECT_TRUE(path.Append(Platform::NativePathToPath(String(native.c_str())))) << name;
        return path;
    }

    // The application's list, newest first: the last name was opened last.
    void OpenInTurn(const std::vector<std::string>& names)
    {
        // Each call puts its file at the head, so {"c", "b", "a"} ends up listed as a, b, c.
        for (const std::string& name : names)
            application->AddRecentModel(File(name));
    }

    // The assertions leave only this helper when they fail; the calling test goes on. Six items
    // take 6 * 100 + 5 * 10 = 650 of the 700 pixels, so they fit in one row.
    void MakeList()
    {
        list = Make<RecentModelsControl>(manager.Get(), nullptr);
        ASSERT_TRUE(list->Create());
        list->SetMatrixSize(Vector2(100, 120));
        list->SetSpacing(10);
        // Qualified because the list's own Create, which takes no arguments, hides the one of
        // Control that attaches it to a parent.
        ASSERT_TRUE(list->Control::Create(Background(), nullptr, 7, Rect(0, 0, 700, 300), 0, true));
    }

    std::vector<std::string> Shown() const
    {
        std::vector<std::string> names;
        for (auto control = list->GetControlsBegin(); control != list->GetControlsEnd(); ++control)
        {
            auto* item = dynamic_cast<RecentModelsControl::RecentModelControl*>(control->Get());
            names.push_back(item ? ToStd(item->GetPath().GetName()) : "?");
        }
        return names;
    }

    // Cuts each entry after its last slash, so ".../gone/e.qbzml" reads "e.qbzml". An entry
    // without a slash stays whole, because npos + 1 is 0.
    std::vector<std::string> Listed() const
    {
        std::vector<std::string> names;
        for (const String& entry : application->GetRecentModels())
        {
            const std::string text = ToStd(entry);
            names.push_back(text.substr(text.rfind('/') + 1));
        }
        return names;
    }

    // The index is not checked, and the reference is good only while the item exists: opening a
    // model can replace items.
    RecentModelsControl::RecentModelControl& Item(u32 index) const { return *list->GetItems()[index]; }

    // The default offset lands on whatever control is passed in, close to its top-left corner.
    // Button 0 is the primary one.
    void Click(const Control& control, u32 button, const Vector2& offset = Vector2(5, 5))
    {
        ClickAt(*window, control.GetAbsolutePosition() + offset, button);
    }

    Testing::TemporaryFolder folder{"recent"};
    RefPointer<AnsweringApplication> application = Make<AnsweringApplication>();
    OpenRecorder opens;
    RefPointer<RecentModelsControl> list;
};

TEST_F(RecentModelsControlTest, ShowsTheFirstSixListedAndDropsTheMissingOnes)
{
    OpenInTurn({"h.qbzml", "g.qbzml", "f.qbzml", "gone/e.qbzml", "d.qbzml", "c.qbzml", "b.qbzml", "a.qbzml"});
    // Removed only after they were listed: b loses its file, e its whole folder, which lead to two
    // different trace messages.
    std::filesystem::remove(folder.Native() + "/b.qbzml");
    std::filesystem::remove_all(folder.Native() + "/gone");
    // Has to exist before MakeList, because the missing files are reported while the list is
    // created.
    VerboseTraceLines trace;

    MakeList();

    // Six entries looked at, two of them missing; g and h are not looked at.
    EXPECT_EQ(Shown(), (std::vector<std::string>{"a.qbzml", "c.qbzml", "d.qbzml", "f.qbzml"}));
    EXPECT_EQ(Listed(), (std::vector<std::string>{"a.qbzml", "c.qbzml", "d.qbzml", "f.qbzml", "g.qbzml", "h.qbzml"}));
    EXPECT_TRUE(trace.Contains("Could not find recent file: ")) << trace.Text();
    EXPECT_TRUE(trace.Contains("Could not find folder that should contain the file: ")) << trace.Text();
    // Each item is 100 wide with a spacing of 10, so the fourth starts at 330. The dropped entries
    // leave no gaps.
    for (u32 index = 0; index < 4; ++index)
        EXPECT_EQ(Item(index).GetRect(), Rect(Vector2(110.0f * index, 0), 100, 120)) << index;
}

TEST_F(RecentModelsControlTest, AnOpenedModelComesFirstOnceAndTheSeventhDropsTheOldest)
{
    OpenInTurn({"c.qbzml", "b.qbzml", "a.qbzml"});
    MakeList();
    // Kept for its address, to see later whether b is still the same object.
    const RecentModelsControl::RecentModelControl* b = &Item(1);

    struct Case
    {
        const char* opened;
        std::vector<std::string> shown;
    };
    const Case cases[] = {
        {"c.qbzml", {"c.qbzml", "a.qbzml", "b.qbzml"}},
        // Another spelling of the same file.
        {"A.QBZML", {"A.QBZML", "c.qbzml", "b.qbzml"}},
        {"d.qbzml", {"d.qbzml", "A.QBZML", "c.qbzml", "b.qbzml"}},
        {"e.qbzml", {"e.qbzml", "d.qbzml", "A.QBZML", "c.qbzml", "b.qbzml"}},
        {"f.qbzml", {"f.qbzml", "e.qbzml", "d.qbzml", "A.QBZML", "c.qbzml", "b.qbzml"}},
        {"g.qbzml", {"g.qbzml", "f.qbzml", "e.qbzml", "d.qbzml", "A.QBZML", "c.qbzml"}},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.opened);
        // The upper-case spelling is not written: on a case-sensitive disk that would make a
        // second file beside a.qbzml.
        application->AddRecentModel(File(test.opened, std::string(test.opened) != "A.QBZML"));
        EXPECT_EQ(Shown(), test.shown);
        // True for the first five cases, where b moves back from index 2 to index 5. The sixth
        // pushes it out, and then there is nothing left to compare.
        if (test.shown.back() == "b.qbzml")
        {
            EXPECT_EQ(&Item(static_cast<u32>(test.shown.size() - 1)), b) << "kept items are not made again";
        }
    }
    // A file whose picture cannot be set up changes nothing: a path that names no file.
    list->AddRecentModel(Path());
    EXPECT_EQ(Shown().size(), 6u);
}

TEST_F(RecentModelsControlTest, APrimaryClickOpensTheModelAndTheItemOutlivesItsOwnReplacement)
{
    OpenInTurn({"c.qbzml", "b.qbzml", "a.qbzml"});
    MakeList();
    // A copy, not a reference into the item: the item is replaced during the click, while the
    // observer still needs the path.
    const Path b = Item(1).GetPath();
    opens.reopen = &b;

    // The other two buttons do nothing, neither on the picture nor on the name band below it.
    Click(*Item(1).GetPicture(), 1);
    Click(Item(1), 2, Vector2(50, 110));
    EXPECT_EQ(opens.asked, 0);

    // On the picture: the open puts the file first, which drops the clicked item at once.
    Click(*Item(1).GetPicture(), 0);
    EXPECT_EQ(opens.asked, 1);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"b.qbzml", "a.qbzml", "c.qbzml"}));
    MainUpdater::Get()->Update();

    // On the name band of the item itself.
    Click(Item(2), 0, Vector2(50, 110));
    EXPECT_EQ(opens.asked, 2);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"b.qbzml", "a.qbzml", "c.qbzml"}));
    MainUpdater::Get()->Update();
}

TEST_F(RecentModelsControlTest, AnItemFramesItsPictureAndFitsItsNameToItsWidth)
{
    OpenInTurn({"a.qbzml"});
    MakeList();
    RecentModelsControl::RecentModelControl& item = Item(0);
    // The picture takes the upper 100 of the item's 120 pixels; the 20 below are the name band.
    EXPECT_EQ(item.GetPicture()->GetRect(), Rect(0, 0, 100, 100));
    EXPECT_TRUE(item.IsDrawnAsFrame());
    // The normal frame in the skin image. The highlighted one checked further down has the same
    // size and lies 21 pixels to the right.
    EXPECT_EQ(item.GetImageRect(), Rect(15, 124, 34, 225));

    RefPointer<TextLayoutRender> layout;
    item.GetTextLayout(layout, false);
    ASSERT_TRUE(layout);
    EXPECT_EQ(ToStd(layout->GetText()), "a.qbzml");
    EXPECT_TRUE(layout->GetTruncate());
    // The name gets the item's width less 6 pixels of margin: 100 - 6 = 94, and 80 - 6 = 74 after
    // the resize. The layout fetched once keeps following the item.
    EXPECT_EQ(layout->GetWidth(), 94u);
    item.SetSize(Vector2(80, 120));
    EXPECT_EQ(layout->GetWidth(), 74u);
    // Narrower than the margins, it keeps the width its name had.
    item.SetMinSize(Vector2());
    for (float width : {6.0f, 3.0f})
    {
        item.SetSize(Vector2(width, 120));
        EXPECT_EQ(item.GetSize().x, width);
        EXPECT_EQ(layout->GetWidth(), 74u) << width;
    }

    // Over the item's name or its picture the frame is highlighted.
    item.SetSize(Vector2(100, 120));
    for (const Vector2& offset : {Vector2(3, 110), Vector2(3, 3)})
    {
        // The first offset is in the name band, the second on the picture. Moving to (790, 590)
        // afterwards leaves the item, so the second round starts from the normal frame again.
        window->OnMouseMove(item.GetAbsolutePosition() + offset);
        window->PumpMessages();
        EXPECT_EQ(item.GetImageRect(), Rect(36, 124, 55, 225));
        window->OnMouseMove(Vector2(790, 590));
        window->PumpMessages();
        EXPECT_EQ(item.GetImageRect(), Rect(15, 124, 34, 225));
    }
}

TEST_F(RecentModelsControlTest, CreateFailsWithoutTheSkin)
{
    // The fixture wrote this image, so its absence is the one difference from MakeList, where the
    // same call succeeds.
    assets.Remove("Graphics/KIVgraphics01.png");
    list = Make<RecentModelsControl>(manager.Get(), nullptr);
    EXPECT_FALSE(list->Create());
}

} // namespace
} // namespace VARO
