/*
 * Checks the open, save and folder panels by answering them from a script instead of showing them.
 * A test prepares the next answer, calls a panel function, and then compares the returned path and
 * filter index with the request the responder kept. Answers are native paths inside a temporary
 * folder, while results are the program's own paths, so expected values go through the same
 * conversion. The volume must be mounted before the start folder can be opened.
 */
#include "Platform/Qt/FilePanels.h"

#include "Base/Platform.h"
#include "Platform/Qt/FilePanelRequest.h"
#include "Platform/Qt/FilePanelResponder.h"
#include "Platform/Qt/PlatformTestSupport.h"
#include "Storage/Directory.h"
#include "Storage/Path.h"
#include "Storage/RootDirectory.h"
#include "Support/TestText.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace VARO {
namespace {

// Answers with a scripted answer and keeps the last request.
class ScriptedFilePanelResponder : public FilePanelResponder
{
public:
    // Copies the whole request, so it can be examined after the panel function has returned. The
    // scripted answer is not used up and serves later panels as well.
    void Answer(const FilePanelRequest& request, FilePanelAnswer& answer) override
    {
        last = request;
        ++asked;
        answer = next;
    }

    FilePanelRequest last;
    FilePanelAnswer next;
    int asked = 0;
};

// Turns literals into the list the panels take, keeping order and empty strings, since some tests
// depend on entries without a name or type.
BasicArray<Pair<String, String>> Filters(std::initializer_list<std::pair<const char*, const char*>> pairs)
{
    BasicArray<Pair<String, String>> filters;
    for (const auto& [name, type] : pairs)
        filters.Append(Pair<String, String>{String(name), String(type)});
    return filters;
}

class FilePanelsTest : public ::testing::Test
{
protected:
    // The folder and its file are created on disk before the start directory is opened, because
    // opening is asked not to create anything. The responder goes in last, once every assertion
    // has passed.
    void SetUp() override
    {
        ASSERT_TRUE(volume.IsMounted());
        ASSERT_TRUE(folder.IsCreated());
        std::filesystem::create_directories(folder.Child("models"));
        std::ofstream(folder.Child("models/old.qbz")) << "x";
        start = RootDirectory::Get()->OpenDirectory(Platform::NativePathToPath(Native("models")), false);
        ASSERT_TRUE(start);
        SetFilePanelResponder(&responder);
    }
    // The responder is withdrawn while it still exists, and the directory is released before the
    // volume member is destroyed.
    void TearDown() override
    {
        SetFilePanelResponder(nullptr);
        start = nullptr;
    }

    String Native(const std::string& relative) const { return PlatformTest::ToString(folder.Child(relative)); }
    // Prepares a confirmed answer. The index counts the filters the panel shows, not those the
    // caller passed.
    void Answer(const std::string& relative, u32 filterIndex = 0)
    {
        responder.next.confirmed = true;
        responder.next.nativePath = Native(relative);
        responder.next.filterIndex = filterIndex;
    }
    std::string Chosen() const { return ToStd(result.GetString(true)); }
    std::string Expected(const std::string& relative) const
    {
        return ToStd(Platform::NativePathToPath(Native(relative)));
    }

    // Declared first and so destroyed last, after the folder and the paths that depend on it.
    PlatformTest::NativeVolume volume;
    PlatformTest::TemporaryFolder folder;
    RefPointer<Directory> start;
    ScriptedFilePanelResponder responder;
    Path result;
};

// Five filters go in, but the one without a type and the one without a name are dropped, which
// leaves qbz, ldr and zip. Index 1 therefore means ldr, although ldr stands at 3 in the caller's
// list, and "castle" is saved as "castle.ldr".
TEST_F(FilePanelsTest, TheSavePanelsSecondFilterReturnsIndexOneAndItsType)
{
    const auto filters = Filters({{"Model", "qbz"}, {"No type", ""}, {"", "xml"}, {"LDraw", "ldr"}, {"Zip", "zip"}});
    Answer("models/castle", 1);
    // Starts outside the valid range, so the check below proves that the function wrote it.
    u32 selected = 9;
    ASSERT_TRUE(ShowSaveFilePanel(result, start.Get(), String("castle"), filters, &selected, nullptr,
                                  String("Export")));
    EXPECT_EQ(selected, 1u);
    EXPECT_EQ(Chosen(), Expected("models/castle.ldr"));

    // Only the usable filters are shown and counted.
    const FilePanelRequest& asked = responder.last;
    EXPECT_EQ(asked.kind, FilePanelRequest::Kind::Save);
    ASSERT_EQ(asked.filters.GetSize(), 3u);
    EXPECT_EQ(ToStd(asked.filters[1].first), "LDraw");
    EXPECT_EQ(ToStd(asked.startFolder), folder.Child("models"));
    EXPECT_EQ(ToStd(asked.fileName), "castle");
    EXPECT_EQ(ToStd(asked.title), "Export");
}

// The nameless ldr filter is dropped, so one remains and the answered index 2 is out of range; it
// must come back as 0. The type is added unless the name already ends in it, compared without
// case: "a.QBZ" stays, while "a.txt" becomes "a.txt.qbz".
TEST_F(FilePanelsTest, TheTypeOfTheOnlyFilterIsEnforcedAndTheIndexStaysZero)
{
    struct Case
    {
        const char* answered;
        const char* saved;
    };
    const Case cases[] = {
        {"models/a", "models/a.qbz"},
        {"models/a.QBZ", "models/a.QBZ"},
        {"models/a.txt", "models/a.txt.qbz"},
        {"models/old.qbz", "models/old.qbz"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.answered);
        Answer(c.answered, 2);
        u32 selected = 9;
        ASSERT_TRUE(ShowSaveFilePanel(result, nullptr, String(), Filters({{"Model", "qbz"}, {"", "ldr"}}), &selected,
                                      nullptr, String()));
        EXPECT_EQ(selected, 0u);
        EXPECT_EQ(Chosen(), Expected(c.saved));
    }
    // Without filters any name goes.
    Answer("models/plain.txt");
    // Also covers a null index pointer, which the save panel has to accept when the caller doesn't
    // want the index.
    ASSERT_TRUE(ShowSaveFilePanel(result, nullptr, String(), Filters({}), nullptr, nullptr, String()));
    EXPECT_EQ(Chosen(), Expected("models/plain.txt"));
    EXPECT_TRUE(ToStd(responder.last.startFolder).empty());
}

// A panel offers each of its choices once: the open panel each type, however many formats share
// it; the save panel each format, since the chosen one decides how the model is written.
TEST_F(FilePanelsTest, EveryPanelOffersEachChoiceOnce)
{
    // Two formats share the type qbzml. The open panel must reduce the four entries to three
    // types, keeping the order of first appearance, while the save panel must offer all four.
    const auto models = Filters({{"QBZ-Files (*.qbz)", "qbz"},
                                 {"QBZML-Files (*.qbzml)", "qbzml"},
                                 {"LDraw-Files (*.ldr)", "ldr"},
                                 {"QBZML4-Files (*.qbzml)", "qbzml"}});
    const struct
    {
        const char* name;
        FilePanelRequest::Kind kind;
        BasicArray<Pair<String, String>> filters;
        std::vector<std::string> offered;
    } cases[] = {
        {"import", FilePanelRequest::Kind::Open, models, {"qbz", "qbzml", "ldr"}},
        {"a type in two cases", FilePanelRequest::Kind::Open, Filters({{"Model", "ldr"}, {"Upper", "LDR"}}), {"ldr"}},
        {"one type", FilePanelRequest::Kind::Open, Filters({{"QBZ-Files (*.qbz)", "qbz"}}), {"qbz"}},
        {"export", FilePanelRequest::Kind::Save, models, {"qbz", "qbzml", "ldr", "qbzml"}},
        {"pictures", FilePanelRequest::Kind::Save, Filters({{"PNG", "png"}, {"BMP", "bmp"}}), {"png", "bmp"}},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.name);
        // This file exists, which the open panel requires. The returned path doesn't matter here,
        // only the filters in the request.
        Answer("models/old.qbz");
        if (test.kind == FilePanelRequest::Kind::Open)
            ASSERT_TRUE(ShowOpenFilePanel(result, start.Get(), String(), test.filters, nullptr, String()));
        else
            ASSERT_TRUE(ShowSaveFilePanel(result, start.Get(), String(), test.filters, nullptr, nullptr, String()));
        std::vector<std::string> offered;
        for (const Pair<String, String>& filter : responder.last.filters)
            offered.push_back(ToStd(filter.second));
        EXPECT_EQ(offered, test.offered);
    }
}

// A first confirmed panel gives the result a value to lose. The three cancelled ones after it must
// return false and leave that path in place.
TEST_F(FilePanelsTest, CancelLeavesTheResultAsItWas)
{
    Answer("models/old.qbz");
    ASSERT_TRUE(ShowOpenFilePanel(result, nullptr, String(), Filters({}), nullptr, String()));
    const std::string before = Chosen();

    // A default answer counts as cancelled.
    responder.next = FilePanelAnswer();
    u32 selected = 7;
    EXPECT_FALSE(ShowSaveFilePanel(result, start.Get(), String(), Filters({{"A", "a"}, {"B", "b"}}), &selected,
                                   nullptr, String()));
    // Unlike the path, the index is written even on cancel: 7 becomes 0.
    EXPECT_EQ(selected, 0u);
    EXPECT_FALSE(ShowOpenFilePanel(result, start.Get(), String(), Filters({}), nullptr, String()));
    EXPECT_FALSE(ShowChooseDirectoryPanel(result, String("Where?"), start.Get(), nullptr));
    EXPECT_EQ(Chosen(), before);
}

// Each panel is given an answer of the wrong kind after a right one. It must return false,
// although the answer was confirmed, and keep the earlier path.
TEST_F(FilePanelsTest, OpenGivesOnlyFilesAndTheFolderPanelOnlyFolders)
{
    Answer("models/old.qbz");
    // The open panel keeps the entry without a name, which the save panel would drop, and leaves
    // out the one without a type.
    ASSERT_TRUE(ShowOpenFilePanel(result, start.Get(), String(), Filters({{"", "qbz"}, {"Any", ""}}), nullptr,
                                  String()));
    EXPECT_EQ(Chosen(), Expected("models/old.qbz"));
    // Only the types count for the open panel.
    ASSERT_EQ(responder.last.filters.GetSize(), 1u);
    EXPECT_EQ(ToStd(responder.last.filters[0].second), "qbz");

    // The same folder answer is refused by the open panel and accepted by the folder panel, so
    // only the kind of panel decides.
    Answer("models");
    EXPECT_FALSE(ShowOpenFilePanel(result, start.Get(), String(), Filters({}), nullptr, String()));
    EXPECT_EQ(Chosen(), Expected("models/old.qbz"));
    ASSERT_TRUE(ShowChooseDirectoryPanel(result, String(), nullptr, nullptr));
    EXPECT_EQ(Chosen(), Expected("models"));
    EXPECT_EQ(responder.last.kind, FilePanelRequest::Kind::ChooseDirectory);

    const std::string folderChosen = Chosen();
    Answer("models/old.qbz");
    EXPECT_FALSE(ShowChooseDirectoryPanel(result, String("Pick"), start.Get(), nullptr));
    // The request reached the responder even though its answer was then turned down.
    EXPECT_EQ(ToStd(responder.last.message), "Pick");
    EXPECT_EQ(Chosen(), folderChosen);
}

} // namespace
} // namespace VARO
