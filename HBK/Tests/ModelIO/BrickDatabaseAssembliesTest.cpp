/*
 * Checks how a BrickDatabase turns stored model files into bricks made of several parts. The
 * folder-based tests write files, load the whole database and examine its bricks, aliases and
 * trace text; others call ReadAssemblyPartMap and AlignAssemblyPart directly on small hand-made
 * tables. Between them they follow an assembly's path: a reader turns the text into a model view,
 * the parts are sorted by design ID, each part map claims the next part of its design, and
 * alignment swaps the matching part into that place. An assembly that fails yields no brick, and
 * its parts keep their own records.
 */
#include "AssemblyTestSupport.h"
#include "BrickDatabase/BrickDatabase.h"
#include "BrickDatabase/Primitive.h"
#include "BrickDatabase/StoredModelReader.h"

#include <gtest/gtest.h>

#include <vector>

using namespace VARO;
using namespace VARO::BrickDatabaseTest;

namespace {

using Mapping = BrickDatabase::AssemblyPartMapping;
using ViewPart = StoredModelView::Part;

std::vector<u32> DesignsOf(const BasicArray<BrickDatabase::Part>& parts)
{
    std::vector<u32> designs;
    for (const BrickDatabase::Part& part : parts)
        designs.push_back(part.designID);
    return designs;
}

// Keeps the order GetDesignIDs delivers, so comparing with a list also checks that order.
std::vector<u32> DesignIDs(const BrickDatabase& database)
{
    BasicArray<u32> ids;
    database.GetDesignIDs(ids);
    return std::vector<u32>(ids.begin(), ids.end());
}

TEST(BrickDatabaseAssemblies, GearAssemblyIsSortedAlignedAndAnnotated)
{
    AssemblyFolder folder;
    Testing::TraceLines trace;
    RefPointer<BrickDatabase> database = folder.Load();
    // Skipping the surplus third part map is not an error and must leave no trace line.
    EXPECT_EQ(trace.Text(), "");

    const BrickDatabase::Brick* gear = database->GetBrick(9000);
    ASSERT_NE(gear, nullptr);
    EXPECT_EQ(gear->designID, 9000u);
    ASSERT_EQ(DesignsOf(gear->parts), (std::vector<u32>{1, 3, 5, 5}));
    // The first part map brought the part at x = 2 forward.
    EXPECT_FLOAT_EQ(gear->parts[2].boneTransforms[0].GetTranslation().x, 2.0f);
    // The part at the origin was met first and sorted ahead of its twin; the swap moved it from
    // index 2 to index 3.
    EXPECT_FLOAT_EQ(gear->parts[3].boneTransforms[0].GetTranslation().x, 0.0f);
    EXPECT_FLOAT_EQ(gear->parts[1].boneTransforms[0].GetTranslation().y, 1.0f);
    EXPECT_TRUE(gear->defaultOrientation.IsIdentity());
    EXPECT_FLOAT_EQ(gear->defaultCamera.x, 0.5f);
    EXPECT_FLOAT_EQ(gear->defaultCamera.y, -1.0f);

    ASSERT_EQ(gear->assemblyPartMappings.GetSize(), 2u) << "the third part map of design 5 is skipped";
    const Mapping& first = gear->assemblyPartMappings[0];
    // After sorting, the designs are 1, 3, 5, 5, so design 1 with atIndex 0 is index 0, and design
    // 5 starts at index 2. The first map claims index 2 with two candidates remaining, the second
    // claims index 3 with one.
    EXPECT_EQ(first.referenceIndex, 0u);
    EXPECT_EQ(first.partIndex, 2u);
    EXPECT_EQ(first.remaining, 2u);
    EXPECT_FLOAT_EQ(first.referenceOffset.x, 2.0f);
    const Mapping& second = gear->assemblyPartMappings[1];
    EXPECT_EQ(second.partIndex, 3u);
    EXPECT_EQ(second.remaining, 1u);

    // The file's own annotations win; the parts add the keys still missing, never "aliases".
    EXPECT_EQ(ToStd(*gear->keyValues.Lookup(String("designname"))), "Gear Assembly");
    // Comes from primitive 3, since the model's own Meta has no such key.
    EXPECT_EQ(ToStd(*gear->keyValues.Lookup(String("designname_de"))), "Drei");
    EXPECT_EQ(ToStd(*gear->keyValues.Lookup(String("aliases"))), "9001");
    EXPECT_EQ(*database->GetAliases().Lookup(9001), 9000u);
    EXPECT_EQ(*database->GetAliases().Lookup(77), 1u) << "the part keeps its own alias";
}

// The file lists design 7 before 3, but sorting puts 3 in front, so the name and the colour come
// from primitive 3.
TEST(BrickDatabaseAssemblies, AssemblyWithoutNameTakesItsFirstPartsName)
{
    AssemblyFolder folder;
    RefPointer<BrickDatabase> database = folder.Load();
    const BrickDatabase::Brick* pair = database->GetBrick(9100);
    ASSERT_NE(pair, nullptr);
    EXPECT_EQ(DesignsOf(pair->parts), (std::vector<u32>{3, 7}));
    EXPECT_EQ(ToStd(pair->GetDesignName()), "Three");
    EXPECT_EQ(ToStd(*pair->keyValues.Lookup(String("colour"))), "red");
    EXPECT_EQ(pair->keyValues.Lookup(String("aliases")), nullptr) << "part 7's aliases stay its own";
    // The model has no DefaultCamera element, so this is the value a brick gets without one.
    EXPECT_FLOAT_EQ(pair->defaultCamera.y, 0.76566267f);
}

// The two assemblies use designs 1, 3, 5 and 7, which leaves 8 as the only single-part record. The
// primitives themselves stay loaded: GetPrimitive still finds 5 although GetBrick does not.
TEST(BrickDatabaseAssemblies, PartsOfAssembliesHaveNoRecordOfTheirOwn)
{
    AssemblyFolder folder;
    RefPointer<BrickDatabase> withAssemblies = folder.Load(true);
    EXPECT_EQ(DesignIDs(*withAssemblies), (std::vector<u32>{8, 9000, 9100}));
    EXPECT_NE(withAssemblies->GetPrimitive(5), nullptr);
    EXPECT_EQ(withAssemblies->GetBrick(5), nullptr);

    RefPointer<BrickDatabase> withoutAssemblies = folder.Load(false);
    EXPECT_EQ(DesignIDs(*withoutAssemblies), (std::vector<u32>{1, 3, 5, 7, 8}));
    EXPECT_EQ(withoutAssemblies->GetAliases().Lookup(9001), nullptr);
}

TEST(BrickDatabaseAssemblies, FileNames)
{
    AssemblyFolder folder;
    folder.Write("Assemblies/9200.QBZML", PairAssemblyText());
    // The content is a valid assembly, so only the extension can be what keeps it out; the same
    // holds for the two bad names below.
    folder.Write("Assemblies/9300.xml", PairAssemblyText());
    folder.Write("Assemblies/readme.txt", "not a model");
    folder.Write("Assemblies/gear.qbzml", PairAssemblyText());
    folder.Write("Assemblies/0.qbzml", PairAssemblyText());
    Testing::TraceLines trace;
    RefPointer<BrickDatabase> database = folder.Load();

    EXPECT_NE(database->GetBrick(9200), nullptr) << "the extension matches without case";
    EXPECT_EQ(database->GetBrick(9300), nullptr);
    EXPECT_EQ(database->GetBrick(0), nullptr) << "0 names no design";
    EXPECT_TRUE(trace.Contains("BrickDatabase: No design ID in the name of ")) << trace.Text();
    EXPECT_TRUE(trace.Contains("gear.qbzml\"; skipped.")) << trace.Text();
    EXPECT_TRUE(trace.Contains("0.qbzml\"; skipped.")) << trace.Text();
}

struct BrokenAssembly
{
    const char* name;
    std::string text;
    const char* traceEnding;
};

// GoogleTest finds this overload by its name and argument type and uses it to show the parameter;
// without it a failure would print the struct's raw bytes.
void PrintTo(const BrokenAssembly& assembly, std::ostream* stream)
{
    *stream << assembly.name;
}

class BrokenAssemblies : public ::testing::TestWithParam<BrokenAssembly>
{
};

// The folder's regular assemblies are removed first, so designs 1, 3, 5 and 7 appear in the list
// only if the broken assembly did not claim them. Load itself must still succeed, which the
// folder's Load helper expects.
TEST_P(BrokenAssemblies, FailWithTheirTraceAndLeaveThePartsTheirRecords)
{
    AssemblyFolder folder;
    folder.Remove("Assemblies");
    folder.Write(std::string("Assemblies/") + GetParam().name, GetParam().text);
    Testing::VerboseTraceLines trace;
    RefPointer<BrickDatabase> database = folder.Load();
    EXPECT_EQ(DesignIDs(*database), (std::vector<u32>{1, 3, 5, 7, 8}));
    EXPECT_TRUE(trace.Contains(GetParam().traceEnding)) << trace.Text();
}

// With design 1 at the origin this puts the reference point at x = 0.1, while the design-5 part
// sits at 0. It has no atIndex, yet the failure is one of alignment, so a missing index still
// names a part.
const std::string FarPartMap =
    "<PartMap part=\"5\" relativeTo=\"1\" offset=\"0,0,0\" relativeToOffset=\"0.1,0,0\"/>";

// The cases fail at successive stages: reading the text, finding parts, reading part maps,
// aligning. Design 42 has no primitive in the folder. An atIndex of 2 lies past the single
// design-1 part, and 4294967295 is the largest u32, where a range check that adds 1 would wrap
// round to 0 and let it pass. The names become File0, File1 and so on, since GoogleTest allows no
// dots in them.
INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenAssemblies,
    ::testing::Values(
        BrokenAssembly{"9400.qbzml", "<QBZML versionMajor=\"3\" versionMinor=\"0\"><Bricks/></QBZML>",
                       "9400.qbzml\" could not be loaded."},
        BrokenAssembly{"9401.qbzml", "", "9401.qbzml\" could not be loaded. Could not open file"},
        BrokenAssembly{"9402.qbzml", "<NotAModel/>", "9402.qbzml\" could not be loaded."},
        BrokenAssembly{"9403.qbzml", ModelText("", ""), "BrickDatabase: Assembly \"9403\" does not contain any parts."},
        // Exactly 0.1 away is not close enough.
        BrokenAssembly{"9404.qbzml", ModelText(FarPartMap, BrickText(1, 9404, PartText(10, 1) + PartText(11, 5))),
                       "BrickDatabase: Assembly \"9404\" could not be aligned."},
        BrokenAssembly{"9405.qbzml", ModelText("", BrickText(1, 9405, PartText(10, 1) + PartText(11, 42))),
                       "BrickDatabase: Assembly \"9405\" is missing part \"42\"."},
        BrokenAssembly{"9406.qbzml",
                       ModelText("<PartMap part=\"5\" relativeTo=\"1\" atIndex=\"2\"/>",
                                 BrickText(1, 9406, PartText(10, 1) + PartText(11, 5))),
                       "BrickDatabase: Assembly \"9406\" has a part map that names no part."},
        BrokenAssembly{"9407.qbzml",
                       ModelText("<PartMap part=\"5\" relativeTo=\"1\" atIndex=\"4294967295\"/>",
                                 BrickText(1, 9407, PartText(10, 1) + PartText(11, 5))),
                       "BrickDatabase: Assembly \"9407\" has a part map that names no part."}),
    [](const ::testing::TestParamInfo<BrokenAssembly>& parameter) { return "File" + std::to_string(parameter.index); });

// Answers only texts that hold its mark, with one brick of the parts given.
class FakeReader : public StoredModelReader
{
public:
    FakeReader(const char* readerMark, u32 partDesign) : mark(readerMark), design(partDesign) {}

    bool Read(const AString& text, StoredModelView& model) override
    {
        ++calls;
        // Cleared before the mark is looked for, so a refusal hands back an empty model and not
        // what an earlier reader left in it.
        model.Clear();
        if (std::string(text.GetData(), text.GetLength()).find(mark) == std::string::npos)
            return false;
        StoredModelView::Brick brick;
        // Two parts of one design let a test recognise from the brick which reader answered.
        for (u32 i = 0; i < 2; ++i)
        {
            ViewPart part;
            part.designID = design;
            part.boneTransforms.Append(Matrix3D());
            brick.parts.Append(part);
        }
        model.bricks.Append(brick);
        return true;
    }

    std::string mark;
    u32 design;
    int calls = 0;
};

// The text of 9500 carries only the old mark, so the newer reader refuses and the older one
// answers with design 8. The text of 9501 carries both marks, so the newer reader takes it first
// and the parts are of design 7. That makes two calls to the newer and one to the older.
TEST(BrickDatabaseAssemblies, ReadersAreTriedInOrder)
{
    AssemblyFolder folder;
    folder.Remove("Assemblies");
    folder.Write("Assemblies/9500.qbzml", "old format");
    folder.Write("Assemblies/9501.qbzml", "new format, old format");
    RefPointer<FakeReader> newer = Make<FakeReader>("new", 7);
    RefPointer<FakeReader> older = Make<FakeReader>("old", 8);
    BrickDatabase::ModelReaders readers;
    readers.Append(RefPointer<StoredModelReader>(newer.Get()));
    readers.Append(RefPointer<StoredModelReader>(older.Get()));

    RefPointer<BrickDatabase> database = folder.Load(true, readers);
    ASSERT_NE(database->GetBrick(9500), nullptr);
    EXPECT_EQ(DesignsOf(database->GetBrick(9500)->parts), (std::vector<u32>{8, 8}));
    ASSERT_NE(database->GetBrick(9501), nullptr);
    EXPECT_EQ(DesignsOf(database->GetBrick(9501)->parts), (std::vector<u32>{7, 7}));
    EXPECT_EQ(newer->calls, 2);
    EXPECT_EQ(older->calls, 1) << "the older reader is asked only when the newer refuses";
}

// Uses the folder's default readers, which must include one for versionMajor 4. Parts here sit in
// groups and carry no bones, and still end up sorted as 3, 7.
TEST(BrickDatabaseAssemblies, TheProgramsReadersTakeAnAssemblyInTheOlderFormatToo)
{
    AssemblyFolder folder;
    folder.Write("Assemblies/9200.qbzml",
                 "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<QBZML versionMajor=\"4\" versionMinor=\"0\">"
                 "<Scene><Model><Group refID=\"0\"><Part refID=\"0\" designID=\"7\" materialID=\"21\"/>"
                 "<Part refID=\"1\" designID=\"3\" materialID=\"21\"/></Group></Model></Scene></QBZML>");

    RefPointer<BrickDatabase> database = folder.Load();
    ASSERT_NE(database->GetBrick(9200), nullptr);
    EXPECT_EQ(DesignsOf(database->GetBrick(9200)->parts), (std::vector<u32>{3, 7}));
}

// With an empty list no reader can accept a text, so each assembly counts as unloadable and the
// parts get their own records, as if assemblies had not been asked for.
TEST(BrickDatabaseAssemblies, WithoutReadersNoAssemblyLoads)
{
    AssemblyFolder folder;
    Testing::TraceLines trace;
    RefPointer<BrickDatabase> database = folder.Load(true, BrickDatabase::ModelReaders());
    EXPECT_EQ(DesignIDs(*database), (std::vector<u32>{1, 3, 5, 7, 8}));
    EXPECT_TRUE(trace.Contains("9000.qbzml\" could not be loaded.")) << trace.Text();
}

// Parts 1, 3, 5, 5 as the gear assembly sorts them: the table gives (first, next, count).
BrickDatabase::DesignIndexTable GearDesigns()
{
    BrickDatabase::DesignIndexTable designs;
    designs[1] = BrickDatabase::DesignIndex{0, 0, 1};
    designs[3] = BrickDatabase::DesignIndex{1, 1, 1};
    // Design 5 occupies indices 2 and 3: it starts at 2, the next part to hand out is also 2, and
    // there are two of them.
    designs[5] = BrickDatabase::DesignIndex{2, 2, 2};
    return designs;
}

BasicArray<StoredModelView::Attribute> PartMap(const char* part, const char* relativeTo, const char* atIndex)
{
    BasicArray<StoredModelView::Attribute> attributes;
    attributes.Append(StoredModelView::Attribute{String("part"), String(part)});
    attributes.Append(StoredModelView::Attribute{String("relativeTo"), String(relativeTo)});
    attributes.Append(StoredModelView::Attribute{String("atIndex"), String(atIndex)});
    // Semicolons take the place of the commas used in the files, and relativeToOffset is left out
    // on purpose; the test checks both.
    attributes.Append(StoredModelView::Attribute{String("offset"), String("1;2;3")});
    return attributes;
}

TEST(BrickDatabaseAssemblies, PartMapsTakeTheDesignsPartsInTurn)
{
    BrickDatabase::DesignIndexTable designs = GearDesigns();
    BasicArray<Mapping> mappings;
    EXPECT_TRUE(BrickDatabase::ReadAssemblyPartMap(PartMap("5", "3", "0"), designs, mappings));
    // The reference counts from the design's first index, 2 + 1 = 3, and not from the next free
    // one, which the previous call has already moved to 3. The mapped part is that next one, so
    // here both indices are 3.
    EXPECT_TRUE(BrickDatabase::ReadAssemblyPartMap(PartMap("5", "5", "1"), designs, mappings));
    EXPECT_FALSE(BrickDatabase::ReadAssemblyPartMap(PartMap("5", "1", "0"), designs, mappings)) << "none left";
    // Design 4 is not in the table, first as the mapped part and then as the reference. Neither
    // failure may append a mapping, which the size check below confirms.
    EXPECT_FALSE(BrickDatabase::ReadAssemblyPartMap(PartMap("4", "1", "0"), designs, mappings));
    EXPECT_FALSE(BrickDatabase::ReadAssemblyPartMap(PartMap("1", "4", "0"), designs, mappings));
    ASSERT_EQ(mappings.GetSize(), 2u);
    EXPECT_EQ(mappings[0].referenceIndex, 1u);
    EXPECT_EQ(mappings[0].partIndex, 2u);
    EXPECT_EQ(mappings[0].remaining, 2u);
    EXPECT_FLOAT_EQ(mappings[0].offset.z, 3.0f) << "any one character separates the numbers";
    EXPECT_TRUE(mappings[0].referenceOffset.IsZero()) << "a missing offset is 0";
    EXPECT_EQ(mappings[1].referenceIndex, 3u);
    EXPECT_EQ(mappings[1].partIndex, 3u);
    EXPECT_EQ(mappings[1].remaining, 1u);
}

ViewPart PartAt(u32 designID, float x)
{
    ViewPart part;
    part.designID = designID;
    Matrix3D placement;
    placement.SetTranslation(Vector3(x, 0.0f, 0.0f));
    part.boneTransforms.Append(placement);
    return part;
}

// Candidates are the `remaining` parts from partIndex on. The one less than 0.1 from the reference
// point wins and is swapped to partIndex; without a winner the order stays as it was.
TEST(BrickDatabaseAssemblies, AlignmentBoundaries)
{
    struct Case
    {
        float thirdPartX;
        u32 partIndex;
        u32 remaining;
        bool aligned;
        float partAtIndexX;
    };
    // The reference point is the origin (offset 1 from the part at x = -1); the mapped parts
    // are the second and third part, at 5 and at thirdPartX.
    const Case cases[] = {
        {0.0999f, 1, 2, true, 0.0999f},   // just inside: swapped forward
        {0.1f, 1, 2, false, 5.0f},        // exactly 0.1 away: no winner
        {-0.0999f, 1, 2, true, -0.0999f}, // inside on the other side
        {0.0f, 2, 1, true, 0.0f},         // the first candidate wins without a move
        {0.0f, 1, 1, false, 5.0f},        // the winner lies past `remaining`
        {0.0f, 2, 2, false, 0.0f},        // names a part past the end
    };
    for (const Case& c : cases)
    {
        BasicArray<ViewPart> parts{PartAt(1, -1.0f), PartAt(5, 5.0f), PartAt(5, c.thirdPartX)};
        // The reference part at x = -1 plus the offset of 1 gives 0, and the mapped part's own
        // offset is zero, so a candidate's x is directly its distance.
        const Mapping mapping{0, Vector3(1.0f, 0.0f, 0.0f), c.partIndex, c.remaining, Vector3()};
        EXPECT_EQ(BrickDatabase::AlignAssemblyPart(parts, mapping), c.aligned) << c.thirdPartX << " " << c.partIndex;
        // Read after the alignment: 5 at index 1 means nothing was swapped, while thirdPartX there
        // means the third part came forward.
        EXPECT_FLOAT_EQ(parts[c.partIndex].boneTransforms[0].GetTranslation().x, c.partAtIndexX) << c.thirdPartX;
    }
}

TEST(BrickDatabaseAssemblies, ReferenceOutsideThePartsOrWithoutBonesFails)
{
    BasicArray<ViewPart> parts{PartAt(1, 0.0f), PartAt(5, 1.0f)};
    // Index 2 is just past the two parts. The part at x = 1 would otherwise fit, so only the
    // reference can cause the failure.
    EXPECT_FALSE(BrickDatabase::AlignAssemblyPart(parts, Mapping{2, Vector3(1, 0, 0), 1, 1, Vector3()}));
    parts[0].boneTransforms.Clear();
    // The index is valid now and 0 + 1 would match the part at x = 1 exactly, but without a bone
    // the reference part has no position to measure from.
    EXPECT_FALSE(BrickDatabase::AlignAssemblyPart(parts, Mapping{0, Vector3(1, 0, 0), 1, 1, Vector3()}));
}

} // namespace
