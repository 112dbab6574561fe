// A model file read by the version 3 reader the way the program opens one, with a brick
// database that defines the assemblies the reader rebuilds and without a database; a
// model that was read is saved as version 4 and must read back.

#include "Base/AString.h"
#include "Base/String.h"
#include "BrickDatabase/BrickDatabase.h"
#include "ModelIO/ModelLoaderError.h"
#include "ModelIO/ModelLoaderQBZML3.h"
#include "ModelIO/ModelLoaderStoredModelReader.h"
#include "Connectivity/StorageScene2.h"
#include "Support/FuzzMemoryFolder.h"
#include "Support/FuzzModelChecks.h"
#include "Support/FuzzTarget.h"

#include <string>

using namespace VARO;

namespace {

using Scene = StorageScene2;
using Checks = Fuzz::FuzzModelChecks;

// Runs each input through the version 3 reader four times: with and without a brick database, and
// for each of these with and without joints skipped. The database is built on first use from the
// Assemblies table, whose rows become primitive and assembly files in a memory folder. Every read
// gets a new loader and tree. A failed read goes to CheckFailedRead; a successful one has its
// records and tree checked before the tree is saved as version 4.
struct AssemblyEntry
{
    u32 assemblyID;
    u32 designs[4];
};

// Parts of the assemblies, one step apart along y; 0 ends a list.
constexpr AssemblyEntry Assemblies[] = {
    {73200, {3815, 3816, 3817, 0}}, {76382, {3814, 3818, 3819, 3820}}, {73081, {3828, 3829, 0, 0}},
    {73587, {4592, 4593, 0, 0}},    {74340, {3679, 3680, 0, 0}},
};

bool WriteText(Fuzz::FuzzMemoryFolder& folder, const std::string& name, const std::string& text)
{
    return folder.WriteFile(name.c_str(), text.data(), text.size());
}

BrickDatabase* GetDatabaseQBZML3Reader()
{
    // Static like the database, so that the files it was loaded from stay in place between inputs.
    static Fuzz::FuzzMemoryFolder folder;
    static RefPointer<BrickDatabase> database;
    if (database)
        return database.Get();
    for (const AssemblyEntry& assembly : Assemblies)
    {
        std::string parts;
        // Both conditions are needed: 73200 stops at the 0 in its fourth slot, while 76382 fills
        // all four slots and has no 0 to stop at.
        for (u32 i = 0; i < 4 && assembly.designs[i] != 0; ++i)
        {
            const std::string design = std::to_string(assembly.designs[i]);
            WriteText(
                folder, "Primitives/" + design + ".xml",
                R"(<VAROPrimitive versionMajor="1" versionMinor="0"><Flex><Bone boneId="0"/></Flex></VAROPrimitive>)");
            // The position in the list serves as part number, bone number and y offset. The third
            // part of 73200, design 3817, gets refID 2 for both and ends its transformation in
            // 0,2,0.
            parts += "<Part refID=\"" + std::to_string(i) + "\" designID=\"" + design +
                     "\" materials=\"1\"><Bone refID=\"" + std::to_string(i) +
                     "\" transformation=\"1,0,0,0,1,0,0,0,1,0," + std::to_string(i) + ",0\"/></Part>";
        }
        WriteText(folder, "Assemblies/" + std::to_string(assembly.assemblyID) + ".qbzml",
                  "<QBZML versionMajor=\"5\" versionMinor=\"0\"><Bricks><Brick refID=\"0\" designID=\"" +
                      std::to_string(assembly.assemblyID) + "\">" + parts + "</Brick></Bricks></QBZML>");
    }
    database = new BrickDatabase(folder.Get());
    database->Load(true, true, ModelLoaderStoredModelReader::MakeModelReaders());
    // Looks for the last assembly written. Without this check an empty database would go unnoticed
    // and the reads with a database would test little more than those without.
    Fuzz::Check(database->GetBrick(74340) != nullptr, "the fixed database holds its assemblies");
    return database.Get();
}

// Checks the links and limits of bricks and parts and gathers the bones on the way. CheckRigids
// comes after the loop because it is given the gathered bones of the whole tree.
void CheckTreeQBZML3Reader(const Scene& tree)
{
    Checks::TreeRecords records;
    for (const RefPointer<Scene::Brick>& brick : tree.bricks)
    {
        Fuzz::Check(!brick->parts.IsEmpty(), "a brick has parts");
        for (const RefPointer<Scene::Part>& part : brick->parts)
        {
            Fuzz::Check(part->brick == brick.Get(), "a part points back to its brick");
            Fuzz::Check(part->materials.GetSize() <= ModelLoaderStorageScene::MaximumSurfaceCount &&
                            part->decorations.GetSize() <= ModelLoaderStorageScene::MaximumSurfaceCount,
                        "surface lists stay within the limit");
            // The size is tested before the first bone is looked at; the insert below relies on
            // this check.
            Fuzz::Check(part->bones.GetSize() == 1 && part->bones[0], "version 3 parts have one bone");
            records.bones.insert(part->bones[0].Get());
        }
    }
    Checks::CheckRigids(tree, records, false);
    Fuzz::Check(tree.cameras.IsEmpty() && tree.buildingInstructions.IsEmpty(),
                "version 3 has no cameras or instructions");
}

} // namespace

KIVMAKER_FUZZ_TARGET(QBZML3ReaderFuzzer)
{
    Fuzz::FuzzMemoryFolder folder;
    if (!folder.WriteFile("IMAGE100.QBZML", data, size))
        return;
    BrickDatabase* databases[] = {GetDatabaseQBZML3Reader(), nullptr};
    for (BrickDatabase* database : databases)
    {
        for (u32 options : {0u, static_cast<u32>(ModelLoader::LoadSkipJoints)})
        {
            RefPointer<ModelLoaderQBZML3> loader = Make<ModelLoaderQBZML3>(database);
            RefPointer<Scene> tree = Make<Scene>();
            // A known name set before the load: a tree that a failed read leaves alone still
            // carries it when it reaches CheckFailedRead.
            tree->name = String("untouched");
            const bool result = loader->Load(folder.PathTo("IMAGE100.QBZML"), *tree, options);
            Checks::CheckRecords(*loader);
            if (!result)
            {
                Checks::CheckFailedRead(*loader, *tree);
                continue;
            }
            // Masks out brickError, so any other flag left standing fails the check.
            Fuzz::Check((loader->GetErrorFlags() & ~ModelLoader::brickError) == 0,
                        "a successful read records nothing but bricks placed beyond any model");
            Fuzz::Check(tree->loadCounts.leftOut == Checks::CountBrickRecords(*loader),
                        "every misplaced brick is counted");
            Fuzz::Check(loader->IsRootMatched(), "a successful read met its root");
            CheckTreeQBZML3Reader(*tree);
            if ((options & ModelLoader::LoadSkipJoints) != 0)
                Checks::CheckJointsSkipped(*tree);
            // Done after the tree checks, so a badly linked tree is reported there and not as a
            // failed round trip.
            Checks::CheckSavedAsVersion4(folder, *tree);
        }
    }
}
