/*
 * Checks what a model reader leaves behind: its error records, the tree of bricks, rigids, joints
 * and building events, and a round trip through the version 4 format. The tree checks share a
 * TreeRecords of object addresses. Those for cameras, bricks and rigids fill it, and later ones
 * look references up in it, so bricks go before rigids, rigids before joints, and bricks and
 * cameras before events. References are compared by address, so an equal copy from elsewhere does
 * not pass.
 */
#include "Support/FuzzModelChecks.h"

#include "Base/String.h"
#include "ModelIO/ModelLoader.h"
#include "ModelIO/ModelLoaderError.h"
#include "ModelIO/ModelLoaderQBZML4.h"
#include "ModelIO/ModelLoaderStorageScene.h"
#include "ModelIO/ModelSaverQBZML4.h"
#include "Support/FuzzMemoryFolder.h"
#include "Support/FuzzTarget.h"

namespace VARO {
namespace Fuzz {

void FuzzModelChecks::CheckRecords(const ModelLoader& loader)
{
    // Starts at zero, so a loader without records must report a flag word of zero as well.
    // Repeated kinds merge in the OR, so the word tells which kinds occurred and not how often.
    u32 flags = 0;
    for (const RefPointer<ModelLoader::Error>& record : loader.GetErrors())
    {
        String text;
        record->AppendDescription(text);
        Check(!text.IsEmpty(), "every record has a text");
        flags |= record->kind;
    }
    Check(flags == loader.GetErrorFlags(), "the flag word sums up the records");
}

u32 FuzzModelChecks::CountBrickRecords(const ModelLoader& loader)
{
    u32 count = 0;
    for (const RefPointer<ModelLoader::Error>& record : loader.GetErrors())
    {
        if (record->kind == ModelLoader::brickError)
            ++count;
    }
    return count;
}

void FuzzModelChecks::CheckFailedRead(const ModelLoader& loader, const Scene& tree)
{
    Check(!loader.GetErrors().IsEmpty(), "a failed read says why");
    // The caller must name the tree "untouched" and leave it without bricks before the read, or
    // this fails on a correct reader. A loader that keeps a model despite faults may have changed
    // the tree, so it is exempt.
    if (!loader.KeepsModelDespiteFaults())
        Check(tree.name == String("untouched") && tree.bricks.IsEmpty(), "a failed read changes nothing");
}

void FuzzModelChecks::CheckJointsSkipped(const Scene& tree)
{
    for (const Scene::RigidSystem& system : tree.rigidSystems)
        Check(system.joints.IsEmpty(), "skipped joints are not read");
}

void FuzzModelChecks::CheckSavedAsVersion4(FuzzMemoryFolder& folder, const Scene& tree)
{
    RefPointer<ModelSaverQBZML4> saver = Make<ModelSaverQBZML4>();
    Check(saver->Save(folder.PathTo("SAVED.QBZML"), tree), "a tree that was read can be saved");
    RefPointer<ModelLoaderQBZML4> loader = Make<ModelLoaderQBZML4>();
    RefPointer<Scene> again = Make<Scene>();
    Check(loader->Load(folder.PathTo("SAVED.QBZML"), *again, 0), "a saved tree reads back");
    // Nothing may vanish silently: if a tree of 5 bricks is saved with 2 reported as omitted,
    // exactly 3 must come back.
    Check(again->bricks.GetSize() + saver->GetOmittedBricks().GetSize() == tree.bricks.GetSize(),
          "every brick is saved or reported");
}

void FuzzModelChecks::CheckCameras(const Scene& tree, TreeRecords& records)
{
    for (const RefPointer<Scene::Camera>& camera : tree.cameras)
        records.cameras.insert(camera.Get());
    // A tree without a view camera passes. The cameras have to be recorded first for this lookup
    // to work.
    Check(!tree.camera || records.cameras.count(tree.camera.Get()) == 1, "the view camera is one of the tree's");
}

void FuzzModelChecks::CheckConvertedBricks(const Scene& tree, TreeRecords& records)
{
    for (const RefPointer<Scene::Brick>& brick : tree.bricks)
    {
        Check(!brick->parts.IsEmpty(), "a brick has parts");
        for (const RefPointer<Scene::Part>& part : brick->parts)
        {
            // The link back is compared with the very brick being walked, so a part shared by two
            // bricks fails under one of them.
            Check(part->brick == brick.Get(), "a part points back to its brick");
            Check(part->materials.GetSize() <= ModelLoaderStorageScene::MaximumSurfaceCount &&
                      part->decorations.GetSize() <= ModelLoaderStorageScene::MaximumSurfaceCount,
                  "surface lists stay within the limit");
            Check(!part->bones.IsEmpty() && part->bones.GetSize() <= ModelLoaderStorageScene::MaximumControlPointCount,
                  "a part has bones within the limit");
            records.parts.insert(part.Get());
            for (const RefPointer<Scene::Bone>& bone : part->bones)
            {
                // Tested before the bone is dereferenced and recorded, which also keeps null out
                // of the set of known bones.
                Check(static_cast<bool>(bone), "a complete flexible element leaves no bone empty");
                Check(bone->part == part.Get(), "a bone points back to its part");
                records.bones.insert(bone.Get());
            }
        }
    }
}

void FuzzModelChecks::CheckRigids(const Scene& tree, TreeRecords& records, bool emptyBonesAllowed)
{
    for (const Scene::RigidSystem& system : tree.rigidSystems)
    {
        for (const RefPointer<Scene::Rigid>& rigid : system.rigids)
        {
            // Recorded for every system before CheckJoints runs, so a joint may name a rigid of
            // another system in the same tree.
            records.rigids.insert(rigid.Get());
            for (const RefPointer<Scene::Bone>& bone : rigid->bones)
            {
                // Null is not among the bones CheckConvertedBricks records, so the strict branch
                // refuses empty bones along with foreign ones.
                if (emptyBonesAllowed)
                    Check(!bone || records.bones.count(bone.Get()) == 1, "a rigid names bones of its tree");
                else
                    Check(records.bones.count(bone.Get()) == 1, "a rigid holds bones of its tree");
            }
        }
    }
}

void FuzzModelChecks::CheckJoints(const Scene& tree, const TreeRecords& records)
{
    for (const Scene::RigidSystem& system : tree.rigidSystems)
    {
        for (const Scene::Joint& joint : system.joints)
        {
            Check(joint.type == Scene::Joint::Hinge || joint.type == Scene::Joint::Ball, "a joint has a kind");
            // Either side of a joint may be empty; just the rigids that are named must belong to
            // the tree.
            for (const RefPointer<Scene::Rigid>& rigid : {joint.rigid1, joint.rigid2})
                Check(!rigid || records.rigids.count(rigid.Get()) == 1, "a joint names rigids of its tree");
        }
    }
}

void FuzzModelChecks::CheckEvents(const BasicArray<RefPointer<Scene::BIEvent>>& events, const TreeRecords& records,
                                  u32 depth, u32 maximumDepth, bool emptyCamerasAllowed)
{
    for (const RefPointer<Scene::BIEvent>& event : events)
    {
        Check(static_cast<bool>(event), "events are never null");
        if (event->kind == Scene::BIEvent::StepKind)
        {
            // The depth is that of the list holding the step. Started at 0 with a maximum of 2,
            // steps at depths 0, 1 and 2 pass and one inside the third fails. Parts and cameras
            // are not held to the limit, so they may sit in the deepest allowed step.
            Check(depth <= maximumDepth, "steps nest within the limit");
            CheckEvents(static_cast<const Scene::BIStep&>(*event).events, records, depth + 1, maximumDepth,
                        emptyCamerasAllowed);
        }
        else if (event->kind == Scene::BIEvent::PartKind)
        {
            const Scene::BIPart& shown = static_cast<const Scene::BIPart&>(*event);
            Check(records.parts.count(shown.part.Get()) == 1, "a part event names a part of its tree");
        }
        else
        {
            // Neither a step nor a part, so it must be a camera event before the cast below is
            // valid.
            Check(event->kind == Scene::BIEvent::CameraKind, "an event is of a known kind");
            const Scene::BICamera& shown = static_cast<const Scene::BICamera&>(*event);
            Check((emptyCamerasAllowed && !shown.camera) || records.cameras.count(shown.camera.Get()) == 1,
                  "a camera event names a camera of its tree");
        }
    }
}

} // namespace Fuzz
} // namespace VARO
