#include "GeneratedLibrary.h"

#include "BrickLibrary/AssemblyFamilies.h"
#include "BrickLibrary/BrickLibraryWriter.h"
#include "BrickLibrary/DesignCameras.h"
#include "BrickLibrary/FlexibleFamilies.h"
#include "ConnectionFields/ConnectionFieldAxle.h"
#include "ConnectionFields/ConnectionFieldKind.h"
#include "Connectivity/ConnectivityWorldLookupTables.h"
#include "Storage/RegisterStorageFactories.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <iterator>
#include <vector>

using namespace VARO;
using namespace VARO::BrickLibraryTest;

namespace {

// What building instructions read from the database besides shapes: names, the angle part
// pictures are taken from, wires, and how axles and the holes they go into end and grip.
class BrickLibraryInstructionDataTest : public ::testing::Test
{
protected:
    GeneratedLibrary& library = GeneratedLibrary::Get();

    std::vector<const ConnectionFieldAxle*> AxleFields(u32 designID)
    {
        std::vector<const ConnectionFieldAxle*> fields;
        for (const RefPointer<ConnectionField>& field : library.GetPrimitive(designID).GetBone(0).connectionFields)
            if (field->GetKind() == ConnectionFieldKind::Axle)
                fields.push_back(static_cast<const ConnectionFieldAxle*>(field.Get()));
        return fields;
    }
};

TEST_F(BrickLibraryInstructionDataTest, EveryDesignHasANameAndAFiniteCamera)
{
    ASSERT_TRUE(library.loaded);
    BasicArray<u32> designIDs;
    library.database->GetDesignIDs(designIDs);
    ASSERT_GT(designIDs.GetSize(), 200u);
    for (const u32 designID : designIDs)
    {
        const BrickDatabase::Brick* record = library.database->GetBrick(designID);
        ASSERT_NE(record, nullptr) << designID;
        EXPECT_FALSE(record->GetDesignName().IsEmpty()) << designID;
        EXPECT_TRUE(std::isfinite(record->defaultCamera.x) && std::isfinite(record->defaultCamera.y)) << designID;
    }
}

// Flat tiles are seen from higher up than the default, figure parts from nearer the front
// (longitude 0 looks at +z), tall parts from nearer level; other parts keep the default.
TEST_F(BrickLibraryInstructionDataTest, PartsThatTheDefaultShowsBadlyHaveCamerasOfTheirOwn)
{
    ASSERT_TRUE(library.loaded);
    const DesignCamera standard;
    const auto cameraOf = [&](u32 designID) {
        const BrickDatabase::Brick* record = library.database->GetBrick(designID);
        EXPECT_NE(record, nullptr) << designID;
        return record ? DesignCamera{record->defaultCamera.x, record->defaultCamera.y} : DesignCamera();
    };
    for (const u32 tile : {3068u, 3069u, 3070u, 2431u})
        EXPECT_LT(cameraOf(tile).latitude, standard.latitude - 0.2f) << tile;
    for (const u32 figurePart : {3626u, 60115u, 30375u, 6266u, 6265u, 75107u})
        EXPECT_LT(std::fabs(cameraOf(figurePart).longitude), standard.longitude - 0.2f) << figurePart;
    u32 tallParts = 0;
    for (const BrickDesign& design : LibraryCatalog().GetDesigns())
    {
        const Vector3 size = design.outline.max - design.outline.min;
        if (design.mainGroup != 245 && size.y > 2.0f * std::max(size.x, size.z) &&
            library.database->GetBrick(design.designID) != nullptr)
        {
            ++tallParts;
            EXPECT_GT(cameraOf(design.designID).latitude, standard.latitude + 0.2f) << design.designID;
        }
    }
    EXPECT_GE(tallParts, 1u);
    for (const u32 plain : {3001u, 3020u, 3039u, 32316u})
    {
        EXPECT_EQ(cameraOf(plain).latitude, standard.latitude) << plain;
        EXPECT_EQ(cameraOf(plain).longitude, standard.longitude) << plain;
    }
}

// The wire lists its part designs; each part marks where the cable leaves it.
TEST_F(BrickLibraryInstructionDataTest, TheWireTablesListTheWireAndItsMarkers)
{
    ASSERT_TRUE(library.loaded);
    RefPointer<ConnectivityWorldLookupTables> tables = Make<ConnectivityWorldLookupTables>(library.database.Get());
    const BasicArray<u32>* wire = tables->FindWire(AssemblyFamilies::Wire);
    ASSERT_NE(wire, nullptr);
    EXPECT_EQ(std::vector<u32>(wire->begin(), wire->end()),
              (std::vector<u32>{FlexibleFamilies::WirePlug, FlexibleFamilies::WireCable}));
    Matrix3D marker;
    ASSERT_TRUE(tables->GetWireMarkerTransformation(FlexibleFamilies::WirePlug, marker));
    EXPECT_NEAR(marker.GetTranslation().x, 0.8f, 1e-6f);
    EXPECT_NEAR(marker.GetTranslation().y, 0.32f, 1e-6f);
    EXPECT_TRUE(tables->GetWireMarkerTransformation(FlexibleFamilies::WireCable, marker));
    // No other design is a wire.
    BasicArray<u32> designIDs;
    library.database->GetDesignIDs(designIDs);
    for (const u32 designID : designIDs)
    {
        if (designID == AssemblyFamilies::Wire)
            continue;
        EXPECT_EQ(tables->FindWire(designID), nullptr) << designID;
    }
}

// Axles and pins that end at a stop or a collar are capped there; open clips grab a bar from
// the side. Each row: a design's axle-kind fields in order.
TEST_F(BrickLibraryInstructionDataTest, AxleFieldsEndAndGripAsTheirShapesDo)
{
    ASSERT_TRUE(library.loaded);
    struct Flags
    {
        bool startCapped;
        bool endCapped;
        bool grabbing;
    };
    const struct
    {
        u32 designID;
        const char* shape;
        std::vector<Flags> fields;
    } cases[] = {
        {3705, "axle, open at both ends", {{false, false, false}}},
        {24316, "axle with a stop at its start", {{true, false, false}}},
        {87083, "axle with a stop at its start", {{true, false, false}}},
        {3673, "pin, the collar in its middle", {{false, false, false}}},
        {4274, "half pin ending at its collar", {{false, true, false}}},
        {32054, "pin ending in a stop bush", {{false, true, false}}},
        {3749, "axle pin: pin and axle meet at the collar", {{false, true, false}, {true, false, false}}},
        {3713, "bush: a through hole", {{false, false, false}}},
        {4085, "open clip", {{false, false, true}}},
        {61252, "open clip", {{false, false, true}}},
        {63868, "open clip", {{false, false, true}}},
        {48729, "open clip on a bar that stops at it", {{false, false, true}, {false, true, false}}},
        {4081, "closed ring", {{false, false, false}}},
    };
    for (const auto& entry : cases)
    {
        SCOPED_TRACE(testing::Message() << entry.designID << ": " << entry.shape);
        const std::vector<const ConnectionFieldAxle*> fields = AxleFields(entry.designID);
        ASSERT_EQ(fields.size(), entry.fields.size());
        for (size_t i = 0; i < fields.size(); ++i)
        {
            EXPECT_EQ(fields[i]->IsStartCapped(), entry.fields[i].startCapped) << "field " << i;
            EXPECT_EQ(fields[i]->IsEndCapped(), entry.fields[i].endCapped) << "field " << i;
            EXPECT_EQ(fields[i]->IsGrabbing(), entry.fields[i].grabbing) << "field " << i;
            EXPECT_FALSE(fields[i]->IsRequiringGrabbing()) << "field " << i;
        }
    }
}

// Instructions place each bone of the flexible rod as a part of its own: it has several.
TEST_F(BrickLibraryInstructionDataTest, TheFlexibleRodHasSeveralBones)
{
    EXPECT_GE(library.GetPrimitive(58124).GetBoneCount(), 2u);
}

std::vector<char> ReadBytes(const std::filesystem::path& file)
{
    std::ifstream stream(file, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}

// Gives every file below the folder a modification time this much later than now, as a
// build an hour later would.
void MoveFileTimes(const std::filesystem::path& folder, std::chrono::hours later)
{
    const auto time = std::filesystem::file_time_type::clock::now() + later;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        std::filesystem::last_write_time(entry.path(), time);
}

// The same catalog written and packed twice, an hour apart, gives the same archive, byte for
// byte.
TEST_F(BrickLibraryInstructionDataTest, WritingTheLibraryTwiceGivesTheSameArchive)
{
    // A preferences scope of a test earlier in the process takes the storage registrations
    // with it, and the writer opens its folders through them.
    RegisterStorageFactories();
    ASSERT_TRUE(WrittenLibrary::Get().written) << WrittenLibrary::Get().writeError;
    BrickCatalog catalog;
    for (const u32 designID : {3001u, 3068u, 60115u, 6266u, 58124u, FlexibleFamilies::WirePlug,
                               FlexibleFamilies::WireCable})
        catalog.Add(*LibraryCatalog().Find(designID));
    catalog.AddAssembly(*LibraryCatalog().FindAssembly(AssemblyFamilies::Wire));
    Testing::TemporaryFolder temporary("bricklib-twice");
    ASSERT_TRUE(temporary.IsCreated());
    std::vector<std::vector<char>> archives;
    for (const int hoursLater : {0, 1})
    {
        const char* name = hoursLater == 0 ? "first" : "second";
        const std::filesystem::path folder = std::filesystem::path(temporary.Native()) / name;
        const std::filesystem::path archive = folder.string() + ".zok";
        String error;
        ASSERT_TRUE(BrickLibraryWriter::WriteDatabase(catalog, String(folder.c_str()), error))
            << error.ToUTF8().GetData();
        MoveFileTimes(folder, std::chrono::hours(hoursLater));
        ASSERT_TRUE(BrickLibraryWriter::PackArchive(String(folder.c_str()), String(archive.c_str()), error))
            << error.ToUTF8().GetData();
        archives.push_back(ReadBytes(archive));
    }
    ASSERT_GT(archives[0].size(), 1000u);
    EXPECT_TRUE(archives[0] == archives[1]);
}

} // namespace
