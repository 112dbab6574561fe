// A model file read by the version 4 reader the way the program opens one: loaded from
// its path and converted into the stored model tree, with each of the load options.

#include "Base/AString.h"
#include "Base/String.h"
#include "Connectivity/ModelIO/ModelLoaderError.h"
#include "Connectivity/ModelIO/ModelLoaderQBZML4.h"
#include "Connectivity/StorageScene2.h"
#include "Support/FuzzMemoryFolder.h"
#include "Support/FuzzTarget.h"

#include <set>

using namespace VARO;

namespace {

using Scene = StorageScene2;

struct TreeRecords
{
    std::set<const Object*> parts;
    std::set<const Object*> bones;
    std::set<const Object*> rigids;
    std::set<const Object*> cameras;
};

void CheckEvents(const BasicArray<RefPointer<Scene::BIEvent>>& events, const TreeRecords& records, u32 depth)
{
    for (const RefPointer<Scene::BIEvent>& event : events)
    {
        Fuzz::Check(static_cast<bool>(event), "events are never null");
        if (event->kind == Scene::BIEvent::StepKind)
        {
            Fuzz::Check(depth <= ModelLoaderStorageScene::MaximumNestingDepth, "steps nest within the limit");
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
            Fuzz::Check(records.cameras.count(shown.camera.Get()) == 1, "a camera event names a camera of its tree");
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
        Fuzz::Check(!brick->parts.IsEmpty(), "a brick has parts");
        for (const RefPointer<Scene::Part>& part : brick->parts)
        {
            Fuzz::Check(part->brick == brick.Get(), "a part points back to its brick");
            Fuzz::Check(!part->materials.IsEmpty(), "a part has a material");
            Fuzz::Check(part->materials.GetSize() <= ModelLoaderStorageScene::MaximumSurfaceCount &&
                            part->decorations.GetSize() <= ModelLoaderStorageScene::MaximumSurfaceCount,
                        "surface lists stay within the limit");
            Fuzz::Check(!part->bones.IsEmpty() &&
                            part->bones.GetSize() <= ModelLoaderStorageScene::MaximumControlPointCount,
                        "a part has bones within the limit");
            records.parts.insert(part.Get());
            for (const RefPointer<Scene::Bone>& bone : part->bones)
            {
                Fuzz::Check(static_cast<bool>(bone), "a complete flexible element leaves no bone empty");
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
                Fuzz::Check(records.bones.count(bone.Get()) == 1, "a rigid holds bones of its tree");
        }
        for (const Scene::Joint& joint : system.joints)
        {
            Fuzz::Check(joint.type == Scene::Joint::Hinge || joint.type == Scene::Joint::Ball, "a joint has a kind");
            for (const RefPointer<Scene::Rigid>& rigid : {joint.rigid1, joint.rigid2})
                Fuzz::Check(!rigid || records.rigids.count(rigid.Get()) == 1, "a joint names rigids of its tree");
        }
    }
    for (const Scene::BI& instruction : tree.buildingInstructions)
        CheckEvents(instruction.events, records, 1);
}

void CheckRecords(const ModelLoader& loader)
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
}

} // namespace

KIVMAKER_FUZZ_TARGET(QBZML4ReaderFuzzer)
{
    Fuzz::FuzzMemoryFolder folder;
    if (!folder.WriteFile("IMAGE100.QBZML", data, size))
        return;

    const u32 allOptions[] = {0u, static_cast<u32>(ModelLoader::LoadSkipJoints),
                              static_cast<u32>(ModelLoader::LoadQuietInstructionCameras)};
    for (u32 options : allOptions)
    {
        RefPointer<ModelLoaderQBZML4> loader(new ModelLoaderQBZML4());
        RefPointer<Scene> tree(new Scene());
        tree->name = String("untouched");
        const bool result = loader->Load(folder.PathTo("IMAGE100.QBZML"), *tree, options);
        CheckRecords(*loader);
        if (!result)
        {
            Fuzz::Check(!loader->GetErrors().IsEmpty(), "a failed read says why");
            Fuzz::Check(tree->name == String("untouched") && tree->bricks.IsEmpty(), "a failed read changes nothing");
            continue;
        }
        // Only a converted control point that a later part replaced is recorded.
        Fuzz::Check(loader->GetErrorFlags() == 0 || loader->GetErrorFlags() == ModelLoader::partError,
                    "a successful read records only replaced control points");
        CheckTree(*tree);
        if ((options & ModelLoader::LoadSkipJoints) != 0)
        {
            for (const Scene::RigidSystem& system : tree->rigidSystems)
                Fuzz::Check(system.joints.IsEmpty(), "skipped joints are not read");
        }

        // A second read with the same loader gives the same answer.
        const u32 flags = loader->GetErrorFlags();
        const u32 bricks = tree->bricks.GetSize();
        RefPointer<Scene> again(new Scene());
        Fuzz::Check(loader->Load(folder.PathTo("IMAGE100.QBZML"), *again, options), "reading again agrees");
        Fuzz::Check(loader->GetErrorFlags() == flags && again->bricks.GetSize() == bricks,
                    "reading again gives the same tree and records");
    }
}
