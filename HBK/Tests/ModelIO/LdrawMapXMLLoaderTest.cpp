/*
 * Checks how an LDraw mapping file is found and how its rows become lookup tables for import and
 * export. A test writes a small XML file into the scratch resources folder, loads it in one or
 * both directions and looks at the tables, the return value and the error text. The loader and
 * both sets of tables belong to the fixture and are reused by several loads within a test, so the
 * tests depend on a load clearing what an earlier one left. Faults in a row end the load, whereas
 * a bad joint costs only the joint.
 */
#include "ModelIO/LdrawMapXMLLoader.h"
#include "LDrawTestSupport.h"

#include <cmath>

using namespace VARO;
using namespace VARO::ModelIOTest;

namespace {

using Loader = LdrawMapXMLLoader;

// Keyed from the LDraw side: names and colour numbers lead to design and material numbers.
struct ImportTables
{
    Loader::BrickMap bricks;
    Loader::MaterialMap materials;
    Loader::TransformationMap transformations;
    Loader::AssemblyMap assemblies;
};

// Part names and colours are keyed by design and material here, the reverse of the import.
// Transformations and assemblies keep the LDraw name as their key in both directions.
struct ExportTables
{
    Loader::PartNameMap partNames;
    Loader::ColourMap colours;
    Loader::TransformationMap transformations;
    Loader::AssemblyMap assemblies;
};

class LdrawMapXMLLoaderTest : public LDrawTest
{
protected:
    bool Import(const Path& file)
    {
        return loader.LoadForImport(file, imported.bricks, imported.materials, imported.transformations,
                                    imported.assemblies);
    }
    bool Export(const Path& file)
    {
        return loader.LoadForExport(file, exported.partNames, exported.colours, exported.transformations,
                                    exported.assemblies);
    }

    Loader loader;
    ImportTables imported;
    ExportTables exported;
};

TEST_F(LdrawMapXMLLoaderTest, RowsFillTheTablesOfBothDirections)
{
    const Path file =
        WriteMappingRows("<Material ldraw=\"4\" varo=\"21\"/><Material ldraw=\"1\" varo=\"abc\"/>"
                         "<Brick ldraw=\"3001.DAT\" varo=\"3001\"/><Brick ldraw=\"zero.dat\" varo=\"0\"/>"
                         "<Transformation ldraw=\"3001.dat\"/>"
                         "<Transformation ldraw=\"turn.dat\" angle=\"1.5707963\" tx=\"1\" ty=\"2\"/>");
    ASSERT_TRUE(Import(file)) << ToStd(loader.GetErrorText());
    EXPECT_EQ(imported.materials.GetSize(), 2u);
    EXPECT_EQ(*imported.materials.Lookup(4), 21u);
    // Text that is not a number counts as 0 and the row is accepted, unlike a missing attribute,
    // which ends the load.
    EXPECT_EQ(*imported.materials.Lookup(1), 0u) << "letters read as material 0";
    // The brick and transformation maps ignore case.
    ASSERT_TRUE(imported.bricks.Lookup(String("3001.dat")));
    EXPECT_EQ(*imported.bricks.Lookup(String("3001.dat")), 3001u);
    ASSERT_TRUE(imported.bricks.Lookup(String("ZERO.DAT")));
    EXPECT_EQ(*imported.bricks.Lookup(String("ZERO.DAT")), 0u);
    ASSERT_TRUE(imported.transformations.Lookup(String("3001.DAT")));
    // A transformation row without attributes is the identity. An assembly part without attributes
    // differs: its 3x3 part is zero.
    EXPECT_TRUE(imported.transformations.Lookup(String("3001.DAT"))->IsIdentity());

    // A quarter turn about y, then the translation.
    const Matrix3D* turn = imported.transformations.Lookup(String("turn.dat"));
    ASSERT_TRUE(turn);
    // The vector stands on the left of the matrix. The turn takes (1, 0, 0) to (0, 0, -1) and the
    // shift (1, 2, 0) then gives (1, 2, -1). Shifting first would give (0, 2, -2), so the result
    // fixes the order of the two steps.
    const Vector3 x = Vector3(1.0f, 0.0f, 0.0f) * *turn;
    EXPECT_NEAR(x.x, 1.0f, 1e-5f);
    EXPECT_NEAR(x.y, 2.0f, 1e-5f);
    EXPECT_NEAR(x.z, -1.0f, 1e-5f);

    ASSERT_TRUE(Export(file));
    EXPECT_EQ(*exported.colours.Lookup(21), 4u);
    // Lookups by name ignore case, but the name given out keeps the spelling of the row.
    EXPECT_EQ(ToStd(*exported.partNames.Lookup(3001)), "3001.DAT");
    // Design 0 is a usable key for a brick row, while an assembly row with 0 is refused.
    EXPECT_EQ(ToStd(*exported.partNames.Lookup(0)), "zero.dat");
    EXPECT_TRUE(exported.transformations.Lookup(String("TURN.dat")));
}

// Which rows collide depends on the direction, since each direction has its own key. Two names for
// one design both survive an import, but only the later one survives an export.
TEST_F(LdrawMapXMLLoaderTest, LaterRowsReplaceEarlierOnesByTheKeyOfEachDirection)
{
    const Path file =
        WriteMappingRows("<Brick ldraw=\"a.dat\" varo=\"7\"/><Brick ldraw=\"b.dat\" varo=\"7\"/>"
                         "<Brick ldraw=\"C.dat\" varo=\"8\"/><Brick ldraw=\"c.DAT\" varo=\"9\"/>"
                         "<Material ldraw=\"4\" varo=\"21\"/><Material ldraw=\"4\" varo=\"22\"/>");
    ASSERT_TRUE(Import(file));
    EXPECT_EQ(*imported.bricks.Lookup(String("a.dat")), 7u);
    EXPECT_EQ(*imported.bricks.Lookup(String("b.dat")), 7u);
    // Four rows leave three keys: a.dat, b.dat and one for both spellings of c.dat, which holds
    // the later value 9.
    EXPECT_EQ(imported.bricks.GetSize(), 3u) << "names differing in case are one key";
    EXPECT_EQ(*imported.bricks.Lookup(String("c.dat")), 9u);
    EXPECT_EQ(*imported.materials.Lookup(4), 22u);

    ASSERT_TRUE(Export(file));
    // Rows a.dat and b.dat both map to 7, and 7 is the key here, so the later name wins.
    EXPECT_EQ(ToStd(*exported.partNames.Lookup(7)), "b.dat");
    // Colour 4 was mapped to 21 and then to 22. Those are two separate keys on export, so both
    // lead back to 4, although the import keeps only 22.
    EXPECT_EQ(*exported.colours.Lookup(21), 4u);
    EXPECT_EQ(*exported.colours.Lookup(22), 4u);
}

// LDraw file names ignore case, assemblies' too: older editors write them in capitals.
TEST_F(LdrawMapXMLLoaderTest, AssembliesIgnoreCaseAndARepeatStartsThePartListAgain)
{
    const Path file =
        WriteMappingRows("<Assembly ldraw=\"hinge.dat\" varo=\"4000\" tx=\"1\" ty=\"2\" tz=\"3\">"
                         "<Part ldraw=\"old.dat\" color=\"4\"/></Assembly>"
                         "<Assembly ldraw=\"HINGE.dat\" varo=\"4001\"/>"
                         "<Assembly ldraw=\"hinge.dat\" varo=\"4002\">"
                         "<Part ldraw=\"base.dat\" color=\"4\" m0=\"1\" m1=\"2\" m2=\"3\" m3=\"1\" m4=\"0\" "
                         "m5=\"0\" m6=\"0\" m7=\"1\""
                         " m8=\"0\" m9=\"0\" m10=\"0\" m11=\"1\"><Extra/><Part ldraw=\"nested.dat\"/></Part>"
                         "<Part/></Assembly><Part ldraw=\"outside.dat\"/>");
    ASSERT_TRUE(Import(file)) << ToStd(loader.GetErrorText());
    EXPECT_EQ(imported.assemblies.GetSize(), 1u) << "names differing in case are one key";
    const Loader::Assembly* hinge = imported.assemblies.Lookup(String("Hinge.DAT"));
    ASSERT_TRUE(hinge);
    // The third row wins over both earlier spellings, and a repeat is not merged: old.dat from the
    // first row must not show up among the parts.
    EXPECT_EQ(hinge->designID, 4002u);
    EXPECT_EQ(hinge->referencePoint.x, 0.0f) << "the repeat replaces the reference point";
    // The part nested in a part is the next part of the assembly; the part outside any
    // assembly is ignored.
    ASSERT_EQ(hinge->parts.GetSize(), 3u);
    EXPECT_EQ(ToStd(hinge->parts[0].name), "base.dat");
    EXPECT_EQ(hinge->parts[0].colour, 4u);
    // Attributes m0 to m2 are the translation and land in the last row as 1, 2, 3. Attributes m3
    // to m11 fill the 3x3 part, so m3, m7 and m11 are its diagonal.
    const Matrix3D expected(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1);
    EXPECT_EQ(hinge->parts[0].transformation, expected);
    EXPECT_EQ(ToStd(hinge->parts[1].name), "nested.dat");
    // A part without attributes: no name, colour 0, a placement whose 3x3 part is zero.
    EXPECT_TRUE(hinge->parts[2].name.IsEmpty());
    EXPECT_EQ(hinge->parts[2].colour, 0u);
    EXPECT_EQ(hinge->parts[2].transformation.m[0], 0.0f);
    // The corner element is 1 even when the row gives no attributes at all.
    EXPECT_EQ(hinge->parts[2].transformation.m[15], 1.0f);

    ASSERT_TRUE(Export(file));
    EXPECT_EQ(exported.assemblies.GetSize(), 1u);
    EXPECT_TRUE(exported.assemblies.Lookup(String("HINGE.DAT")));
}

TEST_F(LdrawMapXMLLoaderTest, NestedAndUnknownElements)
{
    const Path file =
        WriteMappingRows("<Material ldraw=\"4\" varo=\"21\"><Brick ldraw=\"in.dat\" varo=\"5\"/></Material>"
                         "<Unknown><Brick ldraw=\"skipped.dat\" varo=\"6\"/></Unknown>"
                         "<Brick ldraw=\"after.dat\" varo=\"7\"/>");
    ASSERT_TRUE(Import(file));
    EXPECT_TRUE(imported.bricks.Lookup(String("in.dat"))) << "a row inside a row is the next row";
    // An unknown element is skipped together with everything inside it. The row after it must
    // still be read, which shows that the skip ends at the right closing tag.
    EXPECT_FALSE(imported.bricks.Lookup(String("skipped.dat")));
    EXPECT_TRUE(imported.bricks.Lookup(String("after.dat")));
}

// A foreign document element is not an error: the load succeeds with nothing in the tables. The
// mapping element one level down is not searched for.
TEST_F(LdrawMapXMLLoaderTest, AnotherDocumentElementGivesEmptyTables)
{
    const Path file = WriteMapping("<Other><LDrawMapping versionMajor=\"1\"><Brick ldraw=\"a\" varo=\"1\"/>"
                                   "</LDrawMapping></Other>");
    // Puts an entry in by hand, so that the empty table below proves the load cleared it and did
    // not merely add nothing.
    imported.bricks[String("stale")] = 1;
    ASSERT_TRUE(Import(file));
    EXPECT_TRUE(imported.bricks.IsEmpty());
    EXPECT_TRUE(imported.materials.IsEmpty());
}

TEST_F(LdrawMapXMLLoaderTest, VersionAttributes)
{
    struct Case
    {
        const char* root;
        bool loads;
    };
    // Either attribute is enough: the file loads when versionMajor or version is 1, even if
    // versionMajor says 2 beside it. The minor number is neither checked nor sufficient alone.
    const Case cases[] = {
        {"<LDrawMapping versionMajor=\"1\" versionMinor=\"77\">", true},
        {"<LDrawMapping version=\"1\">", true},
        {"<LDrawMapping versionMajor=\"2\">", false},
        {"<LDrawMapping versionMajor=\"2\" version=\"1\">", true},
        {"<LDrawMapping versionMinor=\"1\">", false},
        {"<LDrawMapping>", false},
    };
    for (const Case& c : cases)
    {
        const Path file =
            WriteMapping(std::string(c.root) + "<Brick ldraw=\"a\" varo=\"1\"/></LDrawMapping>");
        EXPECT_EQ(Import(file), c.loads) << c.root;
        if (!c.loads)
        {
            EXPECT_EQ(ToStd(loader.GetErrorText()), "Invalid XML version") << c.root;
            // The case before this one may have loaded a brick, as the fourth does before the
            // fifth. The table is empty only because it is cleared even when the version is then
            // refused.
            EXPECT_TRUE(imported.bricks.IsEmpty());
        }
    }
}

TEST_F(LdrawMapXMLLoaderTest, TheFirstInvalidRowEndsTheLoadWithItsText)
{
    struct Case
    {
        const char* row;
        const char* error;
    };
    // The largest u32, 4294967295, is refused with the same text as a missing attribute, so it
    // cannot be used as a material number. Each kind of row has its own text, whichever of its two
    // attributes is at fault.
    const Case cases[] = {
        {"<Material ldraw=\"-1\" varo=\"21\"/>", "Invalid color mapping values"},
        {"<Material ldraw=\"4\"/>", "Invalid color mapping values"},
        {"<Material/>", "Invalid color mapping values"},
        {"<Material ldraw=\"4\" varo=\"4294967295\"/>", "Invalid color mapping values"},
        {"<Brick ldraw=\"a.dat\"/>", "Invalid partId mapping values"},
        {"<Brick varo=\"3001\"/>", "Invalid partId mapping values"},
        {"<Assembly ldraw=\"a.dat\" varo=\"0\"/>", "Invalid ldrawPart or VARO assembly id"},
        {"<Assembly varo=\"4000\"/>", "Invalid ldrawPart or VARO assembly id"},
    };
    for (const Case& c : cases)
    {
        // The faulty row stands between two good ones, colours 1 and 2, so the table shows exactly
        // where reading stopped.
        const Path file = WriteMappingRows(std::string("<Material ldraw=\"1\" varo=\"23\"/>") + c.row +
                                           "<Material ldraw=\"2\" varo=\"24\"/>");
        EXPECT_FALSE(Import(file)) << c.row;
        EXPECT_EQ(ToStd(loader.GetErrorText()), c.error) << c.row;
        EXPECT_TRUE(imported.materials.Lookup(1)) << "rows before the fault stay: " << c.row;
        EXPECT_FALSE(imported.materials.Lookup(2)) << "nothing after the fault is read: " << c.row;
        // The same row must stop the other direction with the same text, although its tables use
        // other keys.
        EXPECT_FALSE(Export(file)) << c.row;
        EXPECT_EQ(ToStd(loader.GetErrorText()), c.error) << c.row;
    }
}

// A file that is found but cannot be parsed fails without a text, while a file that cannot be
// opened names its path. A caller therefore cannot take an empty text as a sign of success and has
// to look at the return value.
TEST_F(LdrawMapXMLLoaderTest, UnreadableOrMalformedFiles)
{
    // The document element is never closed, so the fault only shows after the brick row has been
    // read.
    const Path malformed = WriteMapping("<LDrawMapping versionMajor=\"1\"><Brick ldraw=\"a\" varo=\"1\"/>");
    EXPECT_FALSE(Import(malformed));
    EXPECT_TRUE(loader.GetErrorText().IsEmpty());
    EXPECT_TRUE(imported.bricks.Lookup(String("a"))) << "rows before the fault stay";

    const Path empty = resources.Write("empty.xml", "");
    EXPECT_FALSE(Import(empty));
    EXPECT_TRUE(loader.GetErrorText().IsEmpty());

    const Path missing = PathIn(resources.Native(), "missing.xml");
    EXPECT_FALSE(Import(missing));
    EXPECT_EQ(ToStd(loader.GetErrorText()), "Could not read file: " + ToStd(missing.GetString(true)));
}

// Only the last component of the preference is used, with both slash and backslash as separators:
// "..\..\evil.xml" becomes evil.xml. When that component is empty or "..", the default name takes
// its place.
TEST_F(LdrawMapXMLLoaderTest, ThePreferenceNamesAFileOfTheResourcesFolderOnly)
{
    struct Case
    {
        const char* preference;
        const char* name;
    };
    const Case cases[] = {
        {nullptr, "ldraw.xml"},
        {"other.xml", "other.xml"},
        {"../../etc/passwd", "passwd"},
        {"/tmp/evil.xml", "evil.xml"},
        {"..\\..\\evil.xml", "evil.xml"},
        {"folder/", "ldraw.xml"},
        {"..", "ldraw.xml"},
        {"", "ldraw.xml"},
    };
    for (const Case& c : cases)
    {
        // Removes the previous case's entry, so that a null preference really means an absent key.
        // The empty string at the end of the table is the separate case of a key that is present.
        preferences->values.clear();
        if (c.preference != nullptr)
            preferences->values["LDrawMapFile"] = c.preference;
        Path file;
        Refusal refusal;
        // None of these files is written, so success means that a path was formed, not that the
        // file exists.
        ASSERT_TRUE(Loader::LocateMappingFile(file, refusal)) << c.preference;
        EXPECT_EQ(ToStd(file.GetName()), c.name) << (c.preference ? c.preference : "(none)");
        // Comparing the full path as well shows that the folder is still the resources folder.
        EXPECT_EQ(ToStd(file.GetString(true)), ToStd(PathIn(resources.Native(), c.name).GetString(true)));
    }
}

TEST_F(LdrawMapXMLLoaderTest, WithoutAResourcesFolderNothingIsLocated)
{
    // Replaces the provider installed by SetUp with an empty one. TearDown restores the provider
    // from before the test, so this does not reach later tests.
    Platform::Get().SetSpecialDirectoryProvider(Platform::SpecialDirectoryProvider());
    Path file;
    Refusal refusal;
    EXPECT_FALSE(Loader::LocateMappingFile(file, refusal));
    EXPECT_EQ(ToStd(refusal.GetReason()), "Could not open assets directory");
}

} // namespace

// A part row's joint: where it hangs on an earlier part and how it may turn there. A joint
// the row gives wrongly is dropped whole (the part stays, rigidly placed), never trusted.
TEST_F(LdrawMapXMLLoaderTest, APartRowsJointIsReadAndABadOneIsDropped)
{
    // The limits are in radians. They default to a full turn, -pi to pi, and wider ones such as -9
    // to 9 are cut to that range. The axis is brought to unit length, so (0, 2, 0) is expected as
    // (0, 1, 0). Leaving the axis out makes a rigid joint, whereas giving one of zero length drops
    // the joint.
    const struct
    {
        const char* name;
        const char* attributes;
        bool present;
        bool turns;
        Vector3 axis;
        float minimum;
        float maximum;
    } cases[] = {
        {"a hinge with limits", R"(on="0" jx="0.5" jy="1" jz="2" ax="0" ay="2" az="0" min="-1" max="0.5")",
         true, true, Vector3(0, 1, 0), -1.0f, 0.5f},
        {"a hinge all round", R"(on="0" jx="0.5" jy="1" jz="2" ax="1" ay="0" az="0")", true, true,
         Vector3(1, 0, 0), -3.14159265f, 3.14159265f},
        {"limits beyond a half turn", R"(on="0" jx="0.5" jy="1" jz="2" ax="1" min="-9" max="9")", true, true,
         Vector3(1, 0, 0), -3.14159265f, 3.14159265f},
        {"a rigid joint", R"(on="0" jx="0.5" jy="1" jz="2")", true, false, Vector3(), 0.0f, 0.0f},
        {"no joint", "", false, false, Vector3(), 0.0f, 0.0f},
        {"on itself", R"(on="1" jx="0.5" jy="1" jz="2")", false, false, Vector3(), 0.0f, 0.0f},
        {"on a later part", R"(on="5" jx="0.5")", false, false, Vector3(), 0.0f, 0.0f},
        {"on no number", R"(on="-1" jx="0.5")", false, false, Vector3(), 0.0f, 0.0f},
        {"a point not a number", R"(on="0" jx="nan")", false, false, Vector3(), 0.0f, 0.0f},
        {"a point beyond any model", R"(on="0" jy="1e30")", false, false, Vector3(), 0.0f, 0.0f},
        {"an infinite axis", R"(on="0" ax="inf")", false, false, Vector3(), 0.0f, 0.0f},
        {"a zero axis", R"(on="0" ax="0" ay="0" az="0")", false, false, Vector3(), 0.0f, 0.0f},
        {"limits the wrong way round", R"(on="0" ax="1" min="1" max="-1")", false, false, Vector3(), 0.0f,
         0.0f},
        {"a joint without on", R"(jx="0.5" ax="1")", false, false, Vector3(), 0.0f, 0.0f},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.name);
        // The tested attributes go on the second part, which has index 1. Part 0 is the only
        // earlier one, so on="0" is valid, "1" is the part itself and "5" lies beyond it.
        const Path file = WriteMappingRows(std::string(R"(<Assembly ldraw="j.dat" varo="4000">)") +
                                           R"(<Part ldraw="a.dat" m3="1" m7="1" m11="1"/>)" +
                                           R"(<Part ldraw="b.dat" m3="1" m7="1" m11="1" )" + test.attributes +
                                           "/></Assembly>");
        ASSERT_TRUE(Import(file)) << ToStd(loader.GetErrorText());
        const Loader::Assembly* assembly = imported.assemblies.Lookup(String("j.dat"));
        ASSERT_TRUE(assembly);
        ASSERT_EQ(assembly->parts.GetSize(), 2u) << "the part stays whatever its joint";
        EXPECT_FALSE(assembly->parts[0].joint.present);
        const Loader::AssemblyJoint& joint = assembly->parts[1].joint;
        EXPECT_EQ(joint.present, test.present);
        // Checked for dropped joints too: a joint with a valid axis but a bad limit must not be
        // left marked as turning.
        EXPECT_EQ(joint.turns, test.turns);
        if (!test.present)
            continue;
        EXPECT_EQ(joint.on, 0u);
        EXPECT_EQ(joint.point, Vector3(0.5f, 1.0f, 2.0f));
        if (!test.turns)
            continue;
        // Compares by the length of the difference, since scaling the axis to unit length may
        // round.
        EXPECT_NEAR((joint.axis - test.axis).GetLength(), 0.0f, 1e-6f);
        EXPECT_NEAR(joint.minimum, test.minimum, 1e-5f);
        EXPECT_NEAR(joint.maximum, test.maximum, 1e-5f);
        // The export reads the same rows into its own tables, so the joint has to arrive there as
        // well.
        ASSERT_TRUE(Export(file));
        EXPECT_EQ(exported.assemblies.Lookup(String("j.dat"))->parts[1].joint.present, true);
    }
}
