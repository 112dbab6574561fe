/*
 * Converts a StorageScene2 tree into the older StorageScene tree and passes that to
 * SaveStorageScene. Bricks are converted first and fill partMap, through which the part events of
 * the building instructions then find their old parts, so the two passes must keep this order. A
 * part of a brick that was left out has no entry, and its events are dropped without a trace
 * message. The map holds plain pointers into the old tree, so it is emptied both before a build
 * and after a save.
 */
#include "ModelIO/ModelSaverStorageScene.h"

#include "Base/TraceHook.h"

namespace VARO {

namespace {

using Old = StorageScene;
using New = StorageScene2;

} // namespace

ModelSaverStorageScene::ModelSaverStorageScene() = default;

ModelSaverStorageScene::~ModelSaverStorageScene() = default;

bool ModelSaverStorageScene::Save(const Path& path, const StorageScene2& source)
{
    RefPointer<StorageScene> scene = Make<StorageScene>();
    BuildStorageScene(source, *scene);
    // The result is held so that the map is emptied whether or not the write succeeded.
    const bool result = SaveStorageScene(path, *scene);
    // The map points into the old tree, released here.
    partMap.Clear();
    return result;
}

void ModelSaverStorageScene::BuildStorageScene(const StorageScene2& source, StorageScene& scene)
{
    // Entries of an earlier save would point into a tree that is gone.
    partMap.Clear();
    scene.name = source.name;
    scene.cameras = source.cameras;
    scene.camera = source.camera;
    scene.metas = source.metas;

    scene.models.Append(Old::Model());
    RefPointer<Old::Rigid> rigid = Make<Old::Rigid>();
    scene.models.GetLast().rigids.Append(rigid);
    for (const RefPointer<New::Brick>& brick : source.bricks)
    {
        if (brick)
            ConvertBrick(*brick, *rigid);
    }

    for (const New::BI& instruction : source.buildingInstructions)
    {
        scene.buildingInstructions.Append(Old::BI());
        Old::BI& converted = scene.buildingInstructions.GetLast();
        converted.name = instruction.name;
        // There is no enclosing step yet, hence the null parent; the steps made by this call count
        // as level 1.
        ConvertEvents(instruction.events, converted.steps, nullptr, 1);
    }
}

void ModelSaverStorageScene::ConvertBrick(const StorageScene2::Brick& brick, StorageScene::Rigid& rigid)
{
    // Marks where a rollback stops: if the rigid holds 5 parts and the brick's third part has no
    // bone, UndoBrick takes off the two already added and leaves the 5.
    const u32 partCount = rigid.parts.GetSize();
    RefPointer<Old::Assembly> assembly;
    // The brick's own design ID is carried over only by the assembly; a brick of one part keeps
    // just the design ID of that part.
    if (brick.parts.GetSize() > 1)
        assembly = Make<Old::Assembly>(brick.designID);
    for (const RefPointer<New::Part>& part : brick.parts)
    {
        if (!part || part->bones.GetSize() != 1 || !part->bones[0])
        {
            UndoBrick(rigid, partCount);
            return;
        }
        RefPointer<Old::Part> converted = Make<Old::Part>();
        converted->designID = part->designID;
        converted->itemNos = brick.itemNos;
        // The old form is sparse, pairing a surface index with its decoration, and 0 counts as
        // undecorated: the list 0, 7, 0, 9 becomes (1, 7) and (3, 9).
        for (u32 surface = 0; surface < part->decorations.GetSize(); ++surface)
        {
            if (part->decorations[surface] != 0)
                converted->decorations.Append(Old::Decoration{surface, part->decorations[surface]});
        }
        converted->materials = part->materials;
        converted->transformation = part->bones[0]->transformation;
        if (assembly)
        {
            converted->assembly = assembly;
            assembly->parts.Append(converted.Get());
        }
        rigid.parts.Append(converted);
        partMap[part.Get()] = converted.Get();
    }
}

// Takes the parts of a brick that cannot be saved off the rigid again.
void ModelSaverStorageScene::UndoBrick(StorageScene::Rigid& rigid, u32 partCount)
{
    while (rigid.parts.GetSize() > partCount)
    {
        const Old::Part* last = rigid.parts.GetLast().Get();
        // The map is keyed by the new part, so the old one has to be searched for by value. The
        // entry must go before RemoveLast, or it could be left pointing at a released part. The
        // loop ends right after Erase because the iterator may no longer be usable.
        for (auto entry = partMap.begin(); entry != partMap.end(); ++entry)
        {
            if (entry->second == last)
            {
                partMap.Erase(entry);
                break;
            }
        }
        rigid.parts.RemoveLast();
    }
}

void ModelSaverStorageScene::ConvertEvents(const Events& events, BasicArray<RefPointer<StorageScene::BIStep>>& steps,
                                           StorageScene::BIStep* parent, u32 depth)
{
    // A camera event becomes the camera of the step that follows it.
    RefPointer<New::Camera> pendingCamera;
    for (const RefPointer<New::BIEvent>& event : events)
    {
        if (!event)
            continue;
        if (event->kind == New::BIEvent::StepKind)
        {
            const auto& step = static_cast<const New::BIStep&>(*event);
            RefPointer<Old::BIStep> converted = Make<Old::BIStep>();
            converted->name = step.name;
            converted->exploded = step.exploded;
            converted->explodeDirection = step.explodeDirection;
            converted->camera = pendingCamera;
            // Cleared so that a camera goes to one step only. Of two camera events in a row the
            // later wins, and one with no step after it in the same list is dropped, since a
            // nested call keeps its own pending camera.
            pendingCamera = nullptr;
            steps.Append(converted);
            // With the limit at 100, a step at level 100 is still made, but its events are not
            // entered.
            if (depth < MaximumNestingDepth)
                ConvertEvents(step.events, converted->steps, converted.Get(), depth + 1);
            else if (!step.events.IsEmpty())
                Trace(String("ModelSaverStorageScene: steps nested too deep are left out."));
        }
        else if (event->kind == New::BIEvent::CameraKind)
            pendingCamera = static_cast<const New::BICamera&>(*event).camera;
        else if (event->kind == New::BIEvent::PartKind)
        {
            const auto& shown = static_cast<const New::BIPart&>(*event);
            Old::Part* const* found = partMap.Lookup(shown.part.Get());
            if (found == nullptr)
                continue;
            // The old formats hold parts only inside steps.
            if (parent == nullptr)
            {
                Trace(String("ModelSaverStorageScene: a part event outside any step is left out."));
                continue;
            }
            // Parts and sub-steps go into separate lists of the parent, so their order relative to
            // each other is not kept.
            parent->parts.Append(Old::BIPart{RefPointer<Old::Part>(*found), shown.exploded, shown.transformation});
        }
    }
}

} // namespace VARO
