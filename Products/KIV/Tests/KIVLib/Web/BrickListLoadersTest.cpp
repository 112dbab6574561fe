/*
 * Feeds small XML documents from memory to the loaders of the brick-version list and of a patch's
 * update list, and compares what they fill in. Each test walks a table of documents; a case starts
 * with fresh output variables, loads, and turns the results into plain strings, so that a mismatch
 * prints readably. The return value and the outputs are checked apart, because a document that
 * breaks off half-way fails and still leaves behind what was read before the break.
 */
#include "KIVLib/Web/BrickUpdateLoaderXML.h"
#include "KIVLib/Web/BrickVersionLoaderXML.h"

#include "Storage/File.h"
#include "Support/TestText.h"
#include "WebContentTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace VARO::Testing {
namespace {

// Trailing zero parts are not written, so {7, 7, 0, 0} comes out as "7.7", the form the tables
// use.
std::string VersionText(const Version& version)
{
    String text;
    ToString(version, text);
    return ToStd(text);
}

std::vector<std::string> Texts(const BasicArray<String>& list)
{
    std::vector<std::string> texts;
    for (const String& text : list)
        texts.push_back(ToStd(text));
    return texts;
}

class BrickListLoadersTest : public ::testing::Test
{
protected:
    // Runs once before the first test of the suite; the memory files opened below need the
    // factories.
    static void SetUpTestSuite() { RegisterStorageFactories(); }

    RefPointer<File> Open(const std::string& bytes)
    {
        // Each string has its own allocation, so its address stays the same when the vector grows,
        // and it lives as long as the fixture. A file that reads from it can therefore outlast the
        // argument.
        kept.push_back(std::make_unique<std::string>(bytes));
        return WrapInMemoryFile(*kept.back()).OpenFile(ModeRead, false);
    }

    std::vector<std::unique_ptr<std::string>> kept;
};

TEST_F(BrickListLoadersTest, VersionListKeepsNewerSetsFromTheNewestFullUpdateOn)
{
    // The cases are loaded against a current version of 1.0, and a set has to be newer than that,
    // so a listed 1.0 is left out. A newer full update makes the sets before it needless: with 1.2
    // as the full one, 1.1 goes and 1.3 stays. In the wrapper case the closed <first/> comes
    // before the nested set, so a reader that took the first end it met for the wrapper's end
    // would wrongly read "deep".
    const struct
    {
        const char* name;
        std::string xml;
        bool loads;
        // "version=file" entries, then the full-update flag.
        std::vector<std::string> files;
        bool fullUpdate;
    } cases[] = {
        {"nothing newer", R"(<BrickSets><BrickSet version="1.0"><File name="a"/></BrickSet></BrickSets>)", true, {},
         false},
        {"a full update drops older sets",
         R"(<BrickSets><BrickSet version="1.1"><File name="a"/></BrickSet>
            <BrickSet version="1.2" fullUpdate="yes"><File name="b"/></BrickSet>
            <BrickSet version="1.3"><File name="c"/></BrickSet></BrickSets>)",
         true, {"1.2=b", "1.3=c"}, true},
        {"without a full update all stay",
         R"(<BrickSets><BrickSet version="1.1"><File name="a"/></BrickSet>
            <BrickSet version="1.2"><File name="b"/></BrickSet><BrickSet version="1.3"><File name="c"/></BrickSet></BrickSets>)",
         true, {"1.1=a", "1.2=b", "1.3=c"}, false},
        {"an old full update does not count",
         R"(<BrickSets><BrickSet version="0.9" fullUpdate="TRUE"><File name="a"/></BrickSet>
            <BrickSet version="1.1"><File name="b"/></BrickSet></BrickSets>)",
         true, {"1.1=b"}, false},
        {"two files keep the second",
         R"(<BrickSets><BrickSet version="2"><File name="a"/><File name="b"/></BrickSet></BrickSets>)", true,
         {"2=b"}, false},
        {"a file outside a set is skipped", R"(<BrickSets><File name="a"/></BrickSets>)", true, {}, false},
        {"elements inside an unknown wrapper are not read",
         R"(<BrickSets><Wrapper><first/><BrickSet version="3"><File name="deep"/></BrickSet></Wrapper>
            <BrickSet version="2"><File name="b"/></BrickSet></BrickSets>)",
         true, {"2=b"}, false},
        {"malformed", R"(<BrickSets><BrickSet version="2"><File name="a"/></BrickSet>)", false, {"2=a"}, false},
        {"empty", "", false, {}, false},
    };
    for (const auto& test : cases)
    {
        // Ordered by version, so the entries come out ascending whatever their order in the
        // document. There is one file for each version, which is why a second file in a set
        // replaces the first.
        BasicMap<Version, String, Less<Version>> files;
        bool fullUpdate = false;
        // The malformed case returns false with 2=a already in the map, so a caller has to look at
        // the result before using the outputs.
        EXPECT_EQ(BrickVersionLoaderXML().Load(Open(test.xml).Get(), files, fullUpdate, Version{1, 0, 0, 0}),
                  test.loads)
            << test.name;
        std::vector<std::string> texts;
        for (const auto& [version, file] : files)
            texts.push_back(VersionText(version) + "=" + ToStd(file));
        EXPECT_EQ(texts, test.files) << test.name;
        EXPECT_EQ(fullUpdate, test.fullUpdate) << test.name;
    }
}

TEST_F(BrickListLoadersTest, UpdateListAppendsEachKindInDocumentOrder)
{
    // Several elements of one kind add to the same list: a1 from the first add, then a2 and a3
    // from the later one, although an overwrite stands between them.
    const struct
    {
        const char* name;
        std::string xml;
        bool loads;
        std::string version;
        std::vector<std::string> add, overwrite, remove;
    } cases[] = {
        {"every kind",
         R"(<update version="2.1"><remove><file path="r"/></remove><add><file path="a1"/></add>
            <overwrite><file path="o"/></overwrite><add><file path="a2"/><file path="a3"/></add></update>)",
         true, "2.1", {"a1", "a2", "a3"}, {"o"}, {"r"}},
        {"a file directly in update is skipped", R"(<update><file path="x"/><add><file path="a"/></add></update>)",
         true, "7.7", {"a"}, {}, {}},
        {"elements inside an unknown wrapper are not read",
         R"(<update><add><wrap><first/><file path="deep"/></wrap><file path="a"/></add></update>)", true, "7.7", {"a"}, {},
         {}},
        {"another document", R"(<other><add><file path="a"/></add></other>)", true, "7.7", {}, {}, {}},
        {"malformed", R"(<update><add><file path="a"/></update>)", false, "7.7", {"a"}, {}, {}},
    };
    for (const auto& test : cases)
    {
        // A value no document contains. Where "7.7" is expected, the loader must have left the
        // version alone because the root gave none or was another element.
        Version version{7, 7, 0, 0};
        BasicArray<String> add;
        BasicArray<String> overwrite;
        BasicArray<String> remove;
        EXPECT_EQ(BrickUpdateLoaderXML().Load(Open(test.xml).Get(), version, add, overwrite, remove), test.loads)
            << test.name;
        EXPECT_EQ(VersionText(version), test.version) << test.name;
        EXPECT_EQ(Texts(add), test.add) << test.name;
        EXPECT_EQ(Texts(overwrite), test.overwrite) << test.name;
        EXPECT_EQ(Texts(remove), test.remove) << test.name;
    }
}

} // namespace
} // namespace VARO::Testing
