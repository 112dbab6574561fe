/*
 * Keeps the render data of a flexible part's surfaces in step with its look. A material change
 * swaps the material on drawables that already exist, while a decoration change makes a new decal
 * or drops the old one. Both work through flexSurfaces, so with that array empty only the base
 * class does anything.
 */
#include "KIVLib/BuildingView/KIVPart.h"

namespace VARO {

namespace {

constexpr u32 PlainMaterialKind = 0;

} // namespace

KIVPart::KIVPart(Primitive* definition, BrickConnectSceneManagerServices* manager)
    : Part(definition), sceneManager(manager)
{
}

void KIVPart::OnMaterialsChanged(const BasicArray<Pair<bool, u32>>& changes)
{
    Part::OnMaterialsChanged(changes);
    if (!sceneManager)
        return;
    // The changes are not consulted here: each surface with both an entry and a material slot is
    // compared again, so 3 entries and 2 materials cover surfaces 0 and 1.
    for (u32 surface = 0; surface < flexSurfaces.GetSize() && surface < GetNumberOfMaterials(); ++surface)
    {
        FlexSurface& flexSurface = flexSurfaces[surface];
        if (!flexSurface.mesh || !flexSurface.drawable)
            continue;
        Object* material = sceneManager->GetMaterial(GetMaterial(surface), PlainMaterialKind);
        if (material && material != flexSurface.drawable->GetMaterial())
            flexSurface.drawable->SetMaterial(material);
    }
}

void KIVPart::OnDecorationsChanged(const BasicArray<u32>& changedSurfaces)
{
    if (flexSurfaces.IsEmpty())
        return;
    for (u32 surface : changedSurfaces)
    {
        if (surface >= flexSurfaces.GetSize())
            continue;
        FlexSurface& flexSurface = flexSurfaces[surface];
        const u32 decoration = GetDecoration(surface);
        // Decoration 0 means none. That, a missing manager or a null decal material all end in the
        // old decal being dropped.
        Object* decalMaterial = decoration != 0 && sceneManager ? sceneManager->GetDecalMaterial(decoration) : nullptr;
        if (decalMaterial)
            flexSurface.decal = sceneManager->CreateSingleMesh(decalMaterial, flexSurface.mesh.Get());
        else
            flexSurface.decal = nullptr;
    }
}

} // namespace VARO
