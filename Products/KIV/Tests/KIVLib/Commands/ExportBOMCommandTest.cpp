/*
 * Checks the spreadsheet export of a bill of materials on two levels. The first tests build the
 * XML members straight from hand-made rows, with a command that has no view, and compare them with
 * golden files or search them for single entries. The later tests use a document fixture, where
 * bricks are placed in a scene, the command runs through a scripted save panel, and an external
 * Python checker reads back the finished workbook. The sheet must be built before the shared
 * strings, because building it fills the string table that the command holds. Each command gets a
 * FinalRelease before its last reference goes.
 */
#include "KIVLib/Commands/ExportBOMCommand.h"

#include "../Application/DocumentTestSupport.h"
#include "Resources/XMLDOM.h"
#include "Storage/MemoryStorageFactory.h"
#include "Storage/RootDirectory.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace VARO {
namespace {

using namespace Testing;

// Holds the golden folders, named by row count such as "3rows", and the check_workbook.py script.
const std::string kBillData = std::string(KIVMAKER_KIVLIB_TEST_DATA) + "/BillOfMaterials";

// Binary mode keeps line ends as they are, so the comparison is byte for byte. A file that cannot
// be opened yields an empty string, which the golden test rejects explicitly.
std::string ReadBytes(const std::string& native)
{
    std::ifstream in(native, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A null document or a failed conversion fails the running test but still returns a string, so the
// caller goes on to its own comparisons. The length is passed along rather than relying on a
// terminator.
std::string TextOf(const RefPointer<XMLDOM>& document)
{
    AString text;
    EXPECT_TRUE(document && document->ToUTF8(text));
    return std::string(text.GetData(), text.GetLength());
}

// Every row made here has a picture path, numbered by position: position 2 gives
// "xl/media/image2.png". A test that needs a row without a picture must clear imagePath
// afterwards.
ExportBOMCommand::SheetRow_t Row(const char* itemNos, u32 designID, const char* designName, u32 quantity,
                                 const char* colorCodes, u32 position)
{
    ExportBOMCommand::SheetRow_t row;
    row.itemNos = String(itemNos);
    row.designID = designID;
    row.designName = String(designName);
    row.quantity = quantity;
    row.colorCodes = String(colorCodes);
    row.imagePath = String("xl/media/image");
    row.imagePath.Append(position);
    row.imagePath.Append(".png");
    return row;
}

// The rows the golden members were written for: a shared name, a text equal to a column
// title, an empty colour list and every character that needs an entity.
ExportBOMCommand::Rows GoldenRows(u32 count)
{
    // The golden files depend on these exact values and their order, so changing a row means
    // changing the files too. Callers may ask for at most three rows, as count is not checked
    // against the array.
    const ExportBOMCommand::SheetRow_t all[] = {
        Row("300121", 3001, "Brick 2x4", 2, "21 - Bright Red", 1),
        Row("302101", 3002, "Brick 2x4", 1, "1 - White, 21 - Bright Red", 2),
        Row("A&B <3> 'q' \"d\"", 3003, "Part", 0, "", 3),
    };
    ExportBOMCommand::Rows rows;
    for (u32 i = 0; i < count; ++i)
        rows.Append(all[i]);
    return rows;
}

// Every member, built in the order of an export, as text.
std::vector<std::pair<std::string, std::string>> BuildMembers(const ExportBOMCommand::Rows& rows)
{
    // One command serves all members, because the strings collected for the sheet are read again
    // for the shared-strings member. It needs no view here, since the rows are handed in.
    const RefPointer<ExportBOMCommand> command = Make<ExportBOMCommand>(nullptr);
    std::vector<std::pair<std::string, std::string>> members;
    members.emplace_back("_rels/.rels", TextOf(ExportBOMCommand::CreateRelsDom()));
    members.emplace_back("[Content_Types].xml", TextOf(ExportBOMCommand::CreateContentTypesDom()));
    members.emplace_back("xl/_rels/workbook.xml.rels", TextOf(ExportBOMCommand::CreateWorkbookRelsDom()));
    members.emplace_back("xl/workbook.xml", TextOf(ExportBOMCommand::CreateWorkbookDom()));
    // Must come before the shared strings: this call enters the titles and cell texts into the
    // command's table, and the next one writes that table out.
    members.emplace_back("xl/worksheets/sheet1.xml", TextOf(ExportBOMCommand::CreateSheetDom(*command, rows)));
    members.emplace_back("xl/sharedStrings.xml",
                         TextOf(ExportBOMCommand::CreateSharedStringsDom(*command, command->GetSharedStrings())));
    members.emplace_back("xl/worksheets/_rels/sheet1.xml.rels", TextOf(ExportBOMCommand::CreateSheetRelsDom()));
    members.emplace_back("xl/calcChain.xml", TextOf(ExportBOMCommand::CreateCalcChainDom(rows)));
    members.emplace_back("xl/drawings/drawing1.xml", TextOf(ExportBOMCommand::CreateDrawingDom(rows)));
    members.emplace_back("xl/drawings/_rels/drawing1.xml.rels", TextOf(ExportBOMCommand::CreateDrawingRelsDom(rows)));
    command->FinalRelease();
    return members;
}

// Zero rows covers the workbook with nothing but titles and total, one row the smallest list, and
// three rows the repeated texts and the entities.
TEST(ExportBOMMembersTest, EveryMemberEqualsItsGoldenFileForZeroOneAndThreeRows)
{
    for (u32 count : {0u, 1u, 3u})
    {
        const std::string folder = kBillData + "/" + std::to_string(count) + "rows/";
        for (const auto& [member, text] : BuildMembers(GoldenRows(count)))
        {
            SCOPED_TRACE(folder + member);
            const std::string golden = ReadBytes(folder + member);
            // Without this, a missing golden file would show up only as a long text difference. It
            // ends the whole test, while a mismatch below lets the remaining members be compared.
            ASSERT_FALSE(golden.empty());
            EXPECT_EQ(text, golden);
        }
    }
}

// The shared-strings entry written for a cell of the given text.
std::string SharedStringEntry(const char* designName)
{
    // Item numbers and colour list stay empty so that the design name is the first text after the
    // titles. The lookup below relies on empty cells adding no entry ahead of it.
    ExportBOMCommand::Rows rows;
    rows.Append(Row("", 1, "", 1, "", 1));
    rows[0].designName = String(designName);
    const RefPointer<ExportBOMCommand> command = Make<ExportBOMCommand>(nullptr);
    // The returned document is dropped on purpose; the call is made for the strings it leaves in
    // the command.
    ExportBOMCommand::CreateSheetDom(*command, rows);
    const std::string text =
        TextOf(ExportBOMCommand::CreateSharedStringsDom(*command, command->GetSharedStrings()));
    command->FinalRelease();
    // The titles come first; the row's entry follows "Quantity".
    const std::size_t after = text.find("<t>Quantity</t>");
    // Searches for "<t" without the closing bracket, because the entry may carry an xml:space
    // attribute. Starting one past the title's own tag keeps that tag from being found again.
    const std::size_t start = text.find("<t", after + 1);
    // The end tag is four characters long, hence the 4 added to the length below, so the result
    // runs from "<t" through "</t>".
    const std::size_t end = text.find("</t>", start);
    return start == std::string::npos ? std::string() : text.substr(start, end + 4 - start);
}

TEST(ExportBOMMembersTest, CellTextsAreWrittenAsTheyStandAndKeepTheirBlanksOnlyWhereNeeded)
{
    struct Case
    {
        const char* text;
        const char* written;
    };
    // Blanks at the edges, a line break or a text of blanks only call for xml:space, while a
    // single blank between words does not. Control characters such as 0x01 and 0x1f are dropped,
    // and the blank after them survives.
    const Case cases[] = {
        {"Brick 2x4", "<t>Brick 2x4</t>"},
        {" Brick 2x4 ", "<t xml:space=\"preserve\"> Brick 2x4 </t>"},
        {"Brick\n2x4", "<t xml:space=\"preserve\">Brick\n2x4</t>"},
        {"   ", "<t xml:space=\"preserve\">   </t>"},
        {"Brick\x01\x1f 2x4", "<t>Brick 2x4</t>"},
        {"A&B", "<t>A&amp;B</t>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SharedStringEntry(c.text), c.written) << c.text;
}

// Entries are matched by exact text. A comparison that trimmed or ignored case would merge
// entries, and cells would then show another cell's spelling.
TEST(ExportBOMMembersTest, TextsThatDifferOnlyInEdgeBlanksOrLetterCaseAreDistinctEntries)
{
    ExportBOMCommand::Rows rows;
    rows.Append(Row("part", 1, "Brick", 1, " Brick", 1));
    rows.Append(Row("Part", 2, "Brick ", 1, "Brick", 2));
    const RefPointer<ExportBOMCommand> command = Make<ExportBOMCommand>(nullptr);
    ExportBOMCommand::CreateSheetDom(*command, rows);
    const BasicArray<String>& strings = command->GetSharedStrings();
    // Six titles, "part", " Brick", "Brick ", "Total:"; "Brick" and "Part" are used again.
    EXPECT_EQ(strings.GetSize(), 10u);
    // The total counts uses, not entries: six titles, three texts in each of the two rows, and
    // "Total:" make 6 + 6 + 1 = 13.
    EXPECT_EQ(command->GetSharedStringCount(), 13u);
    // "Part" is the fourth title, so the second row's item number reuses index 3. The titles take
    // 0 to 5, "part" 6 and " Brick" 7, which leaves 8 for "Brick ".
    EXPECT_EQ(command->GetSharedStringIndex(String("Part")), 3u);
    EXPECT_EQ(command->GetSharedStringIndex(String("Brick ")), 8u);
    command->FinalRelease();
}

TEST(ExportBOMMembersTest, ARowWithoutAPictureHasNoAnchorAndNoRelationship)
{
    ExportBOMCommand::Rows rows = GoldenRows(3);
    // Clears the middle row's picture, so that a gap in the numbering can be told apart from a
    // list that was merely shortened.
    rows[1].imagePath = String();
    const std::string drawing = TextOf(ExportBOMCommand::CreateDrawingDom(rows));
    const std::string relationships = TextOf(ExportBOMCommand::CreateDrawingRelsDom(rows));
    for (const std::string& text : {drawing, relationships})
    {
        // The quotes are part of the search, so a file name such as image1.png does not count as a
        // match. The third picture must stay image3 and not move up to image2 in both members, or
        // the drawing would point at the wrong relationship.
        EXPECT_NE(text.find("\"image1\""), std::string::npos);
        EXPECT_EQ(text.find("\"image2\""), std::string::npos);
        EXPECT_NE(text.find("\"image3\""), std::string::npos);
    }
    EXPECT_NE(drawing.find("<a:off x=\"3448050\" y=\"2714625\"/>"), std::string::npos)
        << "the third row keeps its place";
}

// Runs Debian's python3 on the checker; its output, or the reason it could not run.
std::string CheckWorkbook(const std::string& workbook)
{
    // Error output is merged into the result, so a Python traceback or a shell message appears in
    // the failed comparison instead of being lost.
    const std::string command = "/usr/bin/python3 '" + kBillData + "/check_workbook.py' '" + workbook + "' 2>&1";
    // The deleter closes the pipe on every way out of the function and is not called for a null
    // pointer.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe)
        return "python3 could not be started";
    std::string output;
    std::array<char, 512> buffer{};
    // Reads at most 511 characters at a time; a longer line arrives in pieces that are joined
    // again by appending.
    while (std::fgets(buffer.data(), static_cast<int>(buffer.size()), pipe.get()))
        output += buffer.data();
    return output;
}

class ExportBOMCommandTest : public DocumentFixture<>
{
protected:
    ExportBOMCommandTest() : DocumentFixture("exportbom") {}

    // The command was made for the fixture's view, so it is released before the base class takes
    // the document down. Tests that never made one leave the pointer null.
    void TearDown() override
    {
        if (command)
            command->FinalRelease();
        command = nullptr;
        DocumentFixture::TearDown();
    }

    // Tells the scene's listeners about added or removed bricks; the enable test calls it before
    // asking the command again.
    void Changed()
    {
        scene->NotifyRigidElementChanges();
    }

    // The volume in which the tests look for a leftover bom.xlsx.zip after an export.
    static RefPointer<Directory> MemoryVolume()
    {
        return RootDirectory::Get()->OpenDirectory(String(MemoryStorageFactory::GetVolumeName()), false);
    }

    RefPointer<ExportBOMCommand> command;
};

TEST_F(ExportBOMCommandTest, TheCommandIsEnabledExactlyWhileTheSceneHoldsBricks)
{
    command = Make<ExportBOMCommand>(view.Get());
    EXPECT_FALSE(command->GetEnable());
    const RefPointer<Brick> brick = PutBrick(3001, Matrix3D());
    Changed();
    EXPECT_TRUE(command->GetEnable());
    view->RemoveBricks({brick});
    Changed();
    EXPECT_FALSE(command->GetEnable());
    // A command made for a view that already holds bricks starts enabled.
    PutBrick(3001, Matrix3D());
    // Kept apart from the fixture's command, which TearDown releases, so this one needs its own
    // FinalRelease.
    const RefPointer<ExportBOMCommand> late = Make<ExportBOMCommand>(view.Get());
    EXPECT_TRUE(late->GetEnable());
    late->FinalRelease();
}

// The fixture's control manager draws nothing, so no row gets a picture: the workbook must
// still name no picture that is not there.
TEST_F(ExportBOMCommandTest, ThreeBricksGiveTwoCountedRowsInKeyOrderThatASpreadsheetReaderOpens)
{
    Matrix3D apart;
    apart.SetTranslation(Vector3(40.0f, 0.0f, 0.0f));
    Matrix3D further;
    further.SetTranslation(Vector3(80.0f, 0.0f, 0.0f));
    // Placed out of key order: the tile's design number sorts after the brick's.
    PutBrick(3068, Matrix3D(), SmallLibrary::kSteel, false);
    // The hidden brick must still be counted: together with the visible one it gives design 3001
    // the quantity 2 in the report.
    const RefPointer<Brick> hidden = PutBrick(3001, apart, SmallLibrary::kRed, false);
    PutBrick(3001, further, SmallLibrary::kRed, false);
    view->HideBricks({hidden});
    const RefPointer<Directory> memory = MemoryVolume();
    ASSERT_TRUE(memory);
    // The volume is reached through a global root and may already hold something, so it is
    // required to be empty afterwards only if it was empty before.
    const bool memoryWasEmpty = memory->IsEmpty();

    command = Make<ExportBOMCommand>(view.Get());
    panels.Choose(Native("documents/bom.xlsx"));
    command->Do();
    EXPECT_TRUE(application->messages.empty());
    EXPECT_EQ(panels.titles, std::vector<std::string>{"Save BOM to file"});
    EXPECT_EQ(panels.filterCounts, std::vector<u32>{2});
    EXPECT_FALSE(memory->ElementFileExists(String("bom.xlsx.zip")));
    if (memoryWasEmpty)
    {
        EXPECT_TRUE(memory->IsEmpty());
    }

    const std::string report = CheckWorkbook(Native("documents/bom.xlsx"));
    // Ten members are the ones BuildMembers lists, with no picture files added. Titles fill row 1
    // and the two designs rows 2 and 3, hence the sum over F2:F3, F being the sixth column,
    // Quantity.
    const std::string expected = "members 10\n"
                                 "pictures 0  drawn 0\n"
                                 "sheets 1\n"
                                 "row Brick|Name|Picture|Part|Color code|Quantity\n"
                                 "row |Brick 2x4||3001|21 - ??Material21??|2\n"
                                 "row |Tile 2x2||3068|23 - ??Material23??|1\n"
                                 "row Total:|||||=SUM(F2:F3)\n"
                                 "images \n";
    EXPECT_EQ(report, expected);
}

TEST_F(ExportBOMCommandTest, ATargetThatCannotBeWrittenIsReportedAndLeavesNothingBehind)
{
    PutBrick(3001, Matrix3D());
    // Nobody writes there, not even an administrator.
    command = Make<ExportBOMCommand>(view.Get());
    panels.Choose("/proc/bom.xlsx");
    command->Do();
    EXPECT_EQ(application->messages, std::vector<std::string>{"cannot export /proc/bom.xlsx / Warning"});
    EXPECT_FALSE(MemoryVolume()->ElementFileExists(String("bom.xlsx.zip")));

    // A cancelled panel writes and shows nothing.
    application->messages.clear();
    // No new choice is scripted for this run, so the panel comes back cancelled. The messages were
    // cleared first because the warning from the failed export would still be there.
    command->Do();
    EXPECT_TRUE(application->messages.empty());
}

} // namespace
} // namespace VARO
