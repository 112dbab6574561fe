/*
 * Tests lookup tables that ProcessBrick fills one design at a time and that are then asked for
 * wire part lists and marker frames. The suite writes a small database of primitives to a
 * temporary folder, loads it once and passes it to each tables object, while the designs are built
 * in memory. A wire list comes from a design's key values, a marker frame from the annotation of
 * one of its parts. Queries therefore follow the processing of a design that contains the part.
 */
#include "Base/AString.h"
#include "Base/Platform.h"
#include "Base/TraceHook.h"
#include "BrickDatabase/BrickDatabase.h"
#include "Connectivity/ConnectivityWorldLookupTables.h"
#include "Storage/Directory.h"
#include "Storage/RootDirectory.h"
#include "SceneTestSupport.h"
#include "Support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

namespace VARO::Testing {

namespace {

constexpr float Degrees = std::numbers::pi_v<float> / 180.0f;

// Part designs whose annotations the tables read, written as a database of their own.
class ConnectivityWorldLookupTablesTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        folder = new TemporaryFolder("wires");
        std::filesystem::create_directories(folder->Child("db/Primitives"));
        std::ofstream(folder->Child("db/info.xml")) << R"(<?xml version="1.0"?><Info><Bricks version="4.1"/></Info>)";
        // The five parts cover a well-formed marker, one with five numbers, one whose key has a
        // capital W, one with semicolons and a trailing separator, and one without a marker. They
        // must be on disk before Load below.
        WritePrimitive(9101, R"(wireMarker="0,90,0,0,0,0.4")");
        WritePrimitive(9102, R"(wireMarker="1,2,3,4,5")");
        WritePrimitive(9103, R"(WireMarker="0,90,0,0,0,0.4")");
        WritePrimitive(9104, R"(wireMarker="30;45;60;1.5;-2;0.25;")");
        WritePrimitive(9105, R"(designname="plain")");
        // Registers the storage factories, once for the whole run.
        GetFixtureDatabase();
        RefPointer<Directory> directory = RootDirectory::Get()->OpenDirectory(
            Platform::NativePathToPath(String(folder->Child("db").c_str())), false);
        ASSERT_TRUE(directory);
        database = new BrickDatabase(directory.Get());
        // The static pointer is a plain one, so the reference is taken by hand; Release in
        // TearDownTestSuite is its counterpart.
        database->AddRef();
        ASSERT_TRUE(database->Load(true, false));
    }

    static void TearDownTestSuite()
    {
        // Released before the folder is deleted, because the database was opened on a directory
        // inside it.
        database->Release();
        database = nullptr;
        delete folder;
        folder = nullptr;
    }

    static void WritePrimitive(u32 designID, const std::string& annotation)
    {
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete when the function returns.
        std::ofstream(folder->Child("db/Primitives/" + std::to_string(designID) + ".xml"))
            << R"(<?xml version="1.0" encoding="UTF-8"?><VAROPrimitive versionMajor="1" versionMinor="0">)"
            << "<Annotations><Annotation " << annotation << "/></Annotations>"
            << R"(<Bounding><AABB minX="0" minY="0" minZ="0" maxX="0.8" maxY="0.32" maxZ="0.8"/></Bounding>)"
            << "</VAROPrimitive>";
    }

    // A design of the given parts whose key table holds the one entry.
    static BrickDatabase::Brick Design(u32 designID, const std::vector<u32>& parts, const char* key,
                                       const char* value)
    {
        BrickDatabase::Brick record;
        record.designID = designID;
        for (u32 part : parts)
        {
            BrickDatabase::Part entry;
            entry.designID = part;
            record.parts.Append(entry);
        }
        if (key)
            record.keyValues[String(key)] = String(value);
        return record;
    }

    static std::vector<u32> Wire(const ConnectivityWorldLookupTables& tables, u32 designID)
    {
        const BasicArray<u32>* wire = tables.FindWire(designID);
        // The marker value 0xDEAD stands for a null result, which keeps "no wire" apart from a
        // wire with an empty list, as design 3 gives.
        return wire ? std::vector<u32>(wire->begin(), wire->end()) : std::vector<u32>{0xDEAD};
    }

    static inline TemporaryFolder* folder = nullptr;
    static inline BrickDatabase* database = nullptr;
};

TEST_F(ConnectivityWorldLookupTablesTest, WireListsStopAtTheFirstNumberThatIsNoDesign)
{
    RefPointer<ConnectivityWorldLookupTables> tables = Make<ConnectivityWorldLookupTables>(database);
    // In design 1 both ';' and ',' separate numbers, the 0 ends the list and 3003 is not reached.
    // In design 2, 5000000000 is above the 32-bit limit of 4294967295. The key is found as "wire",
    // "WIRE" and "Wire" alike. None of the listed numbers has a primitive in this database, yet
    // they are kept.
    const BrickDatabase::Brick designs[] = {
        Design(1, {9105, 9105}, "wire", "3001;3002,0,3003"),
        Design(2, {9105, 9105}, "WIRE", " 3001 x 5000000000 3002"),
        Design(3, {9105, 9105}, "wire", "0,3001"),
        Design(4, {9105, 9105}, "Wire", "3001,-3002,3003"),
        Design(5, {9105}, "wire", "3001,3002"),
        Design(6, {9105, 9105}, "designname", "3001,3002"),
    };
    for (const BrickDatabase::Brick& design : designs)
        tables->ProcessBrick(&design);
    EXPECT_EQ(Wire(*tables, 1), (std::vector<u32>{3001, 3002}));
    EXPECT_EQ(Wire(*tables, 2), (std::vector<u32>{3001})) << "a number past 32 bits ends the list";
    EXPECT_EQ(Wire(*tables, 3), (std::vector<u32>{})) << "a list that starts with 0 is an empty wire";
    EXPECT_EQ(Wire(*tables, 4), (std::vector<u32>{3001})) << "a negative number ends the list";
    EXPECT_EQ(tables->FindWire(5), nullptr) << "a design of one part is no wire";
    EXPECT_EQ(tables->FindWire(6), nullptr);
}

TEST_F(ConnectivityWorldLookupTablesTest, MarkersGiveTheirFrameAndBadOnesAreTraced)
{
    RefPointer<ConnectivityWorldLookupTables> tables = Make<ConnectivityWorldLookupTables>(database);
    // The trace flags are global. They are saved here and put back before the first assertion, so
    // a failing test can't leave them changed for the next one.
    const u32 savedFlags = GetTraceFlags();
    SetTraceFlags(kTraceKeepLines);
    // The log may already hold text from earlier tests; remembering its length limits the search
    // to what ProcessBrick adds.
    const u32 traceStart = GetTraceLog().GetLength();
    // The wire value names just 9101 and 9102, yet the marker of 9104 is found below: markers are
    // read from the design's parts, not from its wire list. Part 9999 has no primitive file and
    // doesn't stop the others.
    const BrickDatabase::Brick wire = Design(10, {9101, 9102, 9103, 9104, 9105, 9999}, "wire", "9101,9102");
    tables->ProcessBrick(&wire);
    const std::string trace = GetTraceLog().SubString(traceStart).ToUTF8().GetData();
    SetTraceFlags(savedFlags);

    Matrix3D quarter;
    ASSERT_TRUE(tables->GetWireMarkerTransformation(9101, quarter));
    Matrix3D expected;
    // Part 9101 has "0,90,0,0,0,0.4": the second number is the turn about y in degrees, the sixth
    // the offset along z.
    expected.SetRotationY(90.0f * Degrees);
    expected.SetTranslation(Vector3(0.0f, 0.0f, 0.4f));
    EXPECT_TRUE(quarter.IsEqual(expected, 1e-5f));

    // Yaw about x, pitch about y, roll about z, composed Ry·Rx·Rz.
    Matrix3D composed;
    ASSERT_TRUE(tables->GetWireMarkerTransformation(9104, composed));
    Matrix3D yaw, pitch, roll;
    yaw.SetRotationX(30.0f * Degrees);
    pitch.SetRotationY(45.0f * Degrees);
    roll.SetRotationZ(60.0f * Degrees);
    expected = pitch * yaw * roll;
    // Set after the product, so the rotation does not turn the offset: the last three numbers of
    // the marker arrive as written.
    expected.SetTranslation(Vector3(1.5f, -2.0f, 0.25f));
    EXPECT_TRUE(composed.IsEqual(expected, 1e-5f));

    Matrix3D untouched;
    untouched.SetTranslationMatrix(Vector3(7.0f, 7.0f, 7.0f));
    // Starts from a recognisable placement, and the zero tolerance below shows that three failed
    // lookups leave the output exactly as it was.
    Matrix3D out = untouched;
    EXPECT_FALSE(tables->GetWireMarkerTransformation(9102, out)) << "five numbers make no frame";
    EXPECT_FALSE(tables->GetWireMarkerTransformation(9103, out)) << "the marker key is matched exactly";
    EXPECT_FALSE(tables->GetWireMarkerTransformation(9105, out));
    EXPECT_TRUE(out.IsEqual(untouched, 0.0f));
    // The trace names the first value that could not be read: 1, 2 and 3 are the angles, 4 and 5
    // the x and y offsets, and nothing is left for z.
    EXPECT_NE(trace.find("Error decoding translation.z part wire marker for part: 9102, data is '1,2,3,4,5'"),
              std::string::npos)
        << trace;
}

TEST_F(ConnectivityWorldLookupTablesTest, EachObjectKeepsTablesOfItsOwn)
{
    const BrickDatabase::Brick wire = Design(20, {9101, 9105}, "wire", "9101,9105");
    RefPointer<ConnectivityWorldLookupTables> first = Make<ConnectivityWorldLookupTables>(database);
    first->ProcessBrick(&wire);
    {
        RefPointer<ConnectivityWorldLookupTables> second = Make<ConnectivityWorldLookupTables>(database);
        second->ProcessBrick(&wire);
        EXPECT_EQ(Wire(*second, 20), (std::vector<u32>{9101, 9105}));
    }
    EXPECT_EQ(Wire(*first, 20), (std::vector<u32>{9101, 9105})) << "neither doubled nor emptied by the second";
    Matrix3D marker;
    // The marker frames have to survive the second object's end as well, not just the wire list.
    EXPECT_TRUE(first->GetWireMarkerTransformation(9101, marker));
}

} // namespace

} // namespace VARO::Testing
