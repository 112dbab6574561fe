// The bricks of a model file as the building view's loading thread matches them to the
// palette: each stored brick is turned into a palette brick, checked against the brick
// database, and described for the load's trace.

#include "BrickDatabase/BrickDatabase.h"
#include "BrickDatabase/Primitive.h"
#include "ModelIO/ModelLoaderQBZML5.h"
#include "ModelIO/ModelLoaderStoredModelReader.h"
#include "Connectivity/StorageScene2.h"
#include "KIVLib/Application/KIVUtilities.h"
#include "Support/FuzzMemoryFolder.h"
#include "Support/FuzzTarget.h"

#include <cstring>
#include <map>

using namespace VARO;

namespace {

void WriteTextStoredBrickPalette(Fuzz::FuzzMemoryFolder& folder, const char* relative, const char* text)
{
    // strlen leaves out the terminating null, so the file holds just the XML text.
    Fuzz::Check(folder.WriteFile(relative, text, std::strlen(text)), "the database folder is written");
}

// A brick of two decorated surfaces (3001), a flexible design of three bones (5000), a
// plain one (3) and the assembly 9100 of the parts 5000 and 3.
BrickDatabase* GetDatabaseStoredBrickPalette()
{
    // Both statics are filled by the first input and serve the later ones, so the library is
    // written and loaded once per process. The folder is held by a plain pointer and not deleted
    // here, because its destructor would remove the files the database was loaded from.
    static Fuzz::FuzzMemoryFolder* folder = nullptr;
    static RefPointer<BrickDatabase> database;
    if (!database)
    {
        folder = new Fuzz::FuzzMemoryFolder();
        WriteTextStoredBrickPalette(
            *folder, "Primitives/3001.xml",
            "<VAROPrimitive versionMajor=\"1\" versionMinor=\"0\"><Annotations><Annotation "
            "designname=\"Brick\"/></Annotations><Decoration faces=\"2\"/></VAROPrimitive>");
        WriteTextStoredBrickPalette(
            *folder, "Primitives/5000.xml",
            "<VAROPrimitive versionMajor=\"1\" versionMinor=\"0\"><Flex><Bone boneId=\"0\"/>"
            "<Bone boneId=\"1\" ty=\"1\"/><Bone boneId=\"2\" ty=\"2\"/></Flex></VAROPrimitive>");
        WriteTextStoredBrickPalette(*folder, "Primitives/3.xml",
                                    "<VAROPrimitive versionMajor=\"1\" versionMinor=\"0\"/>");
        // Part 5000 carries three Bone elements, one for each bone of its Flex, and part 3 a
        // single one.
        WriteTextStoredBrickPalette(
            *folder, "Assemblies/9100.qbzml",
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<QBZML versionMajor=\"5\" versionMinor=\"0\">"
            "<Bricks><Brick refID=\"1\" designID=\"9100\">"
            "<Part refID=\"10\" designID=\"5000\" materials=\"1\"><Bone refID=\"100\"/><Bone refID=\"101\"/>"
            "<Bone refID=\"102\"/></Part>"
            "<Part refID=\"11\" designID=\"3\" materials=\"1\"><Bone refID=\"110\"/></Part>"
            "</Brick></Bricks></QBZML>\n");
        // All four files have to be in the folder by now, as the Load below takes its records from
        // them.
        database = new BrickDatabase(folder->Get());
        Fuzz::Check(database->Load(true, true, ModelLoaderStoredModelReader::MakeModelReaders()),
                    "the fuzz database loads");
    }
    return database.Get();
}

// An accepted palette brick has the database brick's parts, each shaped as its design asks.
void CheckAccepted(const BrickPalette::Brick& brick, BrickDatabase& database)
{
    const BrickDatabase::Brick* record = database.GetBrick(static_cast<u32>(brick.GetDesignID()));
    Fuzz::Check(record != nullptr, "an accepted brick has a database record");
    Fuzz::Check(brick.GetNumberOfParts() == record->parts.GetSize(),
                "an accepted brick has the record's parts");
    // Counts up for the record's parts and down for the brick's, so order does not matter. For
    // 9100 the record gives 5000:1 and 3:1, which parts 3 and 5000 bring back to zero. Two parts
    // of 5000 would pass the size check above but end as 5000:-1 and 3:1.
    std::map<u32, int> balance;
    for (const BrickDatabase::Part& entry : record->parts)
        ++balance[entry.designID];
    for (u32 i = 0; i < brick.GetNumberOfParts(); ++i)
    {
        const BrickPalette::Part& part = *brick.GetPart(i);
        // A design the record lacks gets a new entry at 0 that drops to -1, so the last loop
        // catches it too.
        --balance[part.designID];
        const Primitive* primitive = database.GetPrimitive(part.designID);
        Fuzz::Check(primitive != nullptr, "an accepted part has a primitive");
        // A design without decorated surfaces still needs one material but may carry no
        // decoration. So 3001, with two surfaces, needs two materials and at most two decorations,
        // while design 3 needs exactly one material and none.
        const u32 surfaces = primitive->GetDecorationFaceCount();
        Fuzz::Check(part.boneTransformations.GetSize() == primitive->GetBoneCount(), "a matrix per bone");
        Fuzz::Check(part.materials.GetSize() == (surfaces == 0 ? 1 : surfaces), "a material per surface");
        Fuzz::Check(part.decorations.GetSize() <= surfaces, "no more decorations than surfaces");
    }
    for (const auto& entry : balance)
        Fuzz::Check(entry.second == 0, "each part design as often as in the record");
}

} // namespace

KIVMAKER_FUZZ_TARGET(StoredBrickPaletteFuzzer)
{
    BrickDatabase* database = GetDatabaseStoredBrickPalette();
    Fuzz::FuzzMemoryFolder folder;
    if (!folder.WriteFile("IMAGE100.QBZML", data, size))
        return;
    RefPointer<ModelLoaderQBZML5> loader = Make<ModelLoaderQBZML5>(database);
    RefPointer<StorageScene2> tree = Make<StorageScene2>();
    // The result is not looked at: whatever bricks the tree holds after a failed load go through
    // the loop below as well.
    loader->Load(folder.PathTo("IMAGE100.QBZML"), *tree, 0);

    KIVUtilities utilities;
    for (const RefPointer<StorageScene2::Brick>& stored : tree->bricks)
    {
        // Null means the brick was refused, which is a valid outcome for a fuzzed file; just the
        // accepted ones are compared with the database.
        const RefPointer<BrickPalette::Brick> brick = utilities.CreatePaletteBrick(*stored, database);
        if (brick)
        {
            Fuzz::Check(brick->GetDesignID() == static_cast<s32>(stored->designID),
                        "the stored brick's design");
            CheckAccepted(*brick, *database);
        }
        // Asked for refused bricks too, so the description has to cope with designs the database
        // does not have.
        const String text = utilities.GetModelBrickDescription(database, *stored);
        Fuzz::Check(text.Find(String("Part: ")) != String::npos ||
                        text.Find(String("Assembly: ")) != String::npos,
                    "the description names the brick");
    }
}
