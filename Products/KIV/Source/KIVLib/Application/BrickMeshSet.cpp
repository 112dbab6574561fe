/*
 * Builds lists of render meshes for bricks and feeds them to a render queue. Scene parts and
 * stored parts are both reduced to a design ID, one transformation and their material and
 * decoration lists, then pass through AddDesign, which gets the meshes from the source. Each
 * success appends one entry and grows the shared bounds, and the render methods only read those
 * entries.
 */
#include "KIVLib/Application/BrickMeshSet.h"

#include "Connectivity/Part.h"
#include "Connectivity/PrimitiveElement.h"
#include "KIVLib/Application/BrickMeshSource.h"
#include "Render/OpenGLRender/Mesh.h"
#include "Render/OpenGLRender/RenderQueue.h"

#include <algorithm>

namespace VARO {

namespace {

constexpr float kTranslucentAlpha = 0.5f;

// A slot without a colour of its own (none listed, or 0) takes the first one.
u32 MaterialOfSlot(const BasicArray<u32>& materials, u32 slot)
{
    // With materials {5, 0, 7}, slot 1 gets 5, slot 2 gets 7 and slot 3, past the end, gets 5. An
    // empty list gives 0.
    if (slot < materials.GetSize() && materials[slot] != 0)
        return materials[slot];
    return materials.IsEmpty() ? 0 : materials[0];
}

} // namespace

// The set keeps a plain pointer and never deletes the source, so the source must outlive every
// later add. With null, each add returns false.
BrickMeshSet::BrickMeshSet(BrickMeshSource* meshSource) : source(meshSource)
{
    bounds.SetEmpty();
}

bool BrickMeshSet::CollectDesignMeshes(BrickMeshSource& from, u32 designID, const BasicArray<u32>& materials,
                                       const BasicArray<u32>& decorations, u32 kind,
                                       BasicArray<RefPointer<Mesh>>& meshes, BoundingBox& box)
{
    BrickMeshSource::Design design;
    if (!from.GetDesign(designID, design))
        return false;
    // A slot count of 0 still asks for slot 0, so success means at least one part mesh.
    const u32 slots = std::max<u32>(design.slotCount, 1);
    // Gathered locally because a later slot can still fail; the caller's array and box are written
    // only once all part meshes exist.
    BasicArray<RefPointer<Mesh>> collected;
    for (u32 slot = 0; slot < slots; ++slot)
    {
        RefPointer<Mesh> mesh = from.CreatePartMesh(designID, slot, MaterialOfSlot(materials, slot), kind);
        if (!mesh)
            return false;
        collected.Append(mesh);
    }
    // Slot 0 carries no decoration.
    for (u32 slot = 1; slot < decorations.GetSize(); ++slot)
    {
        if (decorations[slot] == 0)
            continue;
        // Unlike a part mesh, a decoration without a mesh is skipped and the design still
        // succeeds.
        if (RefPointer<Mesh> mesh = from.CreateDecorationMesh(designID, slot, decorations[slot]))
            collected.Append(mesh);
    }
    for (const RefPointer<Mesh>& mesh : collected)
        meshes.Append(mesh);
    box = design.bounds;
    return true;
}

bool BrickMeshSet::AddDesign(u32 designID, const Matrix3D& transformation, const BasicArray<u32>& materials,
                             const BasicArray<u32>& decorations, u32 kind)
{
    if (!source)
        return false;
    Entry entry;
    entry.transformation = transformation;
    BoundingBox box;
    if (!CollectDesignMeshes(*source, designID, materials, decorations, kind, entry.meshes, box))
        return false;
    entries.Append(entry);
    // The design's box is transformed first, so the union is in the same space as the entry
    // transformations.
    bounds.Union(box * transformation);
    return true;
}

bool BrickMeshSet::AddPart(Part& part, u32 kind)
{
    const BasicArray<RefPointer<PrimitiveElement>>& elements = part.GetElements();
    // A flexible part (several bones) is not drawn here yet.
    if (elements.GetSize() != 1 || !elements[0])
        return false;
    Matrix3D world;
    elements[0]->GetTransformation(world);
    return AddDesign(part.GetDesignID(), world, part.GetMaterials(), part.GetDecorations(), kind);
}

bool BrickMeshSet::AddStoredPart(const StorageScene2::Part& part, u32 kind)
{
    if (part.bones.GetSize() != 1 || !part.bones[0])
        return false;
    return AddDesign(part.designID, part.bones[0]->transformation, part.materials, part.decorations, kind);
}

void BrickMeshSet::SetMaterial(Material* material)
{
    // Reaches only the meshes held now, decorations included; entries added later keep the
    // materials they were created with.
    for (Entry& entry : entries)
    {
        for (RefPointer<Mesh>& mesh : entry.meshes)
            mesh->SetMaterial(material);
    }
}

void BrickMeshSet::Render(RenderQueue& queue, const Matrix3D& eye) const
{
    for (const Entry& entry : entries)
    {
        // One key per entry, so all meshes of a brick are queued with the same distance.
        const float key = TranslationDistanceSquared(entry.transformation, eye);
        for (const RefPointer<Mesh>& mesh : entry.meshes)
            queue.Add(mesh.Get(), entry.transformation, key, 0, 1.0f);
    }
}

void BrickMeshSet::RenderAt(RenderQueue& queue, const Matrix3D& eye, const Matrix3D& move) const
{
    for (const Entry& entry : entries)
    {
        // The moved matrix lives only for this call: the entry and GetBounds() stay unmoved, and
        // the key follows the moved position.
        const Matrix3D world = move * entry.transformation;
        const float key = TranslationDistanceSquared(world, eye);
        for (const RefPointer<Mesh>& mesh : entry.meshes)
            queue.Add(mesh.Get(), world, key, 0, 1.0f);
    }
}

void BrickMeshSet::RenderAtTranslucent(RenderQueue& queue, const Matrix3D& eye, const Matrix3D& move) const
{
    for (const Entry& entry : entries)
    {
        const Matrix3D world = move * entry.transformation;
        const float key = TranslationDistanceSquared(world, eye);
        for (const RefPointer<Mesh>& mesh : entry.meshes)
            queue.AddFaded(mesh.Get(), world, key, 0, kTranslucentAlpha, false);
    }
}

void BrickMeshSet::Clear()
{
    // Entries and bounds are reset together to stay in step; the source is kept, so the set can be
    // filled again.
    entries.Clear();
    bounds.SetEmpty();
}

} // namespace VARO
