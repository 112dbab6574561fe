// A model file read by the version 5 reader the way the program opens one: loaded from
// its path, with and without joints, with a small brick database for the corrections.

#include "Base/AString.h"
#include "Base/String.h"
#include "BrickDatabase/BrickDatabase.h"
#include "ModelIO/ModelLoaderError.h"
#include "ModelIO/ModelLoaderQBZML5.h"
#include "ModelIO/ModelLoaderStoredModelReader.h"
#include "Connectivity/StorageScene2.h"
#include "Support/FuzzMemoryFolder.h"
#include "Support/FuzzModelChecks.h"
#include "Support/FuzzTarget.h"

#include <cstring>

using namespace VARO;

namespace {

using Scene = StorageScene2;
using Checks = Fuzz::FuzzModelChecks;

// Reads each input with the version 5 reader, once with joints and once with them skipped, against
// a small database that is built on first use and kept. The resulting tree is checked whether or
// not the load succeeded. Those checks first gather the tree's parts and bones, then hold rigids,
// joints, groups and instruction events against them. Last, the same loader reads the file again
// into the same tree, and the result, flags and counts must not change.
void WriteDatabaseFileQBZML5Reader(Fuzz::FuzzMemoryFolder& folder, const char* name, const char* text)
{
    Fuzz::Check(folder.WriteFile(name, text, std::strlen(text)), "the database folder is written");
}

// One flexible design of three bones, so that single-bone parts of it are completed, and
// the turntable held whole, so that the halves of split bricks are joined.
BrickDatabase* GetDatabaseQBZML5Reader()
{
    // Allocated once and never deleted, so the folder is still there when the static database is
    // released at program exit.
    static Fuzz::FuzzMemoryFolder* folder = nullptr;
    static RefPointer<BrickDatabase> database;
    if (!database)
    {
        folder = new Fuzz::FuzzMemoryFolder();
        WriteDatabaseFileQBZML5Reader(*folder, "Primitives/5000.xml",
                                      "<VAROPrimitive versionMajor=\"1\" versionMinor=\"0\"><Flex><Bone boneId=\"0\"/>"
                                      "<Bone boneId=\"1\" ty=\"1\"/><Bone boneId=\"2\" ty=\"2\"/></Flex></VAROPrimitive>");
        // Both halves of the turntable share this text, a primitive with the single bone 0.
        const char* rigid = "<VAROPrimitive versionMajor=\"1\" versionMinor=\"0\"><Flex><Bone boneId=\"0\"/></Flex>"
                            "</VAROPrimitive>";
        WriteDatabaseFileQBZML5Reader(*folder, "Primitives/3679.xml", rigid);
        WriteDatabaseFileQBZML5Reader(*folder, "Primitives/3680.xml", rigid);
        // The bone of part 3679 lies at 0,0.32,0, the same offset that the PartMap gives relative
        // to 3680. Change the two together, or the map no longer describes the assembly.
        WriteDatabaseFileQBZML5Reader(
            *folder, "Assemblies/74340.qbzml",
            "<QBZML versionMajor=\"5\" versionMinor=\"0\"><Meta><PartMap part=\"3679\" relativeTo=\"3680\" "
            "atIndex=\"0\" offset=\"0,0,0\" relativeToOffset=\"0,0.32,0\"/></Meta><Bricks><Brick refID=\"0\" "
            "designID=\"74340\"><Part refID=\"0\" designID=\"3680\" materials=\"26\"><Bone refID=\"0\"/></Part>"
            "<Part refID=\"1\" designID=\"3679\" materials=\"194\"><Bone refID=\"1\" "
            "transformation=\"1,0,0,0,1,0,0,0,1,0,0.32,0\"/></Part></Brick></Bricks></QBZML>");
        // Comes after all the files are written, since Load takes them from this folder.
        database = new BrickDatabase(folder->Get());
        Fuzz::Check(database->Load(true, true, ModelLoaderStoredModelReader::MakeModelReaders()),
                    "the fuzz database loads");
        // A successful Load does not by itself show that the assembly was taken in, so it is
        // looked up by its number.
        Fuzz::Check(database->GetBrick(74340) != nullptr, "the fuzz database holds the turntable whole");
    }
    return database.Get();
}

// Depth counts from 1 for the groups directly in a system. A group at the limit still makes a call
// one level deeper, which passes because an empty list is accepted at any depth; a single group
// there would fail.
void CheckGroups(const BasicArray<RefPointer<Scene::Group>>& groups, const Checks::TreeRecords& records, u32 depth)
{
    Fuzz::Check(groups.IsEmpty() || depth <= ModelLoaderQBZML5::MaximumNestingDepth, "groups nest within the limit");
    for (const RefPointer<Scene::Group>& group : groups)
    {
        // A null entry is allowed. Any other part must be among those gathered from the tree's
        // bricks, so a part of another tree is caught.
        for (const RefPointer<Scene::Part>& part : group->parts)
            Fuzz::Check(!part || records.parts.count(part.Get()) == 1, "a group names parts of its own tree");
        CheckGroups(group->groups, records, depth + 1);
    }
}

void CheckTreeQBZML5Reader(const Scene& tree)
{
    Checks::TreeRecords records;
    Checks::CheckCameras(tree, records);
    for (const RefPointer<Scene::Brick>& brick : tree.bricks)
    {
        Fuzz::Check(brick->designID != 0, "a brick has a design");
        for (const RefPointer<Scene::Part>& part : brick->parts)
        {
            Fuzz::Check(part->brick == brick.Get(), "a part points back to its brick");
            Fuzz::Check(!part->materials.IsEmpty(), "a part has a material");
            Fuzz::Check(part->decorations.IsEmpty() || part->decorations[0] == 0, "surface 0 has no decoration");
            // All bricks are gone through before the groups are checked, because a group may name
            // a part of any brick, including the last.
            records.parts.insert(part.Get());
            for (const RefPointer<Scene::Bone>& bone : part->bones)
            {
                Fuzz::Check(bone->part == part.Get(), "a bone points back to its part");
                records.bones.insert(bone.Get());
            }
        }
    }
    // From here on the records are complete for parts and bones, which the following checks depend
    // on.
    Checks::CheckRigids(tree, records, true);
    Checks::CheckJoints(tree, records);
    for (const Scene::GroupSystem& system : tree.groupSystems)
        CheckGroups(system.groups, records, 1);
    for (const Scene::BI& instruction : tree.buildingInstructions)
        Checks::CheckEvents(instruction.events, records, 1, ModelLoaderQBZML5::MaximumNestingDepth, true);
}

} // namespace

KIVMAKER_FUZZ_TARGET(QBZML5ReaderFuzzer)
{
    BrickDatabase* database = GetDatabaseQBZML5Reader();
    Fuzz::FuzzMemoryFolder folder;
    if (!folder.WriteFile("IMAGE100.QBZML", data, size))
        return;

    for (u32 options : {0u, static_cast<u32>(ModelLoader::LoadSkipJoints)})
    {
        RefPointer<ModelLoaderQBZML5> loader = Make<ModelLoaderQBZML5>(database);
        RefPointer<Scene> tree = Make<Scene>();
        const bool result = loader->Load(folder.PathTo("IMAGE100.QBZML"), *tree, options);
        Checks::CheckRecords(*loader);
        // Holds one way only: a failed read needs an error, but a successful read may have
        // recorded some as well.
        Fuzz::Check(result || !loader->GetErrors().IsEmpty(), "a failed read says why");
        // Not tied to the result, so a read that fails must also leave a tree whose links and
        // limits hold.
        CheckTreeQBZML5Reader(*tree);
        if ((options & ModelLoader::LoadSkipJoints) != 0)
        {
            Checks::CheckJointsSkipped(*tree);
            Fuzz::Check((loader->GetErrorFlags() & ModelLoader::jointError) == 0, "skipped joints record nothing");
        }

        // A second read into the same tree and loader gives the same answer.
        const u32 flags = loader->GetErrorFlags();
        // The counts are copied now because the second load writes into this same tree.
        const u32 bricks = tree->bricks.GetSize();
        const u32 behaviors = tree->behaviors.GetSize();
        // Reusing tree and loader shows whether a load starts afresh: if it added to what is
        // there, 3 bricks would become 6 and the comparison below would fail.
        Fuzz::Check(loader->Load(folder.PathTo("IMAGE100.QBZML"), *tree, options) == result, "reading again agrees");
        Fuzz::Check(loader->GetErrorFlags() == flags && tree->bricks.GetSize() == bricks &&
                        tree->behaviors.GetSize() == behaviors,
                    "reading again gives the same tree and records");
    }
}
