/*
 * Checks that indices in primitive files stay within the tables they point into. The fixture tests
 * write small XML primitives into a copy of the database, load it afresh and look at what was kept
 * and what was traced; files have to be written before Load. The unit tests call
 * PrimitiveIndexCheck directly, on feature lookups damaged on purpose and on small redirect
 * tables. Both look for a part of the message, so a refusal for another reason does not count as a
 * pass.
 */
#include "BrickDatabase/PrimitiveIndexCheck.h"

#include "BrickDatabase/BrickDatabase.h"
#include "BrickDatabase/Primitive.h"
#include "BrickDatabase/PrimitiveReader.h"
#include "BrickDatabaseTestSupport.h"
#include "ConnectionFields/ConnectionFieldAxle.h"
#include "ConnectionFields/ConnectionFieldPlanar.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace VARO;
using namespace VARO::BrickDatabaseTest;

namespace {

// Opens the element, so each text built on it has to add the closing tag. Inside this unnamed
// namespace the name hides the Root() function of the test support.
const std::string Root = "<VAROPrimitive versionMajor=\"1\">";

// Two bones of one ball field each; the second joins as `join` says.
std::string TwoBones(const std::string& join)
{
    // A join lists three numbers: the bone to join, the field of the bone itself and the field of
    // the joined bone. With one field per bone, "0,0,0" is the join to bone 0 that fits.
    return Root +
           "<Flex><Bone boneId=\"0\"><Connectivity><Ball type=\"999002\"/></Connectivity></Bone>"
           "<Bone boneId=\"1\" flexCheckConnection=\"" +
           join + "\"><Connectivity><Ball type=\"999003\"/></Connectivity></Bone></Flex></VAROPrimitive>";
}

// A 2 x 2 custom grid of odd type behind an axle, with `centre` at its one inner point and
// a stud (type 0) at every border point.
std::string GridBehindAxle(const char* centre)
{
    // A 2 x 2 grid has 3 x 3 points, listed as nine entries, so `centre` is point 4. The axle
    // comes first and is field 0, which makes the grid field 1.
    return Root +
           "<Connectivity><Axel type=\"0\" length=\"1\"/><Custom2DField type=\"23\" width=\"2\" height=\"2\">"
           "0:4,0:4,0:4,0:4," +
           std::string(centre) + ",0:4,0:4,0:4,0:4\n</Custom2DField></Connectivity></VAROPrimitive>";
}

class PrimitiveIndexCheckTest : public ::testing::Test
{
protected:
    // Builds a new database on each call, so files added to the fixture since the last call are
    // seen. Load has to succeed even when a single primitive file is refused.
    RefPointer<BrickDatabase> Load()
    {
        RefPointer<BrickDatabase> database = Make<BrickDatabase>(fixture.Open().Get());
        EXPECT_TRUE(database->Load(true, false));
        return database;
    }

    FixtureCopy fixture;
};

// Each file whose indices leave their tables is left out with a trace naming the file and
// the table; the rest of the database loads.
TEST_F(PrimitiveIndexCheckTest, FilesWithIndicesOutsideTheirTablesAreRefused)
{
    const struct
    {
        const char* name;
        std::string text;
        const char* table;
    } cases[] = {
        {"7101.xml", TwoBones("7,0,0"), "(\"flexCheckConnection\") of bone 1 names bone 7 of 2"},
        {"7102.xml", TwoBones("4294967295,0,0"),
         "(\"flexCheckConnection\") of bone 1 names bone 4294967295 of 2"},
        {"7103.xml", TwoBones("0,1,0"), "names field 1 of 1 of its own bone"},
        {"7104.xml", TwoBones("0,0,3"), "names field 3 of 1 of bone 0"},
        {"7105.xml", Root + "<Decoration faces=\"2\" subMaterialRedirectLookupTable=\"5,\"/></VAROPrimitive>",
         "subMaterialRedirectLookupTable"},
    };
    for (const auto& entry : cases)
    {
        SCOPED_TRACE(entry.name);
        fixture.Write(std::string("Primitives/") + entry.name, entry.text);
        Testing::TraceLines trace;
        RefPointer<BrickDatabase> database = Load();
        // stoul stops at the dot, so "7101.xml" gives the design id 7101.
        const u32 designID = static_cast<u32>(std::stoul(entry.name));
        // A refused file must leave nothing behind in the primitives, the bricks or the aliases;
        // the four primitives that remain are those of the fixture itself.
        EXPECT_EQ(database->GetPrimitive(designID), nullptr);
        EXPECT_EQ(database->GetBrick(designID), nullptr);
        EXPECT_EQ(database->GetAliases().Lookup(designID), nullptr);
        EXPECT_EQ(database->GetPrimitives().GetSize(), 4u);
        EXPECT_TRUE(trace.Contains(entry.name)) << trace.Text();
        EXPECT_TRUE(trace.Contains(entry.table)) << trace.Text();
        // Takes the file away again, so each case loads the fixture with one bad file and the
        // count of four holds.
        fixture.Remove(std::string("Primitives/") + entry.name);
    }
}

TEST_F(PrimitiveIndexCheckTest, JoinsThatFitTheirBonesLoad)
{
    fixture.Write("Primitives/7201.xml", TwoBones("0,0,0"));
    // Naming itself, a bone joins none: its field numbers mean nothing.
    fixture.Write("Primitives/7202.xml", TwoBones("1,9,9"));
    // Bones without fields cannot carry the default join; they join none.
    fixture.Write("Primitives/7203.xml",
                  Root + "<Flex><Bone boneId=\"0\"/><Bone boneId=\"2\"/></Flex></VAROPrimitive>");
    Testing::TraceLines trace;
    RefPointer<BrickDatabase> database = Load();
    EXPECT_EQ(trace.Text(), "");
    // The four primitives of the fixture and the three written above. An ASSERT, because the
    // lookups below are dereferenced without a check.
    ASSERT_EQ(database->GetPrimitives().GetSize(), 7u);

    const Primitive::Bone& joined = database->GetPrimitive(7201)->GetBone(1);
    EXPECT_EQ(joined.flexCheckConnection[0], 0u);
    const Primitive::Bone& alone = database->GetPrimitive(7202)->GetBone(1);
    EXPECT_EQ(alone.flexCheckConnection[0], 1u);
    EXPECT_EQ(alone.flexCheckConnection[1], 9u);
    const Primitive& bare = *database->GetPrimitive(7203);
    // A bone that joins none carries its own index as the first number.
    for (u32 bone = 0; bone < bare.GetBoneCount(); ++bone)
        EXPECT_EQ(bare.GetBone(bone).flexCheckConnection[0], bone);
}

// Stud points on the border of a grid get no feature volume, and so no feature entry
// that would name no point.
TEST_F(PrimitiveIndexCheckTest, BorderStudsLeaveTheFeatureTablesWhole)
{
    fixture.Write("Primitives/7301.xml", GridBehindAxle("0:4"));
    fixture.Write("Primitives/7302.xml", GridBehindAxle("18:4"));
    Testing::TraceLines trace;
    RefPointer<BrickDatabase> database = Load();
    EXPECT_EQ(trace.Text(), "");

    const auto& centred = database->GetPrimitive(7301)->GetBone(0).featureLookup;
    // Nine studs, one feature: the inner point, number 4 of the grid in field 1. The eight on the
    // border add none.
    ASSERT_EQ(centred.features.GetSize(), 1u);
    EXPECT_EQ(centred.features[0].fieldIndex, 1u);
    EXPECT_EQ(centred.features[0].pointIndex, 4u);
    // With another type at the centre, studs remain on the border alone and the table is empty.
    EXPECT_TRUE(database->GetPrimitive(7302)->GetBone(0).featureLookup.features.IsEmpty());
}

// Lookups damaged after filling, as a faulty loader could leave them.
TEST(PrimitiveIndexCheckUnitTest, DamagedFeatureTablesAreFound)
{
    // No BrickDatabase is loaded in this test, so it sets up both compatibility tables itself
    // before a field is read.
    ConnectionFieldPlanar::InitializeCompatibilityTable();
    ConnectionFieldAxle::InitializeCompatibilityTable();
    RefPointer<Primitive> primitive = Make<Primitive>(nullptr, 7401);
    PrimitiveReader reader(primitive.Get());
    const std::string text =
        Root + "<Collision><Box sX=\"1\"/></Collision><Connectivity><Axel type=\"0\" length=\"1\"/>"
               "<Simple2DField type=\"3\" width=\"4\" height=\"4\"/></Connectivity></VAROPrimitive>";
    ASSERT_TRUE(reader.Parse(AString(text.c_str()))) << reader.GetFailureReason();
    // Fills the lookups from the parsed volumes and fields, so it has to follow Parse. Field 0 is
    // the axle, field 1 a 4 x 4 grid with 25 points.
    primitive->FillFeatureLookups();
    const Primitive::Bone& filled = primitive->GetBone(0);
    // One case below overwrites the second feature with the first, so there have to be two.
    ASSERT_GE(filled.featureLookup.features.GetSize(), 2u);
    String problem;
    // The undamaged lookup has to pass first; otherwise the refusals below would prove nothing
    // about the damage.
    ASSERT_TRUE(PrimitiveIndexCheck::CheckFeatureLookup(filled, 0, problem)) << ToStd(problem);

    using Lookup = Primitive::CollisionVolumeToAndFromFeatureLookup;
    const struct
    {
        const char* damage;
        std::function<void(Lookup&)> apply;
        const char* expected;
    } cases[] = {
        {"unfilled", [](Lookup& l) { l.featureBase = Lookup::Unfilled; }, "does not start after"},
        {"base inside the volumes", [](Lookup& l) { l.featureBase = 0; }, "does not start after"},
        {"field past the fields", [](Lookup& l) { l.features[0].fieldIndex = 2; }, "names field 2 of 2"},
        {"field that is no grid", [](Lookup& l) { l.features[0].fieldIndex = 0; }, "names no grid point"},
        {"point past the grid", [](Lookup& l) { l.features[0].pointIndex = 25; }, "names no grid point"},
        {"two features, one point", [](Lookup& l) { l.features[1] = l.features[0]; }, "not the feature of"},
        {"volume past the features", [](Lookup& l) { l.fieldPointVolumes[1][0] = 9999; }, "not its feature"},
        {"volume below the base", [](Lookup& l) { l.fieldPointVolumes[1][1] = 0; }, "not its feature"},
        {"volumes for a field that is no grid", [](Lookup& l) { l.fieldPointVolumes[0].Resize(3, 7); },
         "does not fit the field's grid points"},
        {"one field-volume table too few", [](Lookup& l) { l.fieldPointVolumes.Resize(1); },
         "has 1 fields for 2"},
    };
    for (const auto& entry : cases)
    {
        SCOPED_TRACE(entry.damage);
        // The damage goes into a copy, so `filled` stays whole and the cases do not add up.
        Primitive::Bone bone = filled;
        entry.apply(bone.featureLookup);
        EXPECT_FALSE(PrimitiveIndexCheck::CheckFeatureLookup(bone, 0, problem));
        EXPECT_NE(ToStd(problem).find(entry.expected), std::string::npos) << ToStd(problem);
    }
}

TEST(PrimitiveIndexCheckUnitTest, RedirectTablesMustFitTheFaces)
{
    String problem;
    // The table needs one entry per face, each below the number of faces; values may repeat and
    // faces may go unnamed, as 1 does here.
    EXPECT_TRUE(PrimitiveIndexCheck::CheckRedirectTable(3, BasicArray<u32>{2, 0, 2}, problem));
    EXPECT_TRUE(PrimitiveIndexCheck::CheckRedirectTable(0, BasicArray<u32>{}, problem));
    // The length fits, but two faces allow the values 0 and 1, so the 2 in entry 1 is refused.
    EXPECT_FALSE(PrimitiveIndexCheck::CheckRedirectTable(2, BasicArray<u32>{0, 2}, problem));
    EXPECT_NE(ToStd(problem).find("entry 1 of the redirect table"), std::string::npos) << ToStd(problem);
    // Each value fits three faces here; the table is refused for its length alone.
    EXPECT_FALSE(PrimitiveIndexCheck::CheckRedirectTable(3, BasicArray<u32>{0, 1}, problem));
    EXPECT_NE(ToStd(problem).find("has 2 entries for 3"), std::string::npos) << ToStd(problem);
}

} // namespace
