// Reading version 3 model files, with the design corrections of that version.

#include "ModelIO/ModelLoaderQBZML3.h"

#include "BrickDatabase/BrickDatabase.h"
#include "ModelIO/ModelLoaderStoredModelReader.h"
#include "Connectivity/StorageScene.h"
#include "Connectivity/StorageScene2.h"
#include "ModelIO/ModelIOTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace VARO {
namespace {

using namespace ModelIOTest;
using Old = StorageScene;
using New = StorageScene2;

// Gives the twelve numbers of a bone's transformation attribute: nine for an identity rotation,
// then the translation. std::to_string writes six decimals, so -0.288046f comes out as "-0.288046"
// and the turntable offset survives the trip through text.
std::string Place(float x, float y, float z)
{
    return "1,0,0,0,1,0,0,0,1," + std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(z);
}

// An assembly definition: each entry a design and where it stands.
struct Entry
{
    u32 designID;
    float x, y, z;
};

// The assemblies the reader rebuilds, each part one step further along y (the parts of
// 74340 so that the two reference points meet), over primitives of one bone.
class AssemblyDatabase
{
public:
    // The files have to be on disk before Load runs, so the definitions are written first. The
    // offsets are chosen to show which part an assembly is aligned by: 3828 stands at y 5 and 3829
    // at y 1, so lining up the wrong one shifts the result by 4.
    AssemblyDatabase()
    {
        WriteAssembly(73200, {{3815, 0, 1, 0}, {3816, 0, 2, 0}, {3817, 0, 3, 0}});
        WriteAssembly(76382, {{3814, 0, 0, 0}, {3818, 0, 1, 0}, {3819, 0, 2, 0}, {3820, 0, 3, 0}});
        WriteAssembly(73081, {{3828, 0, 5, 0}, {3829, 0, 1, 0}});
        WriteAssembly(73587, {{4592, 0, 0, 0}, {4593, 0, 1, 0}});
        WriteAssembly(74340, {{3679, 0, 0, 0}, {3680, 0, -0.288046f, 0}});
        database = new BrickDatabase(OpenNativeFolder(folder.Native()).Get());
        EXPECT_TRUE(database->Load(true, true, ModelLoaderStoredModelReader::MakeModelReaders()));
        // Load can succeed without a particular definition being found, so the last one written is
        // looked up as well. A failed EXPECT here is reported in whichever test first asks for the
        // shared database.
        EXPECT_NE(database->GetBrick(74340), nullptr);
    }

    BrickDatabase* Get() const { return database.Get(); }

private:
    // The folders of the path are created first, because an ofstream does not create them. The
    // stream is a temporary, so it is flushed and closed at the end of the statement and the file
    // is complete before anything reads it.
    void Write(const std::string& name, const std::string& text) const
    {
        const std::filesystem::path path = std::filesystem::path(folder.Native()) / name;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path) << text;
    }

    // Writes one primitive file per entry and then the definition that refers to them. A part and
    // its bone share one refID, counted from 0 in the order of the entries, so {3815, 3816, 3817}
    // become parts 0, 1 and 2.
    void WriteAssembly(u32 assemblyID, std::initializer_list<Entry> entries) const
    {
        std::string parts;
        u32 refID = 0;
        for (const Entry& entry : entries)
        {
            Write(
                "Primitives/" + std::to_string(entry.designID) + ".xml",
                R"(<VAROPrimitive versionMajor="1" versionMinor="0"><Flex><Bone boneId="0"/></Flex></VAROPrimitive>)");
            parts += "<Part refID=\"" + std::to_string(refID) + "\" designID=\"" +
                     std::to_string(entry.designID) + "\" materials=\"1\"><Bone refID=\"" +
                     std::to_string(refID) + "\" transformation=\"" + Place(entry.x, entry.y, entry.z) +
                     "\"/></Part>";
            ++refID;
        }
        Write("Assemblies/" + std::to_string(assemblyID) + ".qbzml",
              "<?xml version=\"1.0\"?><QBZML versionMajor=\"5\" versionMinor=\"0\"><Bricks><Brick "
              "refID=\"0\" designID=\"" +
                  std::to_string(assemblyID) + "\">" + parts + "</Brick></Bricks></QBZML>");
    }

    // Declared before the database so that it is destroyed after it: members go in reverse order,
    // and the files stay in place for as long as the database exists.
    Testing::TemporaryFolder folder{"modelio-assemblies"};
    RefPointer<BrickDatabase> database;
};

// Built on first use and kept until the program ends, so the files are written and loaded once for
// all tests. It therefore outlives the loaders that are given its raw pointer, and tests must
// treat its content as shared.
const AssemblyDatabase& SharedDatabase()
{
    static const AssemblyDatabase database;
    return database;
}

AString Document(const std::string& body, const std::string& version = R"(versionMajor="3")")
{
    return AString(("<?xml version=\"1.0\"?><QBZML " + version + ">" + body + "</QBZML>").c_str());
}

// One model of one group around the parts.
AString InVersion3Group(const std::string& parts)
{
    return Document("<Scene><Model><Group refID=\"1\">" + parts + "</Group></Model></Scene>");
}

// Keeps the order of the group, so comparing the result checks at once which parts exist, how many
// there are and in which order the reader put them.
std::vector<u32> DesignsModelLoaderQBZML3(const Old::Rigid& group)
{
    std::vector<u32> designs;
    for (const RefPointer<Old::Part>& part : group.parts)
        designs.push_back(part->designID);
    return designs;
}

// Compares the translation alone; a test that cares about rotation has to transform a direction
// itself. The tolerance of 1e-4 absorbs the rounding of composed transformations, yet still tells
// the turntable's 10.009 from 10.
bool IsAt(const Old::Part& part, float x, float y, float z)
{
    return part.transformation.GetTranslation().IsEqual(Vector3(x, y, z), 1e-4f);
}

// GoogleTest builds a new fixture object for each test, so loader and tree start fresh there.
// Within one test both are reused across reads, and the expectations rely on a read replacing the
// earlier content of the tree.
class ModelLoaderQBZML3Test : public ::testing::Test
{
protected:
    bool Read(const AString& text, u32 options = 0) { return loader->ReadStorageScene(text, *tree, options); }
    // Neither this nor PartAt checks its indices, so a test should establish the number of parts
    // first, usually by comparing the design list.
    const Old::Rigid& Group(u32 model = 0, u32 group = 0) const { return *tree->models[model].rigids[group]; }
    const Old::Part& PartAt(u32 index) const { return *Group().parts[index]; }

    RefPointer<ModelLoaderQBZML3> loader = Make<ModelLoaderQBZML3>(SharedDatabase().Get());
    RefPointer<Old> tree = Make<Old>();
};

TEST_F(ModelLoaderQBZML3Test, ACompleteFileConvertsIntoTheStoredModelTree)
{
    RefPointer<New> read = Make<New>();
    // Load goes all the way from the file to the newer tree, while the fixture's Read stops at the
    // older one. If it fails, the message shows the number of problems recorded.
    ASSERT_TRUE(loader->Load(FixturePath("QBZML3/complete.qbzml"), *read, 0)) << RecordTexts(*loader).size();
    EXPECT_TRUE(loader->IsRootMatched());
    EXPECT_EQ(loader->GetErrorFlags(), 0u);

    ASSERT_EQ(read->metas.GetSize(), 2u);
    EXPECT_EQ(ToStd(read->metas[0].name), "Application");
    EXPECT_EQ(read->metas[0].attributes.GetSize(), 2u);
    EXPECT_EQ(ToStd(read->metas[0].value), "abc");
    // Cameras and building instructions are not part of version 3.
    EXPECT_TRUE(read->cameras.IsEmpty());
    EXPECT_TRUE(read->buildingInstructions.IsEmpty());

    ASSERT_EQ(read->bricks.GetSize(), 3u);
    const New::Part& base = *read->bricks[0]->parts[0];
    EXPECT_EQ(base.designID, 3001u);
    EXPECT_TRUE(read->bricks[0]->itemNos.IsEmpty());
    EXPECT_EQ(Numbers(base.materials), (std::vector<u32>{21, 0, 0, 5}));
    EXPECT_EQ(Numbers(base.decorations), (std::vector<u32>{0, 77}));
    EXPECT_EQ(read->bricks[1]->designID, 60032u);
    ASSERT_EQ(read->bricks[1]->parts[0]->bones.GetSize(), 1u);

    ASSERT_EQ(read->rigidSystems.GetSize(), 1u);
    const New::RigidSystem& system = read->rigidSystems[0];
    ASSERT_EQ(system.rigids.GetSize(), 2u);
    // Transforming the point (1, 0, 0) covers rotation and translation in one comparison, since
    // the row vector is turned first and then moved.
    const Vector3 turned = Vector3(1.0f, 0.0f, 0.0f) * system.rigids[0]->transformation;
    EXPECT_TRUE(turned.IsEqual(Vector3(8.0f, 0.0f, -1.0f), 1e-5f));
    ASSERT_EQ(system.joints.GetSize(), 1u);
    EXPECT_EQ(system.joints[0].type, New::Joint::Hinge);
    EXPECT_EQ(system.joints[0].rigid1.Get(), system.rigids[0].Get());
    EXPECT_EQ(system.joints[0].rigid2.Get(), system.rigids[1].Get());
    // A tolerance of 0 is possible because 1, 2 and 3 are exact in a float and a joint's position
    // is expected to arrive without any arithmetic on it.
    EXPECT_TRUE(system.joints[0].t1.IsEqual(Vector3(1.0f, 2.0f, 3.0f), 0.0f));

    // With joints skipped the same file reads without them.
    ASSERT_TRUE(
        loader->Load(FixturePath("QBZML3/complete.qbzml"), *(read = new New()), ModelLoader::LoadSkipJoints));
    EXPECT_TRUE(read->rigidSystems[0].joints.IsEmpty());
}

TEST_F(ModelLoaderQBZML3Test, TheRootDecidesWhetherTheDocumentIsRead)
{
    struct Case
    {
        std::string text;
        bool matched;
        std::vector<std::string> records;
    };
    // An absent minor version is accepted, but 3.1 is refused although its major number matches,
    // and its model must not be read. The actual version is printed without a minor number of 0,
    // hence "Version 4" for 4.0. In the last case the part closes before the document breaks off,
    // so its record comes before the parser's, and the root still counts as matched.
    const Case cases[] = {
        {"", false, {"parserError"}},
        {R"(<QBZML versionMajor="3"/>)", true, {}},
        {R"(<QBZML versionMajor="3" versionMinor="1"><Scene><Model/></Scene></QBZML>)",
         false,
         {"versionError expected Version 3 actual Version 3.1"}},
        {R"(<QBZML versionMajor="4" versionMinor="0"/>)",
         false,
         {"versionError expected Version 3 actual Version 4"}},
        {R"(<Model><QBZML versionMajor="3"/></Model>)", false, {"unknown error detail missingQBZMLTag"}},
        {R"(<QBZML versionMajor="3"><Scene><Model><Group refID="1"><Part/></Group></Model></Scene>)",
         true,
         {"partError error detail missingRefID", "parserError"}},
    };
    for (const Case& entry : cases)
    {
        // The result is tied to the records: reading succeeds exactly when the case expects none,
        // even for a root without content.
        EXPECT_EQ(Read(AString(entry.text.c_str())), entry.records.empty()) << entry.text;
        EXPECT_EQ(RecordTexts(*loader), entry.records) << entry.text;
        EXPECT_EQ(loader->IsRootMatched(), entry.matched) << entry.text;
        if (!entry.matched)
        {
            EXPECT_TRUE(tree->models.IsEmpty()) << entry.text;
        }
    }
}

TEST_F(ModelLoaderQBZML3Test, PartsThatBreakTheGrammarAreDroppedAndRecorded)
{
    // A null record marks a document that the XML parser itself refuses; the other cases are
    // well-formed and break a rule of the format. A reference and its number belong together:
    // assemblyRefID needs assemblyID, and flexRefID and controlPoint need each other.
    struct Case
    {
        const char* attributes;
        const char* record;
    };
    const Case cases[] = {
        {R"(designID="3001" materialID="1")", "partError error detail missingRefID"},
        {R"(refID="1" designID="3001")", "partError error detail notOneMaterial"},
        {R"(refID="1" designID="3001" materialID="1" materialID="2")", nullptr},
        {R"(refID="1" designID="3001" materialID="1" assemblyRefID="4")", "partError error detail assembly"},
        {R"(refID="1" designID="3001" materialID="1" flexRefID="4")", "partError error detail flex"},
        {R"(refID="1" designID="3001" materialID="1" controlPoint="0")", "partError error detail flex"},
    };
    for (const Case& entry : cases)
    {
        // Repeated attributes are no well-formed XML: expat rejects them itself.
        const bool parsed =
            Read(InVersion3Group(std::string("<Part ") + entry.attributes +
                         "><SubMaterial surfaceID=\"1\" materialID=\"2\"/></Part><Part refID=\"2\" "
                         "designID=\"3002\" materialID=\"1\"/>"));
        // One faulty part makes the result false even though the sound part after it is kept.
        EXPECT_FALSE(parsed) << entry.attributes;
        if (entry.record == nullptr)
        {
            EXPECT_EQ(RecordTexts(*loader), std::vector<std::string>{"parserError"});
            continue;
        }
        EXPECT_EQ(RecordTexts(*loader), std::vector<std::string>{entry.record}) << entry.attributes;
        EXPECT_EQ(DesignsModelLoaderQBZML3(Group()), std::vector<u32>{3002}) << entry.attributes;
        // The faulty part carries a SubMaterial for surface 1. Had it leaked into the next part,
        // 3002 would hold {1, 2} instead of {1}.
        EXPECT_EQ(Numbers(PartAt(0).materials), std::vector<u32>{1});
    }

    // An assembly number without its reference is accepted.
    ASSERT_TRUE(Read(InVersion3Group(R"(<Part refID="1" designID="3816" materialID="4" assemblyID="7"/>)")));
    // One part in the file gives three in the tree, because 3816 is the part from which assembly
    // 73200 is rebuilt. The definition follows from the design, not from the assemblyID of 7.
    EXPECT_EQ(DesignsModelLoaderQBZML3(Group()), (std::vector<u32>{3815, 3816, 3817}));
}

TEST_F(ModelLoaderQBZML3Test, OutdatedDesignsAreRenumberedTurnedAndGivenTheirCompanions)
{
    // Parts 3, 6 and 7 are moved to x 10 so that the companions' offsets have to be added to the
    // part's own place. The differing materials show which part a companion took its colour from.
    ASSERT_TRUE(Read(InVersion3Group(R"(
        <Part refID="1" designID="2377" materialID="5"/>
        <Part refID="2" designID="2865" materialID="5"/>
        <Part refID="3" designID="2867" materialID="5" tx="10"/>
        <Part refID="4" designID="2920" materialID="5"/>
        <Part refID="5" designID="70358" materialID="5"><SubMaterial surfaceID="3" materialID="9"/></Part>
        <Part refID="6" designID="75541" materialID="6" tx="10"/>
        <Part refID="7" designID="75542" materialID="7" tx="10"/>
        <Part refID="8" designID="3001" materialID="8"/>)")));
    // Eight parts become thirteen. 2867 gives two 74747, and 75541 and 75542 each bring a 74747
    // and a 74746 along. Companions come before the part they belong to, and the indices used
    // below depend on that order.
    EXPECT_EQ(DesignsModelLoaderQBZML3(Group()),
              (std::vector<u32>{60032, 74746, 74747, 74747, 2920, 70358, 74747, 74746, 75541, 74747, 74746,
                                75542, 3001}));
    for (u32 index : {2u, 3u})
        EXPECT_EQ(Numbers(PartAt(index).materials), std::vector<u32>{5}) << index;
    for (u32 index : {6u, 7u, 8u})
        EXPECT_EQ(Numbers(PartAt(index).materials), std::vector<u32>{6}) << index;
    // The place in the array is the surface number. The 5 on surface 0 is replaced by 26, surface
    // 1 gets 298, surface 2 is filled with 0 and surface 3 keeps the 9 from the file.
    EXPECT_EQ(Numbers(PartAt(5).materials), (std::vector<u32>{26, 298, 0, 9}));

    // The added 2867 companion: an eighth turn about -y, then its offset, in the part's frame.
    EXPECT_TRUE(IsAt(PartAt(2), 12.80206585f, 0.0f, -13.2869358f));
    EXPECT_TRUE(IsAt(PartAt(3), 10.0f, 0.0f, 0.0f));
    // 0.9238795 and 0.3826834 are the cosine and sine of 22.5 degrees. The companion's own
    // translation is part of the transformed point, so it is added to the expected direction.
    const Vector3 companionX = Vector3(1.0f, 0.0f, 0.0f) * PartAt(2).transformation;
    EXPECT_TRUE(
        companionX.IsEqual(Vector3(12.80206585f + 0.9238795f, 0.0f, -13.2869358f + 0.3826834f), 1e-4f));
    // 2920 turns half about the diagonal of y and -z: y becomes -z.
    const Vector3 turnedY = Vector3(0.0f, 1.0f, 0.0f) * PartAt(4).transformation;
    // For the axis a = (0, 1, -1) / sqrt(2), a half turn maps y to 2(a.y)a - y = (0, 1, -1) - (0,
    // 1, 0) = (0, 0, -1). The part has no translation, so the transformed vector is the pure
    // direction.
    EXPECT_TRUE(turnedY.IsEqual(Vector3(0.0f, 0.0f, -1.0f), 1e-5f));
    // 70358 turns a quarter about y: x becomes -z.
    EXPECT_TRUE(
        (Vector3(1.0f, 0.0f, 0.0f) * PartAt(5).transformation).IsEqual(Vector3(0.0f, 0.0f, -1.0f), 1e-5f));
    // With the part at x 10 the offsets are 18.4 for the 74747 of 75541 and -10.30408 for that of
    // 75542. Their 74746 companions share one offset, (0, 0, -25.6).
    EXPECT_TRUE(IsAt(PartAt(6), 28.4000015f, 0.0f, -37.6f));
    EXPECT_TRUE(IsAt(PartAt(7), 10.0f, 0.0f, -25.6f));
    EXPECT_TRUE(IsAt(PartAt(9), -0.30408f, 0.0f, -25.0521698f));
    EXPECT_TRUE(IsAt(PartAt(10), 10.0f, 0.0f, -25.6f));
}

TEST_F(ModelLoaderQBZML3Test, MultiPartElementsAreRebuiltFromTheirAssemblyDefinition)
{
    // One part of an element triggers the rebuild and the others are dropped, as the definition
    // supplies them again. Here 3816 yields all three parts of 73200, and the 3815 that follows
    // adds nothing. All parts carry assemblyID 7, yet each design leads to its own result.
    ASSERT_TRUE(Read(InVersion3Group(R"(
        <Part refID="1" designID="3816" materialID="5" assemblyRefID="1" assemblyID="7" tx="10"><SubMaterial surfaceID="1" materialID="3"/></Part>
        <Part refID="2" designID="3815" materialID="5" assemblyRefID="1" assemblyID="7"/>
        <Part refID="3" designID="3828" materialID="5" assemblyID="7"/>
        <Part refID="4" designID="4106" materialID="5" assemblyID="7" ty="2"/>
        <Part refID="5" designID="4593" materialID="5" assemblyID="7"/>
        <Part refID="6" designID="57878" materialID="5" assemblyID="7"/>)")));
    EXPECT_EQ(DesignsModelLoaderQBZML3(Group()),
              (std::vector<u32>{3815, 3816, 3817, 3828, 3829, 73092, 4592, 4593, 74784}));
    // 73200 placed so that its 3816 lies where the key part lay.
    EXPECT_TRUE(IsAt(PartAt(0), 10.0f, -1.0f, 0.0f));
    EXPECT_TRUE(IsAt(PartAt(1), 10.0f, 0.0f, 0.0f));
    EXPECT_TRUE(IsAt(PartAt(2), 10.0f, 1.0f, 0.0f));
    for (u32 index : {0u, 1u, 2u})
    {
        // The key part's main material goes to all rebuilt parts. Its SubMaterial for surface 1 is
        // not carried over, otherwise 3816 would hold {5, 3}.
        EXPECT_EQ(Numbers(PartAt(index).materials), std::vector<u32>{5}) << index;
        ASSERT_TRUE(PartAt(index).assembly);
        EXPECT_EQ(PartAt(index).assembly->assemblyID, 73200u);
        // The three parts must share one assembly object, not hold equal copies, because that
        // object is what groups them.
        EXPECT_EQ(PartAt(index).assembly.Get(), PartAt(0).assembly.Get());
    }
    EXPECT_EQ(PartAt(0).assembly->parts.GetSize(), 3u);
    // The element is aligned by its 3829, although 3828 is the part in the file. The definition
    // moves by -1 to bring 3829 from y 1 to the key part's y 0, which takes 3828 from 5 to 4.
    EXPECT_TRUE(IsAt(PartAt(3), 0.0f, 4.0f, 0.0f));
    // This element has fixed colours: the 5 from the file is ignored, and its two parts get 26 and
    // 21.
    EXPECT_EQ(Numbers(PartAt(3).materials), std::vector<u32>{26});
    EXPECT_EQ(Numbers(PartAt(4).materials), std::vector<u32>{21});
    EXPECT_TRUE(IsAt(PartAt(5), 0.0f, 2.0f, 0.0f));
    EXPECT_EQ(Numbers(PartAt(5).materials), std::vector<u32>{26});
    // 4106 is replaced by the single design 73092 at the same place, so no assembly is attached
    // and no definition is needed.
    EXPECT_FALSE(PartAt(5).assembly);
    EXPECT_EQ(Numbers(PartAt(6).materials), std::vector<u32>{26});
    EXPECT_EQ(Numbers(PartAt(7).materials), std::vector<u32>{26});
    EXPECT_EQ(Numbers(PartAt(8).materials), (std::vector<u32>{26, 26}));

    // The rebuilt parts read back as one brick per assembly.
    RefPointer<New> converted = Make<New>();
    // This Read is the loader's own, which converts into the newer tree, so the rebuilt assembly
    // is followed through the conversion too.
    ASSERT_TRUE(loader->Read(InVersion3Group(R"(<Part refID="1" designID="3816" materialID="5" assemblyID="7"/>)"),
                             *converted, 0));
    ASSERT_EQ(converted->bricks.GetSize(), 1u);
    EXPECT_EQ(converted->bricks[0]->designID, 73200u);
    EXPECT_EQ(converted->bricks[0]->parts.GetSize(), 3u);
}

TEST_F(ModelLoaderQBZML3Test, TheRadarDishTakesItsColoursFromTheKeyPartsMaterial)
{
    struct Case
    {
        u32 material;
        std::vector<u32> materials;
        u32 decoration;
    };
    // The first two materials have their own colour for the last part and their own decoration.
    // Any material without such an entry, here 5, leaves all four parts without materials; a
    // decoration of 0 means that none is expected.
    const Case cases[] = {{1, {1, 1, 1, 199}, 56288}, {140, {140, 140, 140, 24}, 55660}, {5, {}, 0}};
    for (const Case& entry : cases)
    {
        ASSERT_TRUE(Read(InVersion3Group("<Part refID=\"1\" designID=\"3819\" materialID=\"" +
                                 std::to_string(entry.material) + "\" assemblyID=\"7\"/>")));
        ASSERT_EQ(DesignsModelLoaderQBZML3(Group()), (std::vector<u32>{3814, 3818, 3819, 3820}));
        std::vector<u32> materials;
        for (u32 index = 0; index < 4; ++index)
        {
            // Parts without materials are skipped, so an empty list means that none of the four
            // has one. The ASSERT on the designs above keeps the indices 0 to 3 valid.
            if (!PartAt(index).materials.IsEmpty())
                materials.push_back(PartAt(index).materials[0]);
        }
        EXPECT_EQ(materials, entry.materials) << entry.material;
        if (entry.decoration == 0)
            EXPECT_TRUE(PartAt(0).decorations.IsEmpty());
        else
        {
            ASSERT_EQ(PartAt(0).decorations.GetSize(), 1u);
            EXPECT_EQ(PartAt(0).decorations[0].surfaceID, 1u);
            EXPECT_EQ(PartAt(0).decorations[0].decorationID, entry.decoration);
        }
    }
}

TEST_F(ModelLoaderQBZML3Test, AnAssemblyPartWithoutARebuildIsDroppedSilently)
{
    // 3815 belongs to 73200 but does not trigger its rebuild. The part nested in it goes with it,
    // although 3001 would be kept on its own, and the read still succeeds without a record.
    ASSERT_TRUE(Read(InVersion3Group(
        R"(<Part refID="1" designID="3815" materialID="5" assemblyID="7"><Part refID="2" designID="3001" materialID="1"/></Part>)")));
    EXPECT_TRUE(Group().parts.IsEmpty());
}

// Without the definition there is nothing to build the element from; the model is not
// silently short of it.
TEST_F(ModelLoaderQBZML3Test, ARebuildWithoutItsDefinitionIsAPartError)
{
    RefPointer<BrickDatabase> empty = Make<BrickDatabase>(OpenNativeFolder(Testing::TemporaryFolder("empty").Native()).Get());
    // Covers both ways to lack a definition: no database at all, and one on which Load was never
    // called. The cast gives both list elements the type BrickDatabase*, without which the list's
    // type could not be deduced.
    for (BrickDatabase* database : {static_cast<BrickDatabase*>(nullptr), empty.Get()})
    {
        loader = new ModelLoaderQBZML3(database);
        for (
            const char* part :
            {R"(<Part refID="1" designID="3816" materialID="5" assemblyID="7"/>)",
             R"(<Part refID="1" designID="3679" materialID="5"/><Part refID="2" designID="3680" materialID="6" ty="-0.288046002"/>)"})
        {
            // The second input is a turntable pair whose reference points meet, so it needs 74340.
            // The 4106 added to both is replaced without a definition and must not cause a second
            // record.
            EXPECT_FALSE(Read(InVersion3Group(std::string(part) +
                                      R"(<Part refID="3" designID="4106" materialID="5" assemblyID="7"/>)")))
                << part;
            EXPECT_EQ(RecordTexts(*loader), std::vector<std::string>{"partError error detail assembly"})
                << part;
        }
    }
}

TEST_F(ModelLoaderQBZML3Test, MatchingTurntablePartsAreMergedIntoTheLastGroup)
{
    // Parts 1 and 2 are 0.009 apart in x and form a pair; parts 3 and 4 are 20 apart and do not.
    // The last group starts empty, so whatever it holds afterwards was moved there.
    ASSERT_TRUE(Read(Document(R"(<Scene>
        <Model><Group refID="1">
          <Part refID="1" designID="3679" materialID="5" tx="10"/>
          <Part refID="2" designID="3680" materialID="6" tx="10.009" ty="-0.288046002"/>
          <Part refID="3" designID="3679" materialID="7" tx="40"/>
          <Part refID="4" designID="3680" materialID="8" tx="20" ty="-0.288046002"/>
        </Group></Model>
        <Model><Group refID="2"><Part refID="5" designID="3001" materialID="1"/></Group><Group refID="3"/></Model>
        </Scene>)")));
    // Turntable parts are held back while the models are read and added at the end, so they leave
    // their own group and even their own model, paired or not.
    EXPECT_TRUE(Group(0, 0).parts.IsEmpty());
    EXPECT_EQ(DesignsModelLoaderQBZML3(Group(1, 0)), std::vector<u32>{3001});
    const Old::Rigid& last = Group(1, 1);
    ASSERT_EQ(DesignsModelLoaderQBZML3(last), (std::vector<u32>{3679, 3680, 3679, 3680}));
    const Old::Part& base = *last.parts[0];
    const Old::Part& top = *last.parts[1];
    EXPECT_EQ(Numbers(base.materials), std::vector<u32>{5});
    EXPECT_EQ(Numbers(top.materials), std::vector<u32>{6});
    // Pairing raises the base by 0.03 in y and leaves the top where it was. Both keep their own x,
    // so the 0.009 between them is not evened out.
    EXPECT_TRUE(IsAt(base, 10.0f, 0.03f, 0.0f));
    EXPECT_TRUE(IsAt(top, 10.009f, -0.288046002f, 0.0f));
    ASSERT_TRUE(base.assembly);
    EXPECT_EQ(base.assembly->assemblyID, 74340u);
    EXPECT_EQ(base.assembly.Get(), top.assembly.Get());
    // The unpaired parts follow unchanged, the 3679 ones first.
    EXPECT_EQ(Numbers(last.parts[2]->materials), std::vector<u32>{7});
    EXPECT_EQ(Numbers(last.parts[3]->materials), std::vector<u32>{8});
    EXPECT_FALSE(last.parts[2]->assembly);

    // Reference points 0.02 apart are no pair.
    ASSERT_TRUE(Read(InVersion3Group(
        R"(<Part refID="1" designID="3679" materialID="5"/><Part refID="2" designID="3680" materialID="6" tx="0.02" ty="-0.288046002"/>)")));
    EXPECT_FALSE(PartAt(0).assembly);
    EXPECT_FALSE(PartAt(1).assembly);
}

TEST_F(ModelLoaderQBZML3Test, HeldPartsGetAGroupWhenTheLastModelHasNone)
{
    ASSERT_TRUE(Read(Document(
        R"(<Scene><Model><Group refID="1"><Part refID="1" designID="3679" materialID="5"/></Group></Model><Model/></Scene>)")));
    // The last model has no group to take the held part, so one is created for it; without that
    // the 3679 would be lost.
    ASSERT_EQ(tree->models[1].rigids.GetSize(), 1u);
    EXPECT_EQ(DesignsModelLoaderQBZML3(Group(1, 0)), std::vector<u32>{3679});
}

TEST_F(ModelLoaderQBZML3Test, JointsAreCheckedAsTheyAreRead)
{
    // Number 2 is given twice on purpose, to show which of the two groups a joint gets.
    const std::string groups = R"(<Group refID="1"/><Group refID="2"/><Group refID="2"/>)";
    auto model = [&](const std::string& joint) {
        return Document("<Scene><Model>" + groups + joint + "</Model></Scene>");
    };
    ASSERT_TRUE(
        Read(model(R"(<Joint type="ball"><GroupRef groupRef="1"/><GroupRef groupRef="2"/></Joint>)")));
    const Old::Joint& joint = tree->models[0].joints[0];
    EXPECT_EQ(joint.type, Old::Joint::Ball);
    // The later group of one number is the one a reference names.
    EXPECT_EQ(joint.rigid2.Get(), tree->models[0].rigids[2].Get());

    // These name the same group twice, a group that does not exist, an axis component of 2, which
    // no unit vector can have, and one group where a joint needs two.
    const char* failing[] = {
        R"(<Joint type="hinge"><GroupRef groupRef="1"/><GroupRef groupRef="1"/></Joint>)",
        R"(<Joint><GroupRef groupRef="1"/><GroupRef groupRef="9"/></Joint>)",
        R"(<Joint><GroupRef groupRef="1" ax="2"/><GroupRef groupRef="2"/></Joint>)",
        R"(<Joint><GroupRef groupRef="1"/></Joint>)",
    };
    for (const char* text : failing)
    {
        EXPECT_FALSE(Read(model(text))) << text;
        EXPECT_EQ(loader->GetErrorFlags(), ModelLoader::jointError) << text;
        // Skipped joints are not checked either, so a file whose faults lie in its joints alone
        // can still be read with this option.
        EXPECT_TRUE(Read(model(text), ModelLoader::LoadSkipJoints)) << text;
        EXPECT_TRUE(tree->models[0].joints.IsEmpty());
    }
}

TEST_F(ModelLoaderQBZML3Test, ASurfaceBeyondTheLimitIsRecordedNotGrown)
{
    // 4000000000 still fits into a u32, so the number itself is valid; an array reaching up to
    // that surface would need four billion entries. The value is refused and recorded, but the
    // part stays, unlike one that breaks the grammar.
    EXPECT_FALSE(Read(InVersion3Group(
        R"(<Part refID="1" designID="3001" materialID="1"><SubMaterial surfaceID="4000000000" materialID="2"/><Decoration surfaceID="5000" decorationID="3"/></Part>)")));
    EXPECT_EQ(RecordTexts(*loader), (std::vector<std::string>{"partError error detail wrongMaterial",
                                                              "partError error detail wrongDecoration"}));
    EXPECT_EQ(Numbers(PartAt(0).materials), std::vector<u32>{1});
}

} // namespace
} // namespace VARO
