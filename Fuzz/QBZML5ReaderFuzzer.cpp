// A model file read by the version 5 reader the way the program opens one: loaded from
// its path, with and without joints, with a small brick database for the corrections.

#include "Base/AString.h"
#include "Base/String.h"
#include "BrickDatabase/BrickDatabase.h"
#include "Connectivity/ModelIO/ModelLoaderError.h"
#include "Connectivity/ModelIO/ModelLoaderQBZML5.h"
#include "Connectivity/StorageScene2.h"
#include "Support/FuzzMemoryFolder.h"
#include "Support/FuzzTarget.h"

#include <cstring>
#include <set>

using namespace VARO;

namespace {

using Scene = StorageScene2;

// One flexible design of three bones, so that single-bone parts of it are completed.
BrickDatabase* GetDatabase()
{
    static Fuzz::FuzzMemoryFolder* folder = nullptr;
    static RefPointer<BrickDatabase> database;
    if (!database)
    {
        folder = new Fuzz::FuzzMemoryFolder();
        const char* primitive = "<VAROPrimitive versionMajor=\"1\" versionMinor=\"0\"><Flex><Bone boneId=\"0\"/>"
                                "<Bone boneId=\"1\" ty=\"1\"/><Bone boneId=\"2\" ty=\"2\"/></Flex></VAROPrimitive>";
        Fuzz::Check(folder->WriteFile("Primitives/5000.xml", primitive, std::strlen(primitive)),
                    "the database folder is written");
        database = new BrickDatabase(folder->Get());
        Fuzz::Check(database->Load(true, false), "the fuzz database loads");
    }
    return database.Get();
}

struct TreeRecords
{
    std::set<const Object*> parts;
    std::set<const Object*> bones;
    std::set<const Object*> rigids;
    std::set<const Object*> cameras;
};

void CheckGroups(const BasicArray<RefPointer<Scene::Group>>& groups, const TreeRecords& records, u32 depth)
{
    Fuzz::Check(groups.IsEmpty() || depth <= ModelLoaderQBZML5::MaximumNestingDepth, "groups nest within the limit");
    for (const RefPointer<Scene::Group>& group : groups)
    {
        for (const RefPointer<Scene::Part>& part : group->parts)
            Fuzz::Check(!part || records.parts.count(part.Get()) == 1, "a group names parts of its own tree");
        CheckGroups(group->groups, records, depth + 1);
    }
}

void CheckEvents(const BasicArray<RefPointer<Scene::BIEvent>>& events, const TreeRecords& records, u32 depth)
{
    for (const RefPointer<Scene::BIEvent>& event : events)
    {
        Fuzz::Check(static_cast<bool>(event), "events are never null");
        if (event->kind == Scene::BIEvent::StepKind)
        {
            Fuzz::Check(depth <= ModelLoaderQBZML5::MaximumNestingDepth, "steps nest within the limit");
            CheckEvents(static_cast<const Scene::BIStep&>(*event).events, records, depth + 1);
        }
        else if (event->kind == Scene::BIEvent::PartKind)
        {
            const Scene::BIPart& shown = static_cast<const Scene::BIPart&>(*event);
            Fuzz::Check(records.parts.count(shown.part.Get()) == 1, "a part event names a part of its tree");
        }
        else
        {
            Fuzz::Check(event->kind == Scene::BIEvent::CameraKind, "an event is of a known kind");
            const Scene::BICamera& shown = static_cast<const Scene::BICamera&>(*event);
            Fuzz::Check(!shown.camera || records.cameras.count(shown.camera.Get()) == 1,
                        "a camera event names a camera of its tree");
        }
    }
}

void CheckTree(const Scene& tree)
{
    TreeRecords records;
    for (const RefPointer<Scene::Camera>& camera : tree.cameras)
        records.cameras.insert(camera.Get());
    Fuzz::Check(!tree.camera || records.cameras.count(tree.camera.Get()) == 1, "the view camera is one of the tree's");
    for (const RefPointer<Scene::Brick>& brick : tree.bricks)
    {
        Fuzz::Check(brick->designID != 0, "a brick has a design");
        for (const RefPointer<Scene::Part>& part : brick->parts)
        {
            Fuzz::Check(part->brick == brick.Get(), "a part points back to its brick");
            Fuzz::Check(!part->materials.IsEmpty(), "a part has a material");
            Fuzz::Check(part->decorations.IsEmpty() || part->decorations[0] == 0, "surface 0 has no decoration");
            records.parts.insert(part.Get());
            for (const RefPointer<Scene::Bone>& bone : part->bones)
            {
                Fuzz::Check(bone->part == part.Get(), "a bone points back to its part");
                records.bones.insert(bone.Get());
            }
        }
    }
    for (const Scene::RigidSystem& system : tree.rigidSystems)
    {
        for (const RefPointer<Scene::Rigid>& rigid : system.rigids)
        {
            records.rigids.insert(rigid.Get());
            for (const RefPointer<Scene::Bone>& bone : rigid->bones)
                Fuzz::Check(!bone || records.bones.count(bone.Get()) == 1, "a rigid names bones of its tree");
        }
    }
    for (const Scene::RigidSystem& system : tree.rigidSystems)
    {
        for (const Scene::Joint& joint : system.joints)
        {
            Fuzz::Check(joint.type == Scene::Joint::Hinge || joint.type == Scene::Joint::Ball, "a joint has a kind");
            for (const RefPointer<Scene::Rigid>& rigid : {joint.rigid1, joint.rigid2})
                Fuzz::Check(!rigid || records.rigids.count(rigid.Get()) == 1, "a joint names rigids of its tree");
        }
    }
    for (const Scene::GroupSystem& system : tree.groupSystems)
        CheckGroups(system.groups, records, 1);
    for (const Scene::BI& instruction : tree.buildingInstructions)
        CheckEvents(instruction.events, records, 1);
}

void CheckRecords(const ModelLoader& loader, bool result)
{
    u32 flags = 0;
    for (const RefPointer<ModelLoader::Error>& record : loader.GetErrors())
    {
        String text;
        record->AppendDescription(text);
        Fuzz::Check(!text.IsEmpty(), "every record has a text");
        flags |= record->kind;
    }
    Fuzz::Check(flags == loader.GetErrorFlags(), "the flag word sums up the records");
    Fuzz::Check(result || !loader.GetErrors().IsEmpty(), "a failed read says why");
}

} // namespace

KIVMAKER_FUZZ_TARGET(QBZML5ReaderFuzzer)
{
    BrickDatabase* database = GetDatabase();
    Fuzz::FuzzMemoryFolder folder;
    if (!folder.WriteFile("IMAGE100.QBZML", data, size))
        return;

    for (u32 options : {0u, static_cast<u32>(ModelLoader::LoadSkipJoints)})
    {
        RefPointer<ModelLoaderQBZML5> loader(new ModelLoaderQBZML5(database));
        RefPointer<Scene> tree(new Scene());
        const bool result = loader->Load(folder.PathTo("IMAGE100.QBZML"), *tree, options);
        CheckRecords(*loader, result);
        CheckTree(*tree);
        if ((options & ModelLoader::LoadSkipJoints) != 0)
        {
            for (const Scene::RigidSystem& system : tree->rigidSystems)
                Fuzz::Check(system.joints.IsEmpty(), "skipped joints are not read");
            Fuzz::Check((loader->GetErrorFlags() & ModelLoader::jointError) == 0, "skipped joints record nothing");
        }

        // A second read into the same tree and loader gives the same answer.
        const u32 flags = loader->GetErrorFlags();
        const u32 bricks = tree->bricks.GetSize();
        const u32 behaviors = tree->behaviors.GetSize();
        Fuzz::Check(loader->Load(folder.PathTo("IMAGE100.QBZML"), *tree, options) == result, "reading again agrees");
        Fuzz::Check(loader->GetErrorFlags() == flags && tree->bricks.GetSize() == bricks &&
                        tree->behaviors.GetSize() == behaviors,
                    "reading again gives the same tree and records");
    }
}
