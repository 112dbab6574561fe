/*
 * Writes a copy of the scene, plus extra elements, through a writer function that the program may
 * install. The scene is first converted to its storage form, then recoloured, then given the extra
 * bricks, and last handed to the writer with a path under the application support folder. The
 * writer is shared by all scenes, and without one no dump is built.
 */
#include "Base/Platform.h"
#include "BrickDatabase/Primitive.h"
#include "Connectivity/Part.h"
#include "Connectivity/PrimitiveElement.h"
#include "Connectivity/Scene.h"
#include "Connectivity/SceneToStorageMaps.h"
#include "Storage/Directory.h"
#include "Storage/Path.h"

#include <atomic>

namespace VARO {

namespace {

constexpr u32 ApplicationSupportFolder = 2;
constexpr u32 PlacedMaterial = 24;
// The material of an extra element that has no part to copy from.
constexpr u32 DefaultMaterial = 1;

// A function-local static is created on first use, so the writer can be set from other static
// initialisers too.
std::atomic<Scene::SnapshotWriter>& InstalledWriter()
{
    static std::atomic<Scene::SnapshotWriter> writer{nullptr};
    return writer;
}

void ShowPlacedPartsPlain(StorageScene2& stored)
{
    for (const RefPointer<StorageScene2::Brick>& brick : stored.bricks)
    {
        for (const RefPointer<StorageScene2::Part>& part : brick->parts)
        {
            // Leaves exactly one material entry per part, which the overrides later replace.
            part->materials.Clear();
            part->materials.Append(PlacedMaterial);
            part->decorations.Clear();
        }
    }
}

} // namespace

// An element as a one-part brick of its own, at the given place and in one material.
void Scene::AppendSnapshotExtra(StorageScene2& stored, const SnapshotExtra& extra)
{
    const u32 designID = extra.element->GetPrimitive()->GetDesignID();
    RefPointer<StorageScene2::Brick> brick = Make<StorageScene2::Brick>();
    brick->designID = designID;
    RefPointer<StorageScene2::Part> part = Make<StorageScene2::Part>(designID);
    // The owner's list matters only for its length: an owner with three materials gives three
    // entries, which the loop below sets to the extra's material.
    if (const Part* owner = extra.element->GetPart())
        part->materials = owner->GetMaterials();
    else
        part->materials.Append(DefaultMaterial);
    for (u32& material : part->materials)
        material = extra.material;
    part->brick = brick.Get();
    RefPointer<StorageScene2::Bone> bone = Make<StorageScene2::Bone>();
    bone->transformation = extra.transformation;
    // The link from bone back to part is the one the material overrides follow from the bone map.
    bone->part = part.Get();
    part->bones.Append(bone);
    brick->parts.Append(part);
    stored.bricks.Append(brick);
}

void Scene::SetSnapshotWriter(SnapshotWriter writer)
{
    // Release here pairs with the acquire in the getter, so what was written before installing is
    // visible to a thread that sees the writer. A null writer turns dumps off.
    InstalledWriter().store(writer, std::memory_order_release);
}

Scene::SnapshotWriter Scene::GetSnapshotWriter()
{
    return InstalledWriter().load(std::memory_order_acquire);
}

void Scene::SaveSnapshotDump(const SnapshotMaterialOverrides& overrides, const SnapshotExtras& extras,
                             const String& name)
{
    if (!GetSnapshotWriter())
        return;
    RefPointer<StorageScene2> extraBricks = Make<StorageScene2>();
    for (const SnapshotExtra& extra : extras)
    {
        // Extras without an element are skipped, because the conversion reads the element's
        // primitive unchecked.
        if (extra.element)
            AppendSnapshotExtra(*extraBricks, extra);
    }
    SaveSnapshotDump(overrides, *extraBricks, name);
}

void Scene::SaveSnapshotDump(const SnapshotMaterialOverrides& overrides, const StorageScene2& extraBricks,
                             const String& name)
{
    // Nothing is made for a dump that no writer would write.
    const SnapshotWriter writer = GetSnapshotWriter();
    if (!writer || !Directory::IsSafeComponentName(name))
        return;
    RefPointer<StorageScene2> stored = Make<StorageScene2>();
    stored->metas.Append(StorageScene2::Meta(String("Brand"), String("name"), String("Halvard")));
    SceneToStorageMaps maps;
    SaveToStorageScene(*stored, maps);
    // Must come before the overrides and the extra bricks, or it would wipe their materials as
    // well.
    ShowPlacedPartsPlain(*stored);
    for (const Pair<PrimitiveElement*, u32>& entry : overrides)
    {
        // Elements that the saved scene did not map are passed over.
        StorageScene2::Bone* const* bone = maps.bones.Lookup(entry.first);
        StorageScene2::Part* part = bone ? (*bone)->part : nullptr;
        if (part && !part->materials.IsEmpty())
            part->materials[0] = entry.second;
    }
    for (const RefPointer<StorageScene2::Brick>& brick : extraBricks.bricks)
        stored->bricks.Append(brick);

    const RefPointer<Directory> support = Platform::Get().GetSpecialDirectory(ApplicationSupportFolder, true);
    const RefPointer<Directory> company =
        support ? support->OpenDirectory(String("VARO Company"), true) : nullptr;
    // If either folder cannot be opened, the dump is given up silently.
    if (!company)
        return;
    Path path;
    path.SetFromElement(company.Get());
    String fileName = name;
    fileName += ".qbzml";
    if (path.Append(fileName))
        writer(*stored, path);
}

} // namespace VARO
