/*
 * Checks the corrections the QBZML 5 loader makes to older models while reading them: outdated
 * design numbers are replaced, one old brick is split in two, bones are moved depending on the
 * brick set, missing bones of flexible parts are added, and halves that a library holds only as
 * one assembly are joined again. The tests build a body from small text helpers, read it through
 * the fixture and inspect the resulting tree. Corrections that depend on a brick database need a
 * loader made with that database, so those tests replace the fixture's loader before they read.
 */
#include "ModelIO/ModelLoaderQBZML5.h"

#include "BrickDatabase/BrickDatabase.h"
#include "Connectivity/StorageScene2.h"
#include "ModelIO/FlexibleDesignDatabase.h"
#include "ModelIO/ModelIOTestSupport.h"
#include "ModelIO/ModelLoaderStoredModelReader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace VARO {
namespace {

using namespace ModelIOTest;
using Tree = StorageScene2;

// The completion test further down shows how these differ: a part stored with one bone ends up
// with three, two and one bones respectively.
constexpr u32 FlexibleDesign = FlexibleDesignDatabase::FlexibleDesign;
constexpr u32 TwoBoneDesign = FlexibleDesignDatabase::TwoBoneDesign;
constexpr u32 RigidDesign = FlexibleDesignDatabase::RigidDesign;

// Null stands for a document that names no brick set, which gives no Meta element at all. A loop
// can thus run cases with and without a version through the same call.
std::string BrickSetModelLoaderQBZML5Corrections(const char* version)
{
    return version == nullptr ? std::string() : std::string("<Meta><BrickSet version=\"") + version + "\"/></Meta>";
}

// The brick and its part share the design number, so corrections of either can be tested. Both use
// refID 0, so a document can hold just one such brick without a clash of IDs.
std::string OnePartBrick(u32 designID, const std::string& bones)
{
    const std::string design = std::to_string(designID);
    return "<Brick refID=\"0\" designID=\"" + design + "\"><Part refID=\"0\" designID=\"" + design +
           "\" materials=\"1\">" + bones + "</Part></Brick>";
}

// The test framework builds a new fixture for each test, but within a test the reads share one
// loader and one tree. The loops below look at the first brick after each read, so they count on a
// read replacing what the tree held before.
class ModelLoaderQBZML5CorrectionsTest : public ::testing::Test
{
protected:
    bool ReadBody(const std::string& body) { return loader->Read(Model(body), *tree, 0); }

    RefPointer<ModelLoaderQBZML5> loader = Make<ModelLoaderQBZML5>();
    RefPointer<Tree> tree = Make<Tree>();
};

TEST_F(ModelLoaderQBZML5CorrectionsTest, OutdatedDesignsAreReplacedOnce)
{
    const u32 table[][2] = {
        {30007, 4215},  {32239, 6588},  {41070, 32008}, {45173, 42060}, {46212, 2454},  {47577, 93565},
        {52035, 89536}, {57722, 71986}, {59577, 57558}, {60677, 55676}, {60700, 6015},  {61988, 53788},
        {63021, 62699}, {63153, 61804}, {64871, 32278}, {82610, 4034},  {86209, 60601}, {86210, 60603},
        {88513, 53451}, {88701, 87777}, {89500, 85961},
    };
    for (const auto& entry : table)
    {
        EXPECT_EQ(ModelLoaderQBZML5::ReplaceOutdatedDesign(entry[0]), entry[1]) << entry[0];
        // No replacement is itself outdated, so applying the table a second time changes nothing.
        // A new entry whose result is also an old number would break this.
        EXPECT_EQ(ModelLoaderQBZML5::ReplaceOutdatedDesign(entry[1]), entry[1]) << entry[1];
    }

    // Covers the numbers of bricks and parts alike: the brick goes from 30007 to 4215 and its
    // first part from 46212 to 2454, while the second part already has a current number and keeps
    // it.
    ASSERT_TRUE(ReadBody(R"(<Bricks><Brick refID="0" designID="30007">
        <Part refID="0" designID="46212" materials="1"/><Part refID="1" designID="4215" materials="1"/>
      </Brick></Bricks>)"));
    const Tree::Brick& brick = *tree->bricks[0];
    EXPECT_EQ(brick.designID, 4215u);
    EXPECT_EQ(brick.parts[0]->designID, 2454u);
    EXPECT_EQ(brick.parts[1]->designID, 4215u);
}

TEST_F(ModelLoaderQBZML5CorrectionsTest, TheOldTwoPartBrickIsSplitIntoTwoBricks)
{
    // The third part belongs to neither half of the split and is dropped. It is named in the
    // middle of the group, at the start of the rigid and in the step, so the text shows how each
    // kind of reference copes with a part that is gone.
    EXPECT_FALSE(ReadBody(R"(<Bricks>
        <Brick refID="0" designID="74340">
          <Behavior BehaviorName="Swing"/>
          <Part refID="0" designID="3679" materials="1"><Bone refID="0"/></Part>
          <Part refID="1" designID="3680" materials="2"><Bone refID="1"/></Part>
          <Part refID="2" designID="3001" materials="3"><Bone refID="2"/></Part>
        </Brick>
        <Brick refID="1" designID="3001"/>
      </Bricks>
      <GroupSystems><GroupSystem><Group partRefs="0,2,1"/></GroupSystem></GroupSystems>
      <RigidSystems><RigidSystem><Rigid refID="0" boneRefs="2,1"/></RigidSystem></RigidSystems>
      <BuildingInstructions><BuildingInstruction><Step><PartRef partRef="2"/><PartRef partRef="0"/></Step></BuildingInstruction></BuildingInstructions>)"));
    // Only the reference to the dropped part in a step is an error.
    EXPECT_EQ(RecordTexts(*loader), std::vector<std::string>{"biError error detail nonExistingPart"});

    // The new bricks take the old one's place at the end of the bricks read so far.
    ASSERT_EQ(tree->bricks.GetSize(), 3u);
    const Tree::Brick& first = *tree->bricks[0];
    const Tree::Brick& second = *tree->bricks[1];
    EXPECT_EQ(tree->bricks[2]->designID, 3001u);
    EXPECT_EQ(first.designID, 3679u);
    EXPECT_EQ(second.designID, 3680u);
    for (const Tree::Brick* brick : {&first, &second})
    {
        ASSERT_EQ(brick->parts.GetSize(), 1u);
        // The parts move to new bricks, so their pointer back has to follow; left as it was, it
        // would still name the brick that was split.
        EXPECT_EQ(brick->parts[0]->brick, brick);
        EXPECT_TRUE(brick->itemNos.IsEmpty());
        // The behavior belonged to the whole brick, so both halves carry it.
        ASSERT_EQ(brick->behaviors.GetSize(), 1u);
        EXPECT_EQ(brick->behaviors[0].name, String("Swing"));
    }
    EXPECT_EQ(first.parts[0]->designID, 3679u);
    EXPECT_EQ(second.parts[0]->designID, 3680u);

    const auto& groupParts = tree->groupSystems[0].groups[0]->parts;
    ASSERT_EQ(groupParts.GetSize(), 3u);
    EXPECT_EQ(groupParts[0].Get(), first.parts[0].Get());
    // The group keeps an empty entry for the dropped part, so the positions of the others do not
    // change and users of the list must expect nulls. The same holds for the bones of the rigid
    // below.
    EXPECT_TRUE(groupParts[1].IsNull());
    EXPECT_EQ(groupParts[2].Get(), second.parts[0].Get());
    const auto& rigidBones = tree->rigidSystems[0].rigids[0]->bones;
    ASSERT_EQ(rigidBones.GetSize(), 2u);
    EXPECT_TRUE(rigidBones[0].IsNull());
    EXPECT_EQ(rigidBones[1].Get(), second.parts[0]->bones[0].Get());
    const auto& step = static_cast<const Tree::BIStep&>(*tree->buildingInstructions[0].events[0]);
    // A step behaves differently: the unresolved reference is recorded as an error and leaves no
    // empty event, so two references give one.
    ASSERT_EQ(step.events.GetSize(), 1u);
}

TEST_F(ModelLoaderQBZML5CorrectionsTest, AnEmptyOldTwoPartBrickBecomesTwoEmptyBricks)
{
    // The split goes by the brick's design number alone. Missing parts are no error, and both
    // halves are made even though there is nothing to put into them.
    ASSERT_TRUE(ReadBody(R"(<Bricks><Brick refID="0" designID="74340"/></Bricks>)"));
    ASSERT_EQ(tree->bricks.GetSize(), 2u);
    EXPECT_EQ(tree->bricks[0]->designID, 3679u);
    EXPECT_EQ(tree->bricks[1]->designID, 3680u);
    EXPECT_TRUE(tree->bricks[0]->parts.IsEmpty() && tree->bricks[1]->parts.IsEmpty());
}

struct PlacementCase
{
    // Null means that the document names no brick set, in which case nothing may be moved.
    const char* brickSet;
    u32 designID;
    // Where the bone's own (0, 1, 0) lands; the stored bone is a quarter turn about z, so
    // a move in the bone's frame shows turned.
    Vector3 expected;
};

TEST_F(ModelLoaderQBZML5CorrectionsTest, OldBrickSetsMovePartsInTheBonesOwnFrame)
{
    // The angle is 15 degrees in radians, the turn that one of the designs gets in addition to its
    // move.
    const float cos15 = std::cos(0.2617994f);
    const float sin15 = std::sin(0.2617994f);
    // The stored quarter turn alone takes (0, 1, 0) to (-1, 0, 0), so this is the result wherever
    // no correction applies.
    const Vector3 unmoved(-1.0f, 0.0f, 0.0f);
    const PlacementCase cases[] = {
        {"200", 3896, Vector3(-1.96f, 0.0f, 0.0f)},
        {"279", 3896, Vector3(-1.96f, 0.0f, 0.0f)},
        {"279.0.0.1", 3896, unmoved},
        {"300", 3896, unmoved},
        {nullptr, 3896, unmoved},
        {"200", 87556, Vector3(-0.946f, 0.0f, 0.0f)},
        {"68", 32059, Vector3(-1.0f, 0.0f, -0.4f)},
        {"68", 30249, Vector3(-1.0f, 0.0f, -0.4f)},
        {"68.0.0.1", 32059, unmoved},
        {"12", 3001, unmoved},
        // Turned about the bone's x axis first: (0, 1, 0) goes to (0, cos, sin), then moved.
        {"200", 6131, Vector3(-(cos15 + 0.367f), 0.0f, sin15 + 0.097f)},
        {"200", 85945, Vector3(-1.14f, 0.0f, 0.002f)},
    };
    for (const PlacementCase& entry : cases)
    {
        SCOPED_TRACE(testing::Message() << (entry.brickSet ? entry.brickSet : "none") << " " << entry.designID);
        // The twelve numbers are the three rows of the rotation followed by the position, which is
        // zero here, so that just the correction can move the bone.
        ASSERT_TRUE(ReadBody(
            BrickSetModelLoaderQBZML5Corrections(entry.brickSet) + "<Bricks>" +
            OnePartBrick(entry.designID, R"(<Bone refID="0" transformation="0,1,0,-1,0,0,0,0,1,0,0,0"/>)") +
            "</Bricks>"));
        const Matrix3D& bone = tree->bricks[0]->parts[0]->bones[0]->transformation;
        EXPECT_TRUE((Vector3(0.0f, 1.0f, 0.0f) * bone).IsEqual(entry.expected, 1e-5f))
            << (Vector3(0.0f, 1.0f, 0.0f) * bone).x << " " << (Vector3(0.0f, 1.0f, 0.0f) * bone).z;
    }
}

TEST_F(ModelLoaderQBZML5CorrectionsTest, AFlexiblePartStoredWithOneBoneGetsTheBonesOfItsDesign)
{
    FlexibleDesignDatabase database;
    // The fixture's own loader was made without a database and would leave the part with its
    // single bone.
    loader = new ModelLoaderQBZML5(database.Get());
    // A quarter turn about z, moved to (10, 0, 0).
    const std::string oneBone = R"(<Bone refID="0" transformation="0,1,0,-1,0,0,0,0,1,10,0,0"/>)";
    ASSERT_TRUE(ReadBody(BrickSetModelLoaderQBZML5Corrections("1000") + "<Bricks>" +
                         OnePartBrick(FlexibleDesign, oneBone) + "</Bricks>"));
    const Tree::Part& part = *tree->bricks[0]->parts[0];
    ASSERT_EQ(part.bones.GetSize(), 3u);
    // The stored bone serves as the frame in which the design's bones are placed. An offset of
    // (0.5, 0, 0) in that frame turns into (0, 0.5, 0) and lands at (10, 0.5, 0); offsets of 1 and
    // 2 along its y axis turn towards -x and land at 9 and 8.
    const Vector3 expected[] = {Vector3(10.0f, 0.5f, 0.0f), Vector3(9.0f, 0.0f, 0.0f), Vector3(8.0f, 0.0f, 0.0f)};
    for (u32 i = 0; i < 3; ++i)
    {
        // The added bones must point back to the part just as the stored one does.
        EXPECT_EQ(part.bones[i]->part, &part);
        EXPECT_TRUE(part.bones[i]->transformation.GetTranslation().IsEqual(expected[i], 1e-5f)) << i;
    }
    // The stored bone keeps its place and its references.
    ASSERT_TRUE(ReadBody(
        BrickSetModelLoaderQBZML5Corrections("1000") + "<Bricks>" + OnePartBrick(FlexibleDesign, oneBone) +
        R"(</Bricks><RigidSystems><RigidSystem><Rigid refID="0" boneRefs="0"/></RigidSystem></RigidSystems>)"));
    // Bone 0 is still the object the file's refID leads to. If completion put a new bone in its
    // place, the rigid would hold one that is no longer in the part.
    EXPECT_EQ(tree->rigidSystems[0].rigids[0]->bones[0].Get(), tree->bricks[0]->parts[0]->bones[0].Get());
}

TEST_F(ModelLoaderQBZML5CorrectionsTest, OnlyAFlexiblePartWithOneBoneOfAKnownBrickSetIsCompleted)
{
    FlexibleDesignDatabase database;
    // The label goes into the failure message, since several cases differ in one field only and
    // could not be told apart by their numbers.
    struct CompletionCase
    {
        const char* label;
        BrickDatabase* database;
        const char* brickSet;
        u32 designID;
        const char* bones;
        u32 boneCount;
    };
    const char* const one = R"(<Bone refID="0"/>)";
    const char* const two = R"(<Bone refID="0"/><Bone refID="1"/>)";
    // Each case after the first changes one condition. Completion needs a database that knows the
    // design, a named brick set and exactly one stored bone: with two of three bones stored the
    // part stays at two, and with none it stays empty.
    const CompletionCase cases[] = {
        {"completed", database.Get(), "1000", FlexibleDesign, one, 3},
        {"two of three bones stored", database.Get(), "1000", FlexibleDesign, two, 2},
        {"two-bone design", database.Get(), "1000", TwoBoneDesign, one, 2},
        {"rigid design", database.Get(), "1000", RigidDesign, one, 1},
        {"design unknown to the database", database.Get(), "1000", 3002, one, 1},
        {"no bones stored", database.Get(), "1000", FlexibleDesign, "", 0},
        {"no database", nullptr, "1000", FlexibleDesign, one, 1},
        {"no brick set", database.Get(), nullptr, FlexibleDesign, one, 1},
    };
    for (const CompletionCase& entry : cases)
    {
        SCOPED_TRACE(entry.label);
        // The database is handed over at construction, so every case needs its own loader.
        loader = new ModelLoaderQBZML5(entry.database);
        ASSERT_TRUE(ReadBody(BrickSetModelLoaderQBZML5Corrections(entry.brickSet) + "<Bricks>" +
                             OnePartBrick(entry.designID, entry.bones) + "</Bricks>"));
        EXPECT_EQ(tree->bricks[0]->parts[0]->bones.GetSize(), entry.boneCount);
    }
}

// A database that holds the turntable and the window whole, as the library does: the
// turntable's base and top, and the window's frame and glass, are parts of their assemblies
// only. The top meets the base 0.32 above the base's origin, the glass the frame 0.16 above.
class AssemblyOnlyPartsDatabase
{
public:
    // The primitives are written in both cases and the two assemblies on request, which is the one
    // difference between a library that holds the halves just within a whole and one that does
    // not. All files must exist before the database is loaded at the end.
    explicit AssemblyOnlyPartsDatabase(bool assemblies)
    {
        for (const char* design : {"3679", "3680", "60592", "60601", "3001"})
            Write(
                std::string("Primitives/") + design + ".xml",
                R"(<VAROPrimitive versionMajor="1" versionMinor="0"><Flex><Bone boneId="0"/></Flex></VAROPrimitive>)");
        if (assemblies)
        {
            // The base comes before the part that stands on it: 3679 sits 0.32 above 3680, and
            // 60601 sits 0.16 above 60592. Bricks in the tests must keep these distances to be
            // joined.
            WriteAssembly(74340, 3680, 3679, "0.32");
            WriteAssembly(75106, 60592, 60601, "0.16");
        }
        database = Make<BrickDatabase>(OpenNativeFolder(folder.Native()).Get());
        EXPECT_TRUE(database->Load(true, true, ModelLoaderStoredModelReader::MakeModelReaders()));
        // Confirms the premise of the tests: without it, a library that failed to take in the
        // assembly would look like one that was built without assemblies.
        EXPECT_EQ(database->GetBrick(74340) != nullptr, assemblies);
    }

    // Declared ahead of the database, so the folder is built first and destroyed last.
    Testing::TemporaryFolder folder{"modelio-assemblyparts"};
    RefPointer<BrickDatabase> database;

private:
    void Write(const std::string& name, const std::string& text) const
    {
        // The name may contain a folder, such as Primitives, which is created when needed. The
        // stream is a temporary that closes at the end of its statement, so the file is complete
        // before anything loads it.
        const std::filesystem::path path = std::filesystem::path(folder.Native()) / name;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path) << text;
    }

    // An assembly of a base part and a part whose origin meets the base `height` above its own.
    void WriteAssembly(u32 assembly, u32 base, u32 part, const std::string& height) const
    {
        const std::string id = std::to_string(assembly);
        const std::string b = std::to_string(base);
        const std::string p = std::to_string(part);
        // The height appears twice, in the PartMap and in the position of the second bone, and
        // both must agree; the base's bone has no transformation and marks the origin they are
        // measured from.
        Write("Assemblies/" + id + ".qbzml",
              "<?xml version=\"1.0\"?><QBZML versionMajor=\"5\" versionMinor=\"0\"><Meta><PartMap part=\"" + p +
                  "\" relativeTo=\"" + b + "\" atIndex=\"0\" offset=\"0,0,0\" relativeToOffset=\"0," + height +
                  ",0\"/></Meta><Bricks><Brick refID=\"0\" designID=\"" + id + "\"><Part refID=\"0\" designID=\"" +
                  b + "\" materials=\"26\"><Bone refID=\"0\"/></Part><Part refID=\"1\" designID=\"" + p +
                  "\" materials=\"194\"><Bone refID=\"1\" transformation=\"1,0,0,0,1,0,0,0,1,0," + height +
                  ",0\"/></Part></Brick></Bricks></QBZML>");
    }
};

// A bone turned about y by `angle` and moved to (x, y, z).
std::string TurnedBone(u32 refID, float angle, float x, float y, float z)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    // Three rows of the rotation, then the position. With an angle of 0 the rows are the identity,
    // so the bone is just moved.
    const float values[] = {c, 0, -s, 0, 1, 0, s, 0, c, x, y, z};
    std::string text;
    for (float value : values)
        text += (text.empty() ? "" : ",") + std::to_string(value);
    return "<Bone refID=\"" + std::to_string(refID) + "\" transformation=\"" + text + "\"/>";
}

// The part and its bone share the refID, and the material is the refID plus 1, so a part can still
// be recognised by its material after the reader has reordered it. The tests use it for the parts
// of the window as well.
std::string TurntablePart(u32 refID, u32 design, float angle, float x, float y, float z)
{
    return "<Part refID=\"" + std::to_string(refID) + "\" designID=\"" + std::to_string(design) +
           "\" materials=\"" + std::to_string(refID + 1) + "\">" + TurnedBone(refID, angle, x, y, z) +
           "</Part>";
}

// Gives the designs in the order of the tree, so one comparison checks the number of bricks, their
// kinds and their places.
std::vector<u32> BrickDesigns(const StorageScene2& tree)
{
    std::vector<u32> designs;
    for (const RefPointer<StorageScene2::Brick>& brick : tree.bricks)
        designs.push_back(brick->designID);
    return designs;
}

// A library that holds the turntable whole would find the split's halves missing: the
// reader joins the halves that stand as the turntable puts them, so the turntable opens
// whole, turned as it was saved, in its place.
TEST_F(ModelLoaderQBZML5CorrectionsTest, TheSplitHalvesOfATurntableTheLibraryHoldsWholeAreJoinedAgain)
{
    const AssemblyOnlyPartsDatabase library(true);
    loader = Make<ModelLoaderQBZML5>(library.database.Get());
    // A turned turntable saved whole, then one saved as two bricks by a newer brick set, a
    // top that stands off its base, and a base without a top.
    ASSERT_TRUE(ReadBody(
        "<Bricks><Brick refID=\"0\" designID=\"3001\"/>"
        "<Brick refID=\"1\" designID=\"74340\" itemNos=\"4567\">" +
        TurntablePart(1, 3680, 0.0f, 8, 0, 0) + TurntablePart(2, 3679, 0.7f, 8, 0.32f, 0) +
        "</Brick><Brick refID=\"2\" designID=\"3001\"/>"
        "<Brick refID=\"3\" designID=\"3679\">" +
        TurntablePart(3, 3679, -1.2f, 40.0f, 1.28f, 0) + "</Brick><Brick refID=\"4\" designID=\"3679\">" +
        TurntablePart(4, 3679, 0.0f, 80, 0.32f, 0) + "</Brick><Brick refID=\"5\" designID=\"3680\">" +
        TurntablePart(5, 3680, 0.3f, 40, 0.96f, 0) + "</Brick><Brick refID=\"6\" designID=\"3680\">" +
        TurntablePart(6, 3680, 0, -40, 0, 0) +
        "</Brick></Bricks><GroupSystems><GroupSystem><Group partRefs=\"2,1\"/></GroupSystem>"
        "</GroupSystems>"));
    EXPECT_TRUE(RecordTexts(*loader).empty());
    // Seven bricks become six. The base of brick 5 at height 0.96 and the top of brick 3 at 1.28
    // are 0.32 apart at the same x, so they join in the place of the top. The top at x = 80 and
    // the base at x = -40 have no partner and stay as they are.
    ASSERT_EQ(BrickDesigns(*tree), (std::vector<u32>{3001, 74340, 3001, 74340, 3679, 3680}));

    const Tree::Brick& saved = *tree->bricks[1];
    EXPECT_EQ(saved.itemNos, String("4567"));
    // In the order the library holds the parts.
    ASSERT_EQ(saved.parts.GetSize(), 2u);
    EXPECT_EQ(saved.parts[0]->designID, 3679u);
    EXPECT_EQ(saved.parts[1]->designID, 3680u);
    for (const RefPointer<Tree::Part>& part : saved.parts)
        EXPECT_EQ(part->brick, &saved);
    // The material shows which stored part this is: 3 belongs to refID 2, the top, which now comes
    // first although the file listed the base before it.
    EXPECT_EQ(saved.parts[0]->materials, BasicArray<u32>{3});
    EXPECT_EQ(saved.parts[1]->materials, BasicArray<u32>{2});
    // Turned as it was: the top keeps its own bone.
    const Matrix3D& top = saved.parts[0]->bones[0]->transformation;
    // The first element of the matrix is the cosine of the turn about y, so the saved angle of 0.7
    // survived being split and joined.
    EXPECT_NEAR(top.m[0], std::cos(0.7f), 1e-5f);
    EXPECT_TRUE(top.GetTranslation().IsEqual(Vector3(8, 0.32f, 0), 1e-5f));
    const auto& groupParts = tree->groupSystems[0].groups[0]->parts;
    ASSERT_EQ(groupParts.GetSize(), 2u);
    // The group named parts 2 and 1, the top and then the base, and both references reach the
    // parts of the joined brick.
    EXPECT_EQ(groupParts[0].Get(), saved.parts[0].Get());
    EXPECT_EQ(groupParts[1].Get(), saved.parts[1].Get());

    // The stored halves meet, though the base was read after its top.
    const Tree::Brick& stored = *tree->bricks[3];
    ASSERT_EQ(stored.parts.GetSize(), 2u);
    EXPECT_EQ(stored.parts[1]->designID, 3680u);
    // The base keeps the position it was stored with. The two halves were turned by -1.2 and 0.3,
    // so a different turn about the common axis does not keep them from joining.
    EXPECT_TRUE(
        stored.parts[1]->bones[0]->transformation.GetTranslation().IsEqual(Vector3(40, 0.96f, 0), 1e-5f));
    EXPECT_TRUE(stored.itemNos.IsEmpty());
    EXPECT_TRUE(tree->bricks[4]->parts[0]->bones[0]->transformation.GetTranslation().IsEqual(
        Vector3(80, 0.32f, 0), 1e-5f));
}

// Where the library holds the halves as bricks of their own, the split stands as it is.
TEST_F(ModelLoaderQBZML5CorrectionsTest, TheSplitStandsWhereTheLibraryHoldsTheHalvesAsBricks)
{
    const AssemblyOnlyPartsDatabase library(false);
    loader = Make<ModelLoaderQBZML5>(library.database.Get());
    // The top stands exactly 0.32 above its base, so the position would allow a join; what
    // prevents it is that this library has no assembly to join them into.
    ASSERT_TRUE(ReadBody("<Bricks><Brick refID=\"1\" designID=\"74340\">" +
                         TurntablePart(1, 3680, 0, 0, 0, 0) + TurntablePart(2, 3679, 0, 0, 0.32f, 0) +
                         "</Brick></Bricks>"));
    EXPECT_EQ(BrickDesigns(*tree), (std::vector<u32>{3679, 3680}));
}


// The outdated glass of the window is replaced by a design the library holds only within
// the window: a glass that stands in its frame joins it into the window.
TEST_F(ModelLoaderQBZML5CorrectionsTest, AReplacedGlassThatStandsInItsFrameJoinsItIntoTheWindow)
{
    const AssemblyOnlyPartsDatabase library(true);
    loader = Make<ModelLoaderQBZML5>(library.database.Get());
    // Two glasses and one frame. The first glass lies 0.16 above the frame at the same x and fits;
    // the second, at x = 9, has no frame near it and stays a brick of its own, with its number
    // replaced by 60601.
    ASSERT_TRUE(ReadBody("<Bricks><Brick refID=\"1\" designID=\"86209\">" + TurntablePart(1, 86209, 0, 4, 0.16f, 0) +
                         "</Brick><Brick refID=\"2\" designID=\"60592\">" + TurntablePart(2, 60592, 0, 4, 0, 0) +
                         "</Brick><Brick refID=\"3\" designID=\"86209\">" + TurntablePart(3, 86209, 0, 9, 0, 0) +
                         "</Brick></Bricks>"));
    ASSERT_EQ(BrickDesigns(*tree), (std::vector<u32>{75106, 60601}));
    const Tree::Brick& window = *tree->bricks[0];
    ASSERT_EQ(window.parts.GetSize(), 2u);
    // The frame comes first although the glass was read before it, while the joined brick stands
    // in the place of the glass, which was the first of the two in the file.
    EXPECT_EQ(window.parts[0]->designID, 60592u);
    EXPECT_EQ(window.parts[1]->designID, 60601u);
    EXPECT_EQ(window.parts[1]->brick, &window);
}

} // namespace
} // namespace VARO
