/*
 * Checks that a BrickDatabase built over a folder answers questions about primitives, aliases,
 * names, materials, decorations and geometry, and that bad input files do not stop it from
 * loading. A test first writes or removes files in its own fixture folder, then loads the database
 * and queries it. Geometry is read from disk when it is queried, so its files may still change
 * after the load. Problems are expected as trace lines, which a TraceLines object collects if it
 * is created before the step that traces them.
 */
#include "BrickDatabase/BrickDatabase.h"

#include "Base/Preferences.h"
#include "BrickDatabase/BrickGeometry.h"
#include "BrickDatabase/Primitive.h"
#include "BrickDatabaseTestSupport.h"
#include "ConnectionFields/ConnectionField.h"
#include "ConnectionFields/ConnectionFieldAxle.h"
#include "ConnectionFields/ConnectionFieldBall.h"
#include "ConnectionFields/ConnectionFieldFixed.h"
#include "ConnectionFields/ConnectionFieldHinge.h"
#include "ConnectionFields/ConnectionFieldKind.h"
#include "ConnectionFields/ConnectionFieldPlanar.h"
#include "ConnectionFields/ConnectionFieldRail.h"
#include "ConnectionFields/ConnectionFieldSlider.h"
#include "Storage/Path.h"
#include "Support/MemoryPreferencesScope.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

using namespace VARO;
using namespace VARO::BrickDatabaseTest;

namespace {

// A small but complete primitive file, used both as a healthy design and under a file name that
// holds no number.
const char* const GoodPrimitive =
    "<VAROPrimitive versionMajor=\"1\"><Annotations><Annotation designname=\"Good\"/></Annotations>"
    "<Collision><Box sX=\"1\"/></Collision></VAROPrimitive>\n";

class BrickDatabaseTest : public ::testing::Test
{
protected:
    // Changes to the primitive files must come before this call, as loading reads them. The check
    // is an EXPECT because gtest's ASSERT macros return without a value and do not compile in a
    // function that returns one.
    RefPointer<BrickDatabase> LoadFixture(bool definitionsOnly = false)
    {
        RefPointer<BrickDatabase> database = Make<BrickDatabase>(fixture.Open().Get());
        EXPECT_TRUE(database->Load(definitionsOnly, false));
        return database;
    }

    // Returns the decorations of one surface in the order the mapping holds them, duplicates
    // included, so callers can compare order as well as content.
    static std::vector<u32> DecorationsOf(const BrickDatabase& database, u32 designID, u32 surface)
    {
        std::vector<u32> decorations;
        const auto range = database.GetDecorationMapping().EqualRange(Pair<u32, u32>{designID, surface});
        for (auto it = range.first; it != range.second; ++it)
            decorations.push_back(it->second);
        return decorations;
    }

    // gtest builds a new fixture object for each test, so files that one test writes or removes do
    // not reach the next.
    FixtureCopy fixture;
};

TEST_F(BrickDatabaseTest, FixtureLoads)
{
    Testing::TraceLines trace;
    RefPointer<BrickDatabase> database = LoadFixture();
    EXPECT_EQ(trace.Text(), "") << "the fixture loads without a complaint";

    const Version& version = database->GetBrickSetVersion();
    EXPECT_EQ(version, (Version{4, 1, 0, 0}));

    BasicArray<u32> ids;
    database->GetDesignIDs(ids);
    // IDs come out in rising order, and aliases such as 3002 are not among them.
    EXPECT_EQ(std::vector<u32>(ids.begin(), ids.end()), (std::vector<u32>{3001, 3040, 4000, 5000}));

    const Primitive* brick = database->GetPrimitive(3001);
    ASSERT_NE(brick, nullptr);
    EXPECT_EQ(brick->GetDatabase(), database.Get());
    EXPECT_FLOAT_EQ(brick->GetBoundingBox().min.x, -0.78f);
    EXPECT_EQ(brick->GetBone(0).collisionVolumes.GetSize(), 3u);
    EXPECT_EQ(brick->GetBone(0).connectionFields.GetSize(), 2u);
    EXPECT_TRUE(brick->GetBone(0).featureLookup.IsFilled());
    EXPECT_EQ(brick->GetDecorationFaceCount(), 2u);
    EXPECT_FLOAT_EQ(brick->GetBone(0).mass, 2.5f);

    const BrickDatabase::Brick* record = database->GetBrick(3001);
    ASSERT_NE(record, nullptr);
    ASSERT_EQ(record->parts.GetSize(), 1u);
    ASSERT_EQ(record->parts[0].boneTransforms.GetSize(), 1u);
    EXPECT_TRUE(record->parts[0].boneTransforms[0].IsIdentity());
    EXPECT_FLOAT_EQ(record->defaultCamera.x, -0.5f);
    EXPECT_FLOAT_EQ(record->defaultCamera.y, 0.25f);
    EXPECT_FALSE(record->defaultOrientation.IsIdentity());
    EXPECT_FLOAT_EQ(database->GetBrick(3040)->defaultCamera.y, 0.76566267f);

    // A design with several bones has one transform for each: this one has four, and the last sits
    // at 2.4 on the y axis.
    const BrickDatabase::Brick* hose = database->GetBrick(5000);
    ASSERT_NE(hose, nullptr);
    ASSERT_EQ(hose->parts[0].boneTransforms.GetSize(), 4u);
    EXPECT_FLOAT_EQ(hose->parts[0].boneTransforms[3].GetTranslation().y, 2.4f);
    EXPECT_EQ(database->GetPrimitive(5000)->GetPaths().GetSize(), 2u);

    const Primitive* slope = database->GetPrimitive(3040);
    ASSERT_NE(slope, nullptr);
    // The box inside the unknown element still counts.
    EXPECT_EQ(slope->GetBone(0).collisionVolumes.GetSize(), 1u);

    EXPECT_EQ(database->GetPrimitive(3002), nullptr) << "lookups do not resolve aliases";
}

TEST_F(BrickDatabaseTest, EveryConnectionFieldKindIsRead)
{
    RefPointer<BrickDatabase> database = LoadFixture();
    const Primitive* joint = database->GetPrimitive(4000);
    ASSERT_NE(joint, nullptr);
    const auto& fields = joint->GetBone(0).connectionFields;
    std::vector<u32> kinds;
    for (const RefPointer<ConnectionField>& field : fields)
        kinds.push_back(field->GetKind());
    EXPECT_EQ(kinds, (std::vector<u32>{ConnectionFieldKind::Axle, ConnectionFieldKind::Hinge,
                                       ConnectionFieldKind::Slider, ConnectionFieldKind::Rail,
                                       ConnectionFieldKind::Fixed, ConnectionFieldKind::Ball,
                                       ConnectionFieldKind::Ball}));
    EXPECT_EQ(database->GetPrimitive(3040)->GetBone(0).connectionFields[0]->GetKind(),
              ConnectionFieldKind::Planar);
}

// Each attribute is read from its own name: a field built from a neighbour's value shows here.
TEST_F(BrickDatabaseTest, ConnectionFieldAttributesReachTheFields)
{
    RefPointer<BrickDatabase> database = LoadFixture();
    const auto& fields = database->GetPrimitive(4000)->GetBone(0).connectionFields;
    // Guards the indexing that follows. The casts are unchecked, so each index must match the kind
    // at the same place in the list of the test above.
    ASSERT_EQ(fields.GetSize(), 7u);

    const auto& axle = static_cast<const ConnectionFieldAxle&>(*fields[0]);
    EXPECT_FLOAT_EQ(axle.GetLength(), 1.6f);
    EXPECT_TRUE(axle.IsGrabbing());
    EXPECT_FALSE(axle.IsRequiringGrabbing());
    EXPECT_TRUE(axle.IsStartCapped());
    EXPECT_FALSE(axle.IsEndCapped());

    const auto& hinge = static_cast<const ConnectionFieldHinge&>(*fields[1]);
    EXPECT_TRUE(hinge.IsOriented());
    EXPECT_TRUE(hinge.HasLimits());
    // Limits are radians: the fixture's quarter turn either way, and an uneven flipped pair.
    EXPECT_FLOAT_EQ(hinge.GetLimits(false).minimum, -1.5708f);
    EXPECT_FLOAT_EQ(hinge.GetLimits(false).maximum, 1.5708f);
    EXPECT_FLOAT_EQ(hinge.GetLimits(true).minimum, -0.7854f);
    EXPECT_FLOAT_EQ(hinge.GetLimits(true).maximum, 0.6f);

    const auto& slider = static_cast<const ConnectionFieldSlider&>(*fields[2]);
    EXPECT_FLOAT_EQ(slider.GetLength(), 2.4f);
    EXPECT_FALSE(slider.IsStartCapped());
    EXPECT_TRUE(slider.IsEndCapped());

    EXPECT_FLOAT_EQ(static_cast<const ConnectionFieldRail&>(*fields[3]).GetLength(), 3.2f);
    EXPECT_EQ(static_cast<const ConnectionFieldFixed&>(*fields[4]).GetAxes(), 2u);

    // The first three flex values are written in degrees and kept in radians.
    const auto& flexible = static_cast<const ConnectionFieldBall&>(*fields[5]);
    ASSERT_TRUE(flexible.HasFlex());
    // 90, 45 and 180 degrees in radians, then two values that are taken over unconverted. The
    // tolerance covers the rounding of the conversion.
    const float expectedFlex[] = {1.5707963f, 0.7853982f, 3.1415927f, 0.5f, 0.25f};
    for (u32 i = 0; i < 5; ++i)
        EXPECT_NEAR(flexible.GetFlexValue(i), expectedFlex[i], 1e-6f) << "flex value " << i;
    EXPECT_FALSE(static_cast<const ConnectionFieldBall&>(*fields[6]).HasFlex());

    const auto& grid = static_cast<const ConnectionFieldPlanar&>(
        *database->GetPrimitive(3040)->GetBone(0).connectionFields[0]);
    EXPECT_EQ(grid.GetWidth(), 2u);
    EXPECT_EQ(grid.GetHeight(), 2u);
    EXPECT_EQ(grid.GetPoint(4).markIndex, 7);
}

TEST_F(BrickDatabaseTest, AliasesFollowTheAnnotations)
{
    RefPointer<BrickDatabase> database = LoadFixture();
    const auto& aliases = database->GetAliases();
    // A design is registered as an alias of itself. That gives four entries, and 3002, 3003 and
    // 4001 make up the seven counted below.
    EXPECT_EQ(*aliases.Lookup(3001), 3001u);
    EXPECT_EQ(*aliases.Lookup(3002), 3001u);
    EXPECT_EQ(*aliases.Lookup(3003), 3001u);
    EXPECT_EQ(aliases.Lookup(0), nullptr);
    // Both 4000 and 5000 claim 4001: the later registration wins.
    EXPECT_EQ(*aliases.Lookup(4001), 5000u);
    EXPECT_EQ(aliases.GetSize(), 7u);
}

// A number too large for 32 bits is passed over; the numbers after it still count.
TEST_F(BrickDatabaseTest, AnAliasTooLargeIsSkipped)
{
    // The list mixes commas, blanks and semicolons as separators. 4294967296 is 2 to the power of
    // 32 and would become 0 if it were cut to 32 bits, so it would show up as an extra alias.
    fixture.Write(
        "Primitives/6000.xml",
        "<VAROPrimitive versionMajor=\"1\"><Annotations><Annotation "
        "aliases=\"4294967296, 6001 99999999999999999999999;6002;\"/></Annotations></VAROPrimitive>\n");
    RefPointer<BrickDatabase> database = LoadFixture();
    const auto& aliases = database->GetAliases();
    EXPECT_EQ(*aliases.Lookup(6000), 6000u);
    ASSERT_NE(aliases.Lookup(6001), nullptr);
    EXPECT_EQ(*aliases.Lookup(6001), 6000u);
    ASSERT_NE(aliases.Lookup(6002), nullptr);
    EXPECT_EQ(*aliases.Lookup(6002), 6000u);
    // The seven aliases of the plain fixture plus 6000, 6001 and 6002.
    EXPECT_EQ(aliases.GetSize(), 10u) << "nothing else, no wrapped-around number";
}

TEST_F(BrickDatabaseTest, DesignNamesFollowTheLanguage)
{
    RefPointer<BrickDatabase> database = LoadFixture();
    Testing::MemoryPreferencesScope preferences;
    // Set after loading: the language counts at the time of the question, so no reload is needed.
    // 3040 falls back to its English name under "de".
    preferences->SetPreference(String("language"), String("de"));
    EXPECT_EQ(database->GetDesignName(3001), String("Stein 2x4"));
    EXPECT_EQ(database->GetDesignName(3040), String("Roof Tile 1x2/45"));
    preferences->RemovePreference(String("language"));
    EXPECT_EQ(database->GetDesignName(3001), String("Brick 2x4"));
    EXPECT_EQ(database->GetDesignName(9999), String());
}

TEST_F(BrickDatabaseTest, MaterialQuestions)
{
    RefPointer<BrickDatabase> database = LoadFixture();
    EXPECT_TRUE(database->HasMaterial(21));
    EXPECT_FALSE(database->IsMaterialTransparent(21));
    EXPECT_TRUE(database->IsMaterialTransparent(40));
    // An unknown material answers no here but yes to the retired question below, so neither answer
    // shows whether the material exists; HasMaterial does.
    EXPECT_FALSE(database->IsMaterialTransparent(999));
    EXPECT_FALSE(database->IsMaterialRetired(21));
    EXPECT_TRUE(database->IsMaterialRetired(5));
    EXPECT_TRUE(database->IsMaterialRetired(999)) << "unknown materials count as retired";
    MaterialManual::Properties properties;
    EXPECT_TRUE(database->GetMaterialProperties(21, properties));
    EXPECT_FALSE(database->GetMaterialProperties(999, properties));
}

TEST_F(BrickDatabaseTest, DecorationsKeepFileOrder)
{
    RefPointer<BrickDatabase> database = LoadFixture();
    EXPECT_TRUE(database->HasDecoration(11));
    EXPECT_TRUE(database->HasDecoration(12));
    EXPECT_TRUE(database->HasDecoration(4567));
    EXPECT_FALSE(database->HasDecoration(99)) << "a .gif is no decoration image";

    // Decoration 11 appears twice for this surface, so the mapping must keep duplicates as well as
    // their order.
    EXPECT_EQ(DecorationsOf(*database, 3001, 0), (std::vector<u32>{11, 12, 11}));
    EXPECT_EQ(DecorationsOf(*database, 3001, 1), (std::vector<u32>{12}));
    EXPECT_EQ(DecorationsOf(*database, 3040, 0), (std::vector<u32>{4567}));
    EXPECT_EQ(database->GetDecorationMapping().GetSize(), 5u);

    Path path;
    ASSERT_TRUE(database->GetDecorationImagePath(4567, path));
    // The path carries the file name as it stands on disk, so an image with an upper-case ending
    // is found and still opens on a case-sensitive file system.
    EXPECT_EQ(path.GetName(), String("4567.PNG"));
    EXPECT_TRUE(path.FileExists());
    EXPECT_FALSE(database->GetDecorationImagePath(99, path));

    EXPECT_TRUE(database->HasDecorationSurface(3001, 1));
    EXPECT_FALSE(database->HasDecorationSurface(3001, 2));
    // 3002 is an alias of 3001, whose surface 0 has decorations, so callers have to resolve
    // aliases before asking.
    EXPECT_FALSE(database->HasDecorationSurface(3002, 0));
}

TEST_F(BrickDatabaseTest, WithoutDecorationsFolderTheMappingIsNotRead)
{
    // With the image folder gone the mapping stays empty too, so no entry points to a decoration
    // without an image.
    fixture.Remove("Decorations");
    RefPointer<BrickDatabase> database = LoadFixture();
    EXPECT_FALSE(database->HasDecoration(11));
    EXPECT_TRUE(database->GetDecorationMapping().IsEmpty());
}

TEST_F(BrickDatabaseTest, DefinitionsOnlyKnowsNoDecorationsAndNoGeometry)
{
    // The mesh file exists, so the failed query below comes from the definitions-only load and not
    // from a missing file.
    fixture.Write("Primitives/Lod0/3001.g", MakePlainTriangle());
    RefPointer<BrickDatabase> database = LoadFixture(true);
    ASSERT_NE(database->GetPrimitive(3001), nullptr);
    EXPECT_FALSE(database->HasDecoration(11));
    EXPECT_TRUE(database->GetDecorationMapping().IsEmpty());
    EXPECT_FALSE(database->QueryMaterialGeometry(database->GetPrimitive(3001), 0));
}

TEST_F(BrickDatabaseTest, GeometryQueries)
{
    // The ending g holds the main mesh and g1 the mesh of decoration face 1; the last argument of
    // a query picks the Lod folder. No g2 file and no level 1 are written, so those queries give
    // nothing.
    fixture.Write("Primitives/Lod0/3001.g", MakePlainTriangle());
    fixture.Write("Primitives/Lod0/3001.g1", MakeFullTriangle());
    fixture.Write("Primitives/Lod0/3040.g", "not a mesh");
    RefPointer<BrickDatabase> database = LoadFixture();
    const Primitive* brick = database->GetPrimitive(3001);

    RefPointer<BrickGeometry> main = database->QueryMaterialGeometry(brick, 0);
    ASSERT_TRUE(main);
    // The caller holds the sole reference: the database does not keep the geometry alive on its
    // own.
    EXPECT_EQ(main->GetRefCount(), 1);
    EXPECT_EQ(main->GetVertexCount(), 3u);
    RefPointer<BrickGeometry> face = database->QueryDecorationFaceGeometry(brick, 1, 0);
    ASSERT_TRUE(face);
    EXPECT_NE(face->GetNormals(), nullptr);
    EXPECT_FALSE(database->QueryDecorationFaceGeometry(brick, 2, 0));
    EXPECT_FALSE(database->QueryMaterialGeometry(brick, 1));

    // A broken file gives nothing, and the next query reads the file again.
    const Primitive* slope = database->GetPrimitive(3040);
    {
        Testing::TraceLines trace;
        EXPECT_FALSE(database->QueryMaterialGeometry(slope, 0));
        EXPECT_TRUE(trace.Contains("3040.g"));
    }
    fixture.Write("Primitives/Lod0/3040.g", MakePlainTriangle());
    EXPECT_TRUE(database->QueryMaterialGeometry(slope, 0));
}

TEST_F(BrickDatabaseTest, LaterFileWithTheSameIDWins)
{
    // The ID is the number at the start of the file name, so 3001b.xml defines 3001 a second time.
    fixture.Write("Primitives/3001b.xml",
                  "<VAROPrimitive versionMajor=\"1\"><Annotations>"
                  "<Annotation designname=\"Variant\" aliases=\"7001\"/></Annotations></VAROPrimitive>\n");
    // Loading is repeated because a winner decided by the timing of parallel parsing could come
    // out right once by chance.
    for (int run = 0; run < 3; ++run)
    {
        RefPointer<BrickDatabase> database = LoadFixture();
        EXPECT_EQ(database->GetDesignName(3001), String("Variant"));
        const Primitive* primitive = database->GetPrimitive(3001);
        ASSERT_NE(primitive, nullptr);
        EXPECT_EQ(*primitive->GetAnnotations().Lookup(String("designname")), String("Variant"));
        EXPECT_TRUE(primitive->GetBone(0).collisionVolumes.IsEmpty())
            << "the earlier primitive's box is gone";
        EXPECT_EQ(*database->GetAliases().Lookup(7001), 3001u);
        EXPECT_EQ(*database->GetAliases().Lookup(3002), 3001u) << "the earlier file's aliases stay";
    }
}

TEST_F(BrickDatabaseTest, InfoVersionIsTakenFromAChildOfTheRoot)
{
    // The version sits on the root element itself here, which is not where it is looked up, so the
    // result is the same as for a missing file. Neither case needs Load: the version can be asked
    // for once the database is constructed.
    fixture.Write("info.xml", "<Bricks version=\"5.2\"/>");
    EXPECT_EQ(Make<BrickDatabase>(fixture.Open().Get())->GetBrickSetVersion(),
              (Version{0, 0, 0, 0}));
    fixture.Remove("info.xml");
    EXPECT_EQ(Make<BrickDatabase>(fixture.Open().Get())->GetBrickSetVersion(),
              (Version{0, 0, 0, 0}));
}

TEST_F(BrickDatabaseTest, MissingOrEmptyPrimitivesFolder)
{
    TemporaryFolder empty;
    {
        Testing::TraceLines trace;
        RefPointer<BrickDatabase> database = Make<BrickDatabase>(empty.Open().Get());
        // A missing folder is an error, while an existing but empty one, further down, loads
        // successfully with nothing in it.
        EXPECT_FALSE(database->Load(false, false));
        EXPECT_TRUE(trace.Contains("BrickDatabase: Could not open Primitives directory."));
    }
    std::filesystem::create_directories(empty.Native() / "Primitives");
    RefPointer<BrickDatabase> database = Make<BrickDatabase>(empty.Open().Get());
    EXPECT_TRUE(database->Load(false, false));
    EXPECT_TRUE(database->GetPrimitives().IsEmpty());
    EXPECT_TRUE(database->GetAliases().IsEmpty());
}

// Each hostile file is left out with a trace naming it; the good file beside it loads.
TEST_F(BrickDatabaseTest, HostileFilesAreSkippedAndTraced)
{
    const std::string root = "<VAROPrimitive versionMajor=\"1\">";
    // The cases cover sizes far beyond what the file holds, such as 2000000000 points with three
    // numbers given; a bone ID equal to the largest u32, where adding one would wrap to 0; an
    // inertia tensor with too few values; XML that is cut off or no XML at all; and sound content
    // under a name without a number, which leaves the design without an ID.
    const struct
    {
        const char* name;
        std::string text;
    } cases[] = {
        {"7001.xml", root + "<Flex><Bone boneId=\"4294967295\"/></Flex></VAROPrimitive>"},
        {"7002.xml", root + "<Connectivity><Simple2DField type=\"3\" width=\"1000000000\" height=\"1\"/>"
                            "</Connectivity></VAROPrimitive>"},
        {"7003.xml",
         root + "<Paths><Path type=\"1\" points=\"2000000000\">1,2,3 </Path></Paths></VAROPrimitive>"},
        {"7004.xml", root + "<Flex><Bone boneId=\"1\" flexCheckConnection=\"1\"/></Flex></VAROPrimitive>"},
        {"7005.xml", root + "<PhysicsAttributes inertiaTensor=\"1,2\"/></VAROPrimitive>"},
        {"7006.xml", root + "<Decoration faces=\"4000000000\"/></VAROPrimitive>"},
        {"7007.xml", root + "<Collision>"},
        {"7008.xml", "\x01\x02 binary garbage"},
        {"nonumber.xml", GoodPrimitive},
    };
    fixture.Write("Primitives/3001.xml", GoodPrimitive);
    for (const auto& entry : cases)
    {
        SCOPED_TRACE(entry.name);
        fixture.Write(std::string("Primitives/") + entry.name, entry.text);
        Testing::TraceLines trace;
        RefPointer<BrickDatabase> database = LoadFixture();
        EXPECT_NE(database->GetPrimitive(3001), nullptr);
        EXPECT_NE(database->GetPrimitive(3040), nullptr);
        // The four designs of the fixture, with 3001 replaced by the good file: the bad one has
        // added none.
        EXPECT_EQ(database->GetPrimitives().GetSize(), 4u);
        EXPECT_TRUE(trace.Contains(entry.name)) << trace.Text();
        // Removed again so that the next case is loaded alone and its trace can come from no other
        // case.
        fixture.Remove(std::string("Primitives/") + entry.name);
    }
}

TEST_F(BrickDatabaseTest, ParseFailureTraceNamesTheDesign)
{
    // A major version of 2 is refused even though the XML is well formed. The failed design leaves
    // no brick and not even its own alias behind.
    fixture.Write("Primitives/7001.xml", "<VAROPrimitive versionMajor=\"2\"/>");
    Testing::TraceLines trace;
    RefPointer<BrickDatabase> database = LoadFixture();
    EXPECT_TRUE(trace.Contains("BrickDatabase: Could not parse Primitive 7001"));
    EXPECT_EQ(database->GetBrick(7001), nullptr);
    EXPECT_EQ(database->GetAliases().Lookup(7001), nullptr);
}

TEST_F(BrickDatabaseTest, ManyFilesParseInParallel)
{
    // Each file carries its own name and an alias of its ID plus 100000, so data that ended up in
    // another file's primitive would be noticed: 110000 must lead to 10000.
    for (u32 id = 10000; id < 10200; ++id)
    {
        std::string text =
            "<VAROPrimitive versionMajor=\"1\"><Annotations><Annotation designname=\"P" + std::to_string(id) +
            "\" aliases=\"" + std::to_string(id + 100000) +
            "\"/></Annotations><Connectivity><Simple2DField type=\"3\" width=\"4\" height=\"4\"/>"
            "</Connectivity></VAROPrimitive>\n";
        fixture.Write("Primitives/" + std::to_string(id) + ".xml", text);
    }
    RefPointer<BrickDatabase> database = LoadFixture();
    // The 200 written here and the 4 of the fixture.
    EXPECT_EQ(database->GetPrimitives().GetSize(), 204u);
    for (u32 id = 10000; id < 10200; ++id)
    {
        ASSERT_EQ(*database->GetAliases().Lookup(id + 100000), id);
        // Asked of each new primitive, since a lookup left unfilled in one would not show in the
        // count above.
        ASSERT_TRUE(database->GetPrimitive(id)->GetBone(0).featureLookup.IsFilled());
    }
}

} // namespace
