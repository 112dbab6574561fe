/*
 * Keeps the materials, decorations and bone elements of one placed primitive and passes changes
 * on. Material writes run through SetSurface and SetEntry, which gather the transparency flips for
 * OnMaterialsChanged; decorations are compared with the old list, then replaced. A material or
 * decoration setter that changes nothing notifies nobody. The scene is reached through the element
 * in slot 0, so while that slot is empty the scene is not told of changes.
 */
#include "Connectivity/Part.h"

#include "Base/Geometry/BoundingBox.h"
#include "BrickDatabase/BrickDatabase.h"
#include "Connectivity/Brick.h"
#include "Connectivity/BrickGroup.h"
#include "Connectivity/PrimitiveElement.h"
#include "Connectivity/PrimitiveRigidElement.h"
#include "Connectivity/Scene.h"

#include <algorithm>

namespace VARO {

Part::Part(Primitive* definition) : primitive(definition)
{
    elements.Resize(definition->GetBoneCount());
    // One entry at least, so that entry 0, the fallback of GetMaterial, exists even for a
    // primitive with no decoration faces.
    materials.Resize(std::max<u32>(definition->GetDecorationFaceCount(), 1), 0);
}

u32 Part::GetDesignID()
{
    return primitive->GetDesignID();
}

u32 Part::GetMaterial(u32 index)
{
    // index is not checked and must lie below GetNumberOfMaterials. An unset entry takes entry 0:
    // with materials 5, 0, 7, index 1 gives 5.
    const u32 material = materials[index];
    return material != 0 ? material : materials[0];
}

u32 Part::GetDecoration(u32 index)
{
    return index < decorations.GetSize() ? decorations[index] : 0;
}

bool Part::IsFlexible()
{
    return primitive->GetBoneCount() > 1;
}

void Part::GetBoundingBox(BoundingBox& box, bool /*world*/)
{
    box.SetEmpty();
    for (const RefPointer<PrimitiveElement>& element : elements)
    {
        if (!element)
            continue;
        BoundingBox boneBox;
        element->GetBoundingBox(boneBox, false);
        Matrix3D world;
        element->GetTransformation(world);
        box.Union(boneBox * world);
    }
}

Scene* Part::GetScene()
{
    return !elements.IsEmpty() && elements[0] ? elements[0]->GetScene() : nullptr;
}

void Part::GetOrientedBoundingBox(BoundingBox& box, Matrix3D& transformation)
{
    if (elements.GetSize() == 1 && elements[0])
    {
        box = primitive->GetBoundingBox();
        elements[0]->GetTransformation(transformation);
        return;
    }
    GetBoundingBox(box, true);
    transformation.SetIdentity();
}

bool Part::IsTransparent(u32 material) const
{
    // Without a database every material counts as opaque, so no transparency change is recorded.
    const BrickDatabase* database = primitive->GetDatabase();
    return database && database->IsMaterialTransparent(material);
}

BasicArray<Pair<bool, u32>> Part::NoChanges() const
{
    BasicArray<Pair<bool, u32>> changes;
    changes.Resize(materials.GetSize(), Pair<bool, u32>{false, 0});
    return changes;
}

bool Part::SetEntry(u32 entry, u32 material, BasicArray<Pair<bool, u32>>& changes)
{
    const u32 old = materials[entry];
    if (old == material)
        return false;
    const bool nowTransparent = IsTransparent(material);
    // Only a flip is noted: opaque to transparent gives (true, 0x100), the way back (true, 0). A
    // swap between two opaque materials leaves (false, 0) yet still returns true.
    if (IsTransparent(old) != nowTransparent)
        changes[entry] = Pair<bool, u32>{true, nowTransparent ? TransparentMark : 0};
    materials[entry] = material;
    return true;
}

bool Part::SetSurface(u32 surface, u32 material, BasicArray<Pair<bool, u32>>& changes)
{
    const BasicArray<u32>& redirects = primitive->GetSubMaterialRedirectTable();
    if (redirects.IsEmpty())
        return surface < materials.GetSize() && SetEntry(surface, material, changes);
    // With redirects 0, 1, 1, setting surface 2 writes entries 1 and 2, while surface 0, or one
    // past the table, writes entry 0 alone. Material 0 is refused there, so this path cannot clear
    // the entry that others fall back on.
    const u32 redirectGroup = surface < redirects.GetSize() ? redirects[surface] : 0;
    if (redirectGroup == 0)
        return material != 0 && SetEntry(0, material, changes);
    // The surfaces of one redirect group always share a material.
    bool changed = false;
    for (u32 entry = 0; entry < materials.GetSize() && entry < redirects.GetSize(); ++entry)
    {
        // SetEntry stands left of the || so that it runs for each entry of the group; the other
        // way round, the first change would skip the rest.
        if (redirects[entry] == redirectGroup)
            changed = SetEntry(entry, material, changes) || changed;
    }
    return changed;
}

void Part::SetSubMaterial(u32 surface, u32 material)
{
    BasicArray<Pair<bool, u32>> changes = NoChanges();
    if (SetSurface(surface, material, changes))
        OnMaterialsChanged(changes);
}

void Part::SetMaterials(const BasicArray<u32>& newMaterials)
{
    BasicArray<Pair<bool, u32>> changes = NoChanges();
    bool changed = false;
    const u32 count = std::min(materials.GetSize(), newMaterials.GetSize());
    // Surfaces of one redirect group overwrite each other in turn, so the last one's material
    // stays.
    for (u32 surface = 0; surface < count; ++surface)
        changed = SetSurface(surface, newMaterials[surface], changes) || changed;
    if (changed)
        OnMaterialsChanged(changes);
}

void Part::OnMaterialsChanged(const BasicArray<Pair<bool, u32>>& changes)
{
    for (const RefPointer<PrimitiveElement>& element : elements)
    {
        if (element)
            element->OnMaterialsChanged(changes);
    }
    Scene* scene = GetScene();
    if (scene && scene->trackGroupMaterialChanges && group)
        scene->MarkGroupChanged(group);
}

void Part::SetDecorations(const BasicArray<u32>& newDecorations)
{
    const u32 surfaceCount = primitive->GetDecorationFaceCount();
    BasicArray<u32> changedSurfaces;
    for (u32 surface = 0; surface < surfaceCount; ++surface)
    {
        const u32 newDecoration = surface < newDecorations.GetSize() ? newDecorations[surface] : 0;
        // Compared before the list is rebuilt, since GetDecoration reads the old one. Old 4 and
        // new 4, 8 on three surfaces report surface 1 and store 4, 8, 0.
        if (GetDecoration(surface) != newDecoration)
            changedSurfaces.Append(surface);
    }
    decorations.Clear();
    for (u32 surface = 0; surface < surfaceCount; ++surface)
        decorations.Append(surface < newDecorations.GetSize() ? newDecorations[surface] : 0);
    if (changedSurfaces.IsEmpty())
        return;
    Scene* scene = GetScene();
    if (scene && scene->trackDecorationChanges)
    {
        for (const RefPointer<PrimitiveElement>& element : elements)
        {
            if (element && element->GetPrimitiveRigidElement())
                scene->MarkRigidElementChanged(element->GetPrimitiveRigidElement()->GetRigidElement());
        }
    }
    OnDecorationsChanged(changedSurfaces);
}

void Part::OnDecorationsChanged(const BasicArray<u32>& /*changedSurfaces*/) {}

void Part::SetGroup(BrickGroup* newGroup)
{
    if (newGroup == group)
        return;
    // RemovePart may give up the last other reference to this part; the local one keeps it alive
    // until the new group has been told.
    RefPointer<Part> keepAlive(this);
    if (group)
        group->RemovePart(this);
    group = newGroup;
    if (group)
        group->AddPart(this);
}

void Part::SetBrick(Brick* newBrick)
{
    if (newBrick == brick)
        return;
    RefPointer<Part> keepAlive(this);
    if (newBrick)
        newBrick->AppendPart(this);
    if (brick)
        brick->RemovePart(this);
    brick = newBrick;
}

void Part::SetElement(u32 bone, PrimitiveElement* element)
{
    elements[bone] = element;
    if (element)
        element->SetPart(this);
}

Part::~Part() = default;

} // namespace VARO
