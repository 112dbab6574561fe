/*
 * Turns brick designs into entries of render meshes and hands those to a render queue. The Add
 * methods for scene parts, stored parts and brick records reduce their input to a design number
 * with either one matrix or a list of bone matrices. The static Collect functions then let the
 * design's bone count choose between rigid meshes and meshes skinned by bones. AddEntry stores the
 * result and widens the shared bounds. The render methods only read the entries, so all adding
 * comes before drawing.
 */
#include "KIVLib/BuildingView/BrickMeshSet.h"

#include "Connectivity/PaletteBrickPart.h"
#include "Connectivity/Part.h"
#include "Connectivity/PrimitiveElement.h"
#include "Connectivity/PrimitiveElementBrick.h"
#include "KIVLib/BuildingView/BrickMeshSource.h"
#include "Render/OpenGLRender/Mesh.h"
#include "Render/OpenGLRender/RenderQueue.h"

#include <algorithm>

namespace VARO {

namespace {

constexpr float kTranslucentAlpha = 0.5f;

// A slot without a colour of its own (none listed, or 0) takes the first one.
u32 MaterialOfSlot(const BasicArray<u32>& materials, u32 slot)
{
    // With materials {21, 0}, slot 1 and slot 5 both get 21. If the first entry is itself 0, the
    // result is 0.
    if (slot < materials.GetSize() && materials[slot] != 0)
        return materials[slot];
    return materials.IsEmpty() ? 0 : materials[0];
}

bool IsEmptyBox(const BoundingBox& box)
{
    // One inverted axis is enough to make a box empty; a flat box, with min equal to max, still
    // counts as filled.
    return box.min.x > box.max.x || box.min.y > box.max.y || box.min.z > box.max.z;
}

} // namespace

// The source is held as a plain pointer and must outlive the adds that use it. Null is accepted,
// and then AddDesign and AddFlexDesign return false.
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
    // The empty bone list makes PlaceBones fall back to the design's default transformations.
    if (design.boneCount >= 2)
        return CollectFlexMeshes(from, design, designID, BasicArray<Matrix3D>(), materials, decorations, kind,
                                 meshes, box);
    return CollectRigidMeshes(from, design, designID, materials, decorations, kind, meshes, box);
}

bool BrickMeshSet::CollectFlexDesignMeshes(BrickMeshSource& from, u32 designID,
                                           const BasicArray<Matrix3D>& bones,
                                           const BasicArray<u32>& materials,
                                           const BasicArray<u32>& decorations, u32 kind,
                                           BasicArray<RefPointer<Mesh>>& meshes, BoundingBox& box)
{
    BrickMeshSource::Design design;
    if (!from.GetDesign(designID, design))
        return false;
    // The design's own bone count chooses the path, not the length of the list given.
    if (design.boneCount < 2)
        return CollectRigidMeshes(from, design, designID, materials, decorations, kind, meshes, box);
    return CollectFlexMeshes(from, design, designID, bones, materials, decorations, kind, meshes, box);
}

bool BrickMeshSet::CollectRigidMeshes(BrickMeshSource& from, const BrickMeshSource::Design& design,
                                      u32 designID, const BasicArray<u32>& materials,
                                      const BasicArray<u32>& decorations, u32 kind,
                                      BasicArray<RefPointer<Mesh>>& meshes, BoundingBox& box)
{
    // A slot count of 0 is still built as one slot.
    const u32 slots = std::max<u32>(design.slotCount, 1);
    // Gathered apart from the caller's list, so that if slot 0 succeeds and slot 1 fails, nothing
    // has been appended to meshes.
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
        // A missing decoration mesh is simply left out, whereas a missing part mesh above fails
        // the whole design.
        if (RefPointer<Mesh> mesh = from.CreateDecorationMesh(designID, slot, decorations[slot]))
            collected.Append(mesh);
    }
    for (const RefPointer<Mesh>& mesh : collected)
        meshes.Append(mesh);
    // Written only on success, and in the design's own frame; AddEntry moves it to where the entry
    // stands.
    box = design.bounds;
    return true;
}

bool BrickMeshSet::CollectFlexMeshes(BrickMeshSource& from, const BrickMeshSource::Design& design,
                                     u32 designID, const BasicArray<Matrix3D>& bones,
                                     const BasicArray<u32>& materials, const BasicArray<u32>& decorations,
                                     u32 kind, BasicArray<RefPointer<Mesh>>& meshes, BoundingBox& box)
{
    BasicArray<Matrix3D> placed;
    // Settled before any mesh is made, since each slot below is skinned by the full list of placed
    // bones.
    if (!PlaceBones(design, bones, placed))
        return false;
    const u32 slots = std::max<u32>(design.slotCount, 1);
    BasicArray<RefPointer<Mesh>> collected;
    for (u32 slot = 0; slot < slots; ++slot)
    {
        Material* material = from.GetMaterial(MaterialOfSlot(materials, slot), kind);
        // A missing material fails the whole design, but a slot without geometry, further down, is
        // merely skipped. A design whose slots all lack geometry therefore succeeds with no
        // meshes.
        if (!material)
            return false;
        // Slot 0 carries no decoration; a decoration without a material is left off.
        const u32 decoration = slot >= 1 && slot < decorations.GetSize() ? decorations[slot] : 0;
        Material* decal = decoration != 0 ? from.GetDecalMaterial(decoration) : nullptr;
        RefPointer<Mesh> mesh;
        RefPointer<Mesh> decalMesh;
        if (!from.CreateFlexPartMeshes(designID, slot, placed, material, decal, mesh, decalMesh))
            continue;
        if (mesh)
            collected.Append(mesh);
        if (decalMesh)
            collected.Append(decalMesh);
    }
    for (const RefPointer<Mesh>& mesh : collected)
        meshes.Append(mesh);
    // Each bone's own box where its transformation puts it, so the set frames every bone.
    box.SetEmpty();
    // Stops at the shorter list, so a bone without a box of its own adds nothing. With no boxes at
    // all the result stays empty, which AddEntry checks for.
    for (u32 bone = 0; bone < placed.GetSize() && bone < design.boneBounds.GetSize(); ++bone)
        box.Union(design.boneBounds[bone] * placed[bone]);
    return true;
}

// Settles one matrix per bone. For a design of three bones: three given are copied, none gives the
// three defaults, one matrix M gives M * default for each bone, and two or four are refused.
bool BrickMeshSet::PlaceBones(const BrickMeshSource::Design& design, const BasicArray<Matrix3D>& bones,
                              BasicArray<Matrix3D>& placed)
{
    const BasicArray<Matrix3D>& defaults = design.boneTransformations;
    // Tested first, so a full list is accepted even when the design has no default
    // transformations.
    if (bones.GetSize() == design.boneCount)
    {
        placed = bones;
        return true;
    }
    if (defaults.GetSize() != design.boneCount || bones.GetSize() > 1)
        return false;
    placed.Clear();
    // The single matrix goes on the left, the same order in which RenderAt combines move with an
    // entry's transformation.
    for (const Matrix3D& bone : defaults)
        placed.Append(bones.IsEmpty() ? bone : bones[0] * bone);
    return true;
}

void BrickMeshSet::AddEntry(const Entry& entry, const BoundingBox& box)
{
    entries.Append(entry);
    // An entry with an empty box is still kept and drawn; it only leaves the bounds as they were.
    if (!IsEmptyBox(box))
        bounds.Union(box * entry.transformation);
}

bool BrickMeshSet::AddDesign(u32 designID, const Matrix3D& transformation, const BasicArray<u32>& materials,
                             const BasicArray<u32>& decorations, u32 kind)
{
    if (!source)
        return false;
    Entry entry;
    entry.transformation = transformation;
    BoundingBox box;
    // The entry is filled locally and stored only after this succeeds, which is how a failed add
    // leaves the set unchanged.
    if (!CollectDesignMeshes(*source, designID, materials, decorations, kind, entry.meshes, box))
        return false;
    AddEntry(entry, box);
    return true;
}

bool BrickMeshSet::AddFlexDesign(u32 designID, const BasicArray<Matrix3D>& bones,
                                 const BasicArray<u32>& materials, const BasicArray<u32>& decorations,
                                 u32 kind)
{
    if (!source)
        return false;
    // The bones already place the meshes and the box in the set's frame, so moving them again by
    // an entry transformation would place them twice.
    Entry entry;
    BoundingBox box;
    if (!CollectFlexDesignMeshes(*source, designID, bones, materials, decorations, kind, entry.meshes, box))
        return false;
    AddEntry(entry, box);
    return true;
}

bool BrickMeshSet::AddPart(Part& part, u32 kind)
{
    const BasicArray<RefPointer<PrimitiveElement>>& elements = part.GetElements();
    if (elements.IsEmpty() || !elements[0])
        return false;
    // A single element moves the whole design; with more, each element supplies the matrix of one
    // bone.
    if (elements.GetSize() < 2)
    {
        Matrix3D world;
        elements[0]->GetTransformation(world);
        return AddDesign(part.GetDesignID(), world, part.GetMaterials(), part.GetDecorations(), kind);
    }
    BasicArray<Matrix3D> bones;
    bones.Resize(elements.GetSize(), Matrix3D());
    for (const RefPointer<PrimitiveElement>& element : elements)
    {
        // Elements are sorted by their bone number, not their place in the list: if the first one
        // names bone 1, it fills bones[1]. A null element or a number past the end is skipped, and
        // the bone it would have filled keeps its initial matrix.
        if (element && element->GetBone() < bones.GetSize())
            element->GetTransformation(bones[element->GetBone()]);
    }
    return AddFlexDesign(part.GetDesignID(), bones, part.GetMaterials(), part.GetDecorations(), kind);
}

bool BrickMeshSet::AddStoredPart(const StorageScene2::Part& part, u32 kind)
{
    if (part.bones.IsEmpty())
        return false;
    if (part.bones.GetSize() == 1)
    {
        if (!part.bones[0])
            return false;
        return AddDesign(part.designID, part.bones[0]->transformation, part.materials, part.decorations,
                         kind);
    }
    BasicArray<Matrix3D> bones;
    for (const RefPointer<StorageScene2::Bone>& bone : part.bones)
    {
        // Here the list order is the bone order, so a missing bone cannot be skipped without
        // shifting the later ones; the part is refused instead.
        if (!bone)
            return false;
        bones.Append(bone->transformation);
    }
    return AddFlexDesign(part.designID, bones, part.materials, part.decorations, kind);
}

bool BrickMeshSet::AddBrickPart(const PrimitiveElementBrick& brick, u32 index, u32 kind)
{
    const BasicArray<Matrix3D>& bones = brick.GetPartTransformations(index);
    const u32 designID = brick.GetPart(index)->designID;
    const BasicArray<u32>& materials = brick.GetPartMaterials(index);
    const BasicArray<u32>& decorations = brick.GetPartDecorations(index);
    // A part without any transformation is placed by a default Matrix3D.
    if (bones.GetSize() < 2)
        return AddDesign(designID, bones.IsEmpty() ? Matrix3D() : bones[0], materials, decorations, kind);
    return AddFlexDesign(designID, bones, materials, decorations, kind);
}

// Decoration meshes are changed too, so they no longer stand out from the brick. Entries added
// afterwards keep the materials they were collected with. The meshes need no null check because
// the Collect functions append none that are null.
void BrickMeshSet::SetMaterial(Material* material)
{
    for (Entry& entry : entries)
    {
        for (RefPointer<Mesh>& mesh : entry.meshes)
            mesh->SetMaterial(material);
    }
}

void BrickMeshSet::Render(RenderQueue& queue, const Matrix3D& eye) const
{
    QueueEntries(queue, eye, 0, entries.GetSize(), MeshChoice::All);
}

void BrickMeshSet::RenderOpaque(RenderQueue& queue, const Matrix3D& eye, u32 first, u32 end) const
{
    QueueEntries(queue, eye, first, end, MeshChoice::Opaque);
}

void BrickMeshSet::RenderSeeThrough(RenderQueue& queue, const Matrix3D& eye) const
{
    QueueEntries(queue, eye, 0, entries.GetSize(), MeshChoice::SeeThrough);
}

void BrickMeshSet::QueueEntries(RenderQueue& queue, const Matrix3D& eye, u32 first, u32 end,
                                MeshChoice choice) const
{
    // An end past the last entry is cut off, so ten entries can be drawn as slices [0, 4), [4, 8)
    // and [8, 12).
    for (u32 i = first; i < end && i < entries.GetSize(); ++i)
    {
        const Entry& entry = entries[i];
        // One key serves all meshes of an entry. The squared distance orders entries just as the
        // distance would, without a square root.
        const float key = TranslationDistanceSquared(entry.transformation, eye);
        for (const RefPointer<Mesh>& mesh : entry.meshes)
        {
            // Opaque keeps meshes whose IsOpaque is true and SeeThrough those where it is false.
            // Each mesh thus belongs to exactly one of the two passes, and slices that cover every
            // entry once draw nothing twice.
            if (choice == MeshChoice::All || mesh->IsOpaque() == (choice == MeshChoice::Opaque))
                queue.Add(mesh.Get(), entry.transformation, key, 0, 1.0f);
        }
    }
}

void BrickMeshSet::RenderAt(RenderQueue& queue, const Matrix3D& eye, const Matrix3D& move) const
{
    for (const Entry& entry : entries)
    {
        // The stored transformation stays untouched, so the same set can be drawn at another move
        // next time. The key is taken from the moved position.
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
        // Every mesh is faded by the same alpha, whether or not it is opaque.
        for (const RefPointer<Mesh>& mesh : entry.meshes)
            queue.AddFaded(mesh.Get(), world, key, 0, kTranslucentAlpha, false);
    }
}

void BrickMeshSet::Clear()
{
    entries.Clear();
    // Bounds only grow while entries are added, so they must be emptied together with the entries.
    // The source is kept, and the set can be filled again.
    bounds.SetEmpty();
}

} // namespace VARO
