/*
 * Converts an old tree in two passes that share the class's maps. The models go first: they make
 * the rigids, bricks, parts and bones, and partMap records which new part each old part became.
 * The building instructions follow and find their parts through that record. Matrices are
 * normalised in the old tree itself before they are used, so the old tree is changed by the
 * conversion. A fault met on the way is recorded and costs the part, the decoration or the nested
 * steps concerned, while the rest is still converted.
 */
#include "ModelIO/ModelLoaderStorageScene.h"

#include "ModelIO/ModelLoaderError.h"

#include <utility>

namespace VARO {

namespace {

using Old = StorageScene;
using New = StorageScene2;

// A matrix whose axes cannot be scaled to length 1 keeps only its translation.
void Normalize(Matrix3D& matrix)
{
    if (!matrix.NormalizeAxes())
    {
        // Taken as a copy, because the next call overwrites the matrix it is read from.
        const Vector3 translation = matrix.GetTranslation();
        matrix.SetTranslationMatrix(translation);
    }
}

} // namespace

ModelLoaderStorageScene::ModelLoaderStorageScene() = default;

ModelLoaderStorageScene::~ModelLoaderStorageScene() = default;

bool ModelLoaderStorageScene::Read(const AString& data, StorageScene2& target, u32 options)
{
    RefPointer<StorageScene> scene = Make<StorageScene>();
    // Reset before the read, so that the counts of an earlier read by the same loader are not
    // added to this target as well.
    ResetReadCounts();
    const bool result = ReadStorageScene(data, *scene, options);
    // Read can return false and still have filled `target`: when KeepsModelDespiteFaults holds, a
    // faulty tree is converted too. A caller must not take false to mean that nothing was added.
    if (result || KeepsModelDespiteFaults())
    {
        ConvertToStorageScene2(*scene, target);
        LeaveOutMisplacedBricks(target);
        target.loadCounts += readCounts;
    }
    return result;
}

void ModelLoaderStorageScene::ClearMaps()
{
    assemblyMap.Clear();
    flexMap.Clear();
    partMap.Clear();
    listedFlexes.Clear();
}

void ModelLoaderStorageScene::ConvertToStorageScene2(StorageScene& source, StorageScene2& target)
{
    target.name = source.name;
    // The swap avoids a copy, but it also hands the cameras and metas that `target` held before to
    // `source`. The name and the current camera are simply overwritten.
    std::swap(target.cameras, source.cameras);
    std::swap(target.metas, source.metas);
    target.camera = source.camera;
    ClearMaps();
    // Must run before the instructions: ConvertStepPart makes no event for a part that partMap
    // does not know yet.
    for (Old::Model& model : source.models)
        ConvertModel(model, target);
    for (const Old::BI& instruction : source.buildingInstructions)
    {
        target.buildingInstructions.Append(New::BI());
        New::BI& converted = target.buildingInstructions.GetLast();
        converted.name = instruction.name;
        ConvertSteps(instruction.steps, converted.events, 1);
    }
    // The maps point into both trees, which the caller may release at any time.
    ClearMaps();
}

void ModelLoaderStorageScene::ConvertModel(StorageScene::Model& model, StorageScene2& target)
{
    target.rigidSystems.Append(New::RigidSystem());
    New::RigidSystem& system = target.rigidSystems.GetLast();
    // Local to one model, so a joint that names a rigid of another model finds nothing here.
    BasicMap<const Old::Rigid*, New::Rigid*> rigidMap;
    for (const RefPointer<Old::Rigid>& rigid : model.rigids)
    {
        // Comes before the parts are converted, because ConvertPart multiplies this matrix into
        // the place of every bone on the rigid.
        Normalize(rigid->transformation);
        RefPointer<New::Rigid> converted = Make<New::Rigid>();
        converted->transformation = rigid->transformation;
        system.rigids.Append(converted);
        rigidMap[rigid.Get()] = converted.Get();
        for (const RefPointer<Old::Part>& part : rigid->parts)
            ConvertPart(*part, rigid->transformation, *converted, target);
    }
    for (const Old::Joint& joint : model.joints)
    {
        New::Joint converted;
        New::Rigid* const* rigid1 = rigidMap.Lookup(joint.rigid1.Get());
        New::Rigid* const* rigid2 = rigidMap.Lookup(joint.rigid2.Get());
        // A joint with an unknown end is kept, with null on that side, so users of the joints have
        // to expect null.
        converted.rigid1 = rigid1 != nullptr ? *rigid1 : nullptr;
        converted.rigid2 = rigid2 != nullptr ? *rigid2 : nullptr;
        converted.a1 = joint.a1;
        converted.z1 = joint.z1;
        converted.t1 = joint.t1;
        converted.a2 = joint.a2;
        converted.z2 = joint.z2;
        converted.t2 = joint.t2;
        // Any old type other than Hinge becomes Ball.
        converted.type = joint.type == Old::Joint::Hinge ? New::Joint::Hinge : New::Joint::Ball;
        converted.name = joint.name;
        system.joints.Append(converted);
    }
}

void ModelLoaderStorageScene::ConvertPart(StorageScene::Part& part, const Matrix3D& rigidTransformation,
                                          StorageScene2::Rigid& rigid, StorageScene2& target)
{
    // The bone slot: a control point's number, 0 for any other part.
    u32 boneSlot = 0;
    // How much is made depends on the part. A plain part makes its own brick, part and bone. Parts
    // of one assembly share the brick in assemblyMap. Control points of one flexible element share
    // the new part in flexMap, and each adds just its bone: with 4 points, the first one converted
    // makes a part with 4 slots and fills its own, and the other three fill theirs.
    if (part.flex)
    {
        boneSlot = part.flex->parts.Find(&part);
        // A control point that a later part of the same number replaced has no slot.
        if (boneSlot == BasicArray<Old::Part*>::npos)
        {
            // Returns before any brick or part is made, so the refused control point leaves
            // nothing half built, and partMap gets no entry for it.
            RecordError(new PartError(nullptr, PartError::flex));
            return;
        }
    }

    New::Brick* brick = nullptr;
    New::Part* converted = nullptr;
    if (part.assembly)
    {
        New::Brick* const* found = assemblyMap.Lookup(part.assembly.Get());
        brick = found != nullptr ? *found : MakeBrick(part.assembly->assemblyID, part.itemNos, target);
        assemblyMap[part.assembly.Get()] = brick;
    }
    if (part.flex)
    {
        const Old::Flex& flex = *part.flex;
        New::Part* const* found = flexMap.Lookup(&flex);
        if (found != nullptr)
        {
            converted = *found;
            // Takes over the brick of the part already made, so that the fallback below does not
            // make another one.
            brick = converted->brick;
        }
        else
        {
            if (brick == nullptr)
                brick = MakeBrick(flex.designID, part.itemNos, target);
            // The design number is the element's, not the control point's, and the materials and
            // decorations come from whichever point is converted first. All slots are created now
            // and stay null until their point arrives, so a slot whose point is never converted
            // remains null.
            converted = MakePart(part, flex.designID, flex.parts.GetSize(), *brick);
            flexMap[&flex] = converted;
        }
    }
    if (brick == nullptr)
        brick = MakeBrick(part.designID, part.itemNos, target);
    if (converted == nullptr)
        converted = MakePart(part, part.designID, 1, *brick);

    Normalize(part.transformation);
    RefPointer<New::Bone> bone = Make<New::Bone>();
    // Old parts are placed relative to their rigid; the bone gets the combined placement, so it
    // does not need the rigid's matrix to be located.
    bone->transformation = rigidTransformation * part.transformation;
    bone->part = converted;
    // The same bone object hangs in the part's slot and in the rigid's list. The slot is in range
    // because the bones were sized from the list that Find searched.
    converted->bones[boneSlot] = bone;
    rigid.bones.Append(bone);
    partMap[&part] = converted;
}

StorageScene2::Part* ModelLoaderStorageScene::MakePart(const StorageScene::Part& source, u32 designID,
                                                       u32 boneCount, StorageScene2::Brick& brick)
{
    RefPointer<New::Part> part = Make<New::Part>(designID);
    part->materials = source.materials;
    ConvertDecorations(source, *part);
    part->bones.Resize(boneCount);
    part->brick = &brick;
    // The brick's reference keeps the part alive once the local pointer goes; the plain pointer
    // returned relies on it. MakeBrick does the same through target.bricks.
    brick.parts.Append(part);
    return part.Get();
}

StorageScene2::Brick* ModelLoaderStorageScene::MakeBrick(u32 designID, const String& itemNos,
                                                         StorageScene2& target)
{
    RefPointer<New::Brick> brick = Make<New::Brick>();
    brick->designID = designID;
    brick->itemNos = itemNos;
    target.bricks.Append(brick);
    return brick.Get();
}

// Indexed by surface, 0 for none; a later record for the same surface wins.
void ModelLoaderStorageScene::ConvertDecorations(const StorageScene::Part& source, StorageScene2::Part& part)
{
    for (const Old::Decoration& decoration : source.decorations)
    {
        // Checked before the list grows, as the number comes from the model. Surface 3 on an empty
        // list resizes it to 4 entries, 0 in the first three; 1023 is the highest number accepted.
        if (decoration.surfaceID >= MaximumSurfaceCount)
        {
            RecordError(new PartError(&part, PartError::wrongDecoration));
            continue;
        }
        if (decoration.surfaceID >= part.decorations.GetSize())
            part.decorations.Resize(decoration.surfaceID + 1, 0u);
        part.decorations[decoration.surfaceID] = decoration.decorationID;
    }
}

void ModelLoaderStorageScene::ConvertSteps(const BasicArray<RefPointer<StorageScene::BIStep>>& steps,
                                           Events& events, u32 depth)
{
    // Tested before the depth, so a step at the deepest allowed level that has no steps of its own
    // records no error. Steps at depth 100 are converted, those at 101 are not.
    if (steps.IsEmpty())
        return;
    if (depth > MaximumNestingDepth)
    {
        // A fault of the instruction costs the instruction, not the model.
        RecordError(new BIError(BIError::nestingTooDeep));
        return;
    }
    for (const RefPointer<Old::BIStep>& step : steps)
    {
        // The camera event goes into the same list as the step and ahead of it, not into the
        // step's own events.
        if (step->camera)
            events.Append(Make<New::BICamera>(step->camera.Get()));
        RefPointer<New::BIStep> converted = Make<New::BIStep>();
        converted->name = step->name;
        converted->exploded = step->exploded;
        converted->explodeDirection = step->explodeDirection;
        events.Append(RefPointer<New::BIEvent>(converted));
        // Nested steps are converted before the step's own parts. A flexible element named in both
        // therefore gets its event in the nested step.
        ConvertSteps(step->steps, converted->events, depth + 1);
        for (Old::BIPart& stepPart : step->parts)
            ConvertStepPart(stepPart, converted->events);
    }
}

// A flexible element gets one part event, in the first step that names any of its
// control points.
void ModelLoaderStorageScene::ConvertStepPart(StorageScene::BIPart& stepPart, Events& events)
{
    // Nothing is found for a part that ConvertPart refused or for a null part, since partMap holds
    // no null key. The dereference of stepPart.part below depends on this return.
    New::Part* const* found = partMap.Lookup(stepPart.part.Get());
    if (found == nullptr)
        return;
    const Old::Flex* flex = stepPart.part->flex.Get();
    if (flex != nullptr)
    {
        if (listedFlexes.Contains(flex))
            return;
        listedFlexes.Append(flex);
    }
    Normalize(stepPart.transformation);
    RefPointer<New::BIPart> event = Make<New::BIPart>(*found);
    event->exploded = stepPart.exploded;
    event->transformation = stepPart.transformation;
    events.Append(RefPointer<New::BIEvent>(event));
}

} // namespace VARO
