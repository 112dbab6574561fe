#include "Base/Platform.h"
#include "Base/TraceHook.h"
#include "BrickDatabase/BrickDatabase.h"
#include "BrickDatabase/Primitive.h"
#include "Connectivity/Brick.h"
#include "Connectivity/BrickConnect.h"
#include "Connectivity/BrickGroup.h"
#include "ConnectionFields/ConnectionField.h"
#include "ConnectionFields/ConnectionResult.h"
#include "Connectivity/Part.h"
#include "Connectivity/PrimitiveElement.h"
#include "Connectivity/Scene.h"
#include "Connectivity/SceneLoadCallback.h"
#include "Connectivity/StorageToSceneMaps.h"

#include <algorithm>
#include <mutex>
#include <unordered_map>

namespace VARO {

namespace {

using StoredBrick = StorageScene2::Brick;
using StoredPart = StorageScene2::Part;

constexpr u32 UnplaceableMaterial = 21;

// The share of the load that one batch of stored bricks, from `begin` to `end` of `total`,
// stands for: a quarter of it while its bricks are made, the rest while they are placed.
// A model of one batch goes from 0 to 25 while its bricks are made and from 25 to 100
// while they are placed.
struct LoadProgress
{
    Scene::LoadCallback* callback;
    u32 begin;
    u32 end;
    u32 total;

    bool Report(float batchShare) const
    {
        if (!callback)
            return true;
        const float done = static_cast<float>(begin) + static_cast<float>(end - begin) * batchShare;
        return callback->OnProgress(static_cast<u32>(done / static_cast<float>(total) * 100.0f));
    }
    bool OnMade(u32 made) const
    {
        return Report(0.25f * static_cast<float>(made) / static_cast<float>(end - begin));
    }
    bool OnPlaced(u32 percent) const { return Report(0.25f + 0.75f * static_cast<float>(percent) / 100.0f); }
};

// Hands the batch insertion's 0 to 100 on as the placing part of its batch's share.
class LoadBatchInsertProgressCallback : public Scene::BatchInsertProgressCallback
{
public:
    explicit LoadBatchInsertProgressCallback(const LoadProgress& batchShare) : share(batchShare) {}

    bool OnProgress(u32 percent) override
    {
        goOn = share.OnPlaced(percent);
        return goOn;
    }

    bool ShouldGoOn() const { return goOn; }

private:
    LoadProgress share;
    bool goOn = true;
};

// Every element of a refused brick, in the dump's material for refused bricks.
void AppendRefusedElements(Brick& brick, StorageScene2& dump)
{
    for (const RefPointer<Part>& part : brick.GetParts())
    {
        for (const RefPointer<PrimitiveElement>& element : part->GetElements())
        {
            if (!element)
                continue;
            Scene::SnapshotExtra extra;
            extra.element = element;
            extra.material = UnplaceableMaterial;
            element->GetTransformation(extra.transformation);
            Scene::AppendSnapshotExtra(dump, extra);
        }
    }
}

bool HasBrickSetRecord(const StorageScene2& stored)
{
    for (const StorageScene2::Meta& meta : stored.metas)
    {
        if (meta.name == "BrickSet")
            return true;
    }
    return false;
}

// A bone without a join of its own carries the database's default, "bone 0 with field 0
// on both sides". Only bone 1 can meet bone 0 that way; from any later bone the default
// names no real neighbour, so it is not tested.
bool NamesAJoinToTest(const Primitive::Bone& bone, u32 boneIndex)
{
    const u32 joined = bone.flexCheckConnection[0];
    if (joined == boneIndex)
        return false;
    const bool isDefault =
        joined == 0 && bone.flexCheckConnection[1] == 0 && bone.flexCheckConnection[2] == 0;
    return !isDefault || boneIndex == 1;
}

// Whether every bone of a flexible part still meets the bone it joins where it was stored.
bool FlexibleBonesJoin(const Part& part)
{
    const Primitive& primitive = *part.GetPrimitive();
    const BasicArray<RefPointer<PrimitiveElement>>& elements = part.GetElements();
    for (u32 k = 0; k < elements.GetSize(); ++k)
    {
        const Primitive::Bone& bone = primitive.GetBone(k);
        if (!NamesAJoinToTest(bone, k))
            continue;
        const u32 j = bone.flexCheckConnection[0];
        if (j >= elements.GetSize() || !elements[k] || !elements[j])
            return false;
        const BasicArray<RefPointer<ConnectionField>>& fieldsK = elements[k]->GetFields();
        const BasicArray<RefPointer<ConnectionField>>& fieldsJ = elements[j]->GetFields();
        const u32 joining = bone.flexCheckConnection[1];
        const u32 matching = bone.flexCheckConnection[2];
        if (joining >= fieldsK.GetSize() || matching >= fieldsJ.GetSize())
            return false;
        const ConnectionField& fieldA = *fieldsK[joining];
        const ConnectionField& fieldB = *fieldsJ[matching];
        const Matrix3D worldA = elements[k]->GetStoredTransformation() * fieldA.GetTransformation();
        const Matrix3D worldB = elements[j]->GetStoredTransformation() * fieldB.GetTransformation();
        ConnectionFieldIndices indices;
        if (!ConnectionResult::IsConnected(fieldA.TestConnection(worldA, &fieldB, worldB, indices)))
            return false;
    }
    return true;
}

// The stored materials, one per material entry of the part: a file may hold fewer, and
// 0 lets a surface show the first material.
BasicArray<u32> MaterialsFor(const Part& part, const BasicArray<u32>& stored)
{
    BasicArray<u32> materials = stored;
    const u32 wanted = part.GetMaterials().GetSize();
    while (materials.GetSize() < wanted)
        materials.Append(0);
    return materials;
}

// Takes the bone entries of a part's stored bones out of the map, where they name that part's elements.
void ForgetBones(const StoredPart& stored, const Part* part, StorageToSceneMaps& maps)
{
    for (const RefPointer<StorageScene2::Bone>& bone : stored.bones)
    {
        PrimitiveElement** element = bone ? maps.bones.Lookup(bone.Get()) : nullptr;
        if (element && (*element)->GetPart() == part)
            maps.bones.Erase(bone.Get());
    }
}

// Takes every entry of the maps out that names the brick, one of its parts or their elements.
void ForgetBrick(const StoredBrick& stored, const Brick* brick, StorageToSceneMaps& maps)
{
    Brick** mapped = maps.bricks.Lookup(&stored);
    if (mapped && *mapped == brick)
        maps.bricks.Erase(&stored);
    for (const RefPointer<StoredPart>& storedPart : stored.parts)
    {
        if (!storedPart)
            continue;
        Part** part = maps.parts.Lookup(storedPart.Get());
        if (part && (*part)->GetBrick() == brick)
            maps.parts.Erase(storedPart.Get());
        for (const RefPointer<Part>& own : brick->GetParts())
            ForgetBones(*storedPart, own.Get(), maps);
    }
}

// Creates one stored part in the brick; false when it cannot be made whole, with nothing
// of it left in the maps.
bool CreatePart(BrickConnect& creator, BrickDatabase* database, const StoredPart* stored, Brick* brick,
                StorageToSceneMaps& maps)
{
    Primitive* primitive = stored && database ? database->GetPrimitive(stored->designID) : nullptr;
    // A part with more or fewer stored bones than its primitive has would leave element
    // slots empty or name bones the primitive lacks.
    if (!primitive || stored->bones.GetSize() != primitive->GetBoneCount())
        return false;
    RefPointer<Part> part(creator.CreatePart(primitive));
    if (!part)
        return false;
    part->SetBrick(brick);
    for (u32 k = 0; k < stored->bones.GetSize(); ++k)
    {
        const StorageScene2::Bone* bone = stored->bones[k].Get();
        RefPointer<PrimitiveElement> element(
            bone ? creator.CreatePrimitiveElement(primitive, k, bone->transformation) : nullptr);
        if (!element)
        {
            ForgetBones(*stored, part.Get(), maps);
            return false;
        }
        part->SetElement(k, element.Get());
        maps.bones[bone] = element.Get();
    }
    if (primitive->GetBoneCount() >= 2 && !FlexibleBonesJoin(*part))
    {
        ForgetBones(*stored, part.Get(), maps);
        return false;
    }
    part->SetMaterials(MaterialsFor(*part, stored->materials));
    part->SetDecorations(stored->decorations);
    maps.parts[stored] = part.Get();
    return true;
}

} // namespace

bool Scene::LoadFromStorageScene(const StorageScene2& stored, StorageToSceneMaps& maps,
                                 StoredBrickList& unplaceable, StoredBrickList& missing,
                                 BrickDatabase* database, LoadCallback* callback,
                                 BatchInsertCollisionObserver* observer)
{
    if (!HasBrickSetRecord(stored))
        Trace(String("File does not contain brick set version, no hot fixes possible."));
    // The reading's document tree is gone by now, but its pages stay with the heap of the
    // thread that read: the scene is built on another, so they would stay resident beside
    // every brick it makes (a sixth of the peak for a file of hundreds of thousands).
    Platform::ReturnFreedMemory();

    // The refused bricks' elements as the snapshot dump shows them; only kept for a writer.
    RefPointer<StorageScene2> refusedDump(GetSnapshotWriter() ? new StorageScene2 : nullptr);
    const u32 total = stored.bricks.GetSize();
    // A model without bricks is placed at once.
    if (total == 0 && callback && !callback->OnProgress(100))
    {
        maps.Clear();
        return false;
    }
    for (u32 begin = 0; begin < total; begin += LoadBatchSize)
    {
        const u32 end = std::min(total, begin + LoadBatchSize);
        if (!LoadBatch(stored, begin, end, maps, unplaceable, missing, database, callback, observer,
                       refusedDump.Get()))
        {
            maps.Clear();
            return false;
        }
    }
    if (refusedDump && !refusedDump->bricks.IsEmpty())
        SaveSnapshotDump(SnapshotMaterialOverrides(), *refusedDump, String("UnplaceableBricksDump"));

    LoadElementBehaviors(maps);
    for (const StorageScene2::GroupSystem& system : stored.groupSystems)
    {
        for (const RefPointer<StorageScene2::Group>& group : system.groups)
        {
            if (group)
                LoadGroups(*group, maps, nullptr);
        }
    }
    LoadBehaviors(stored.behaviors);
    return true;
}

// Makes and places the stored bricks from `begin` to `end`; the bricks it refuses go before
// the next batch is made, so a file of many refused bricks never holds them all at once.
bool Scene::LoadBatch(const StorageScene2& stored, u32 begin, u32 end, StorageToSceneMaps& maps,
                      StoredBrickList& unplaceable, StoredBrickList& missing, BrickDatabase* database,
                      LoadCallback* callback, BatchInsertCollisionObserver* observer, StorageScene2* refusedDump)
{
    const LoadProgress share{callback, begin, end, stored.bricks.GetSize()};
    BasicArray<RefPointer<Brick>> created;
    // Which stored record each created brick came from, to find it again after placing.
    std::unordered_map<const Brick*, StoredBrick*> storedOf;
    {
        std::lock_guard<std::recursive_mutex> lock(brickConnect->GetCacheMutex());
        for (u32 index = begin; index < end; ++index)
        {
            if (!share.OnMade(index - begin + 1))
                return false;
            const RefPointer<StoredBrick>& storedBrick = stored.bricks[index];
            if (!storedBrick)
                continue;
            RefPointer<Brick> brick(brickConnect->CreateBrick(storedBrick->designID));
            if (!brick)
            {
                missing.Append(storedBrick);
                continue;
            }
            brick->SetItemNos(storedBrick->itemNos);
            if (callback && !callback->OnBrickCreated(storedBrick.Get(), brick.Get()))
                continue;
            bool whole = true;
            for (const RefPointer<StoredPart>& storedPart : storedBrick->parts)
            {
                if (!CreatePart(*brickConnect, database, storedPart.Get(), brick.Get(), maps))
                {
                    whole = false;
                    break;
                }
            }
            if (!whole)
            {
                missing.Append(storedBrick);
                ForgetBrick(*storedBrick, brick.Get(), maps);
                continue;
            }
            created.Append(brick);
            storedOf[brick.Get()] = storedBrick.Get();
            maps.bricks[storedBrick.Get()] = brick.Get();
        }
    }

    BasicArray<RefPointer<Brick>> notInserted;
    LoadBatchInsertProgressCallback progress(share);
    BatchInsert(created, notInserted, callback ? &progress : nullptr, true, observer);
    if (!progress.ShouldGoOn())
        return false;

    for (const RefPointer<Brick>& brick : notInserted)
    {
        if (refusedDump)
            AppendRefusedElements(*brick, *refusedDump);
        const auto found = storedOf.find(brick.Get());
        if (found == storedOf.end())
            continue;
        unplaceable.Append(RefPointer<StoredBrick>(found->second));
        ForgetBrick(*found->second, brick.Get(), maps);
    }
    return true;
}

void Scene::LoadGroups(const StorageScene2::Group& stored, const StorageToSceneMaps& maps, BrickGroup* parent)
{
    BasicArray<Part*> parts;
    for (const RefPointer<StoredPart>& storedPart : stored.parts)
    {
        Part* const* part = storedPart ? maps.parts.Lookup(storedPart.Get()) : nullptr;
        if (part)
            parts.Append(*part);
    }
    BrickGroup* group = CreateBrickGroup(parent, parts);
    if (!group)
        return;
    group->transformation = stored.transformation;
    group->pivot = stored.pivot;
    group->name = stored.name;
    group->LoadBehaviors(stored.behaviors);
    for (const RefPointer<StorageScene2::Group>& subGroup : stored.groups)
    {
        if (subGroup)
            LoadGroups(*subGroup, maps, group);
    }
}

void Scene::LoadElementBehaviors(const StorageToSceneMaps& maps)
{
    for (const auto& [stored, brick] : maps.bricks)
        brick->LoadBehaviors(stored->behaviors);
    for (const auto& [stored, part] : maps.parts)
        part->LoadBehaviors(stored->behaviors);
    for (const auto& [stored, element] : maps.bones)
        element->LoadBehaviors(stored->behaviors);
}

} // namespace VARO
