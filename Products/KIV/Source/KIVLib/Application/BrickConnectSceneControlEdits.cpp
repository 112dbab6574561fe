/*
 * Moves and copies parts between the view's scene and another one, keeping the wire data of the
 * view in step. DetachParts hands parts to a target scene and hides their wires;
 * InsertSceneContent with pickedUp set shows them again and merges the parts back. Content that
 * was not picked up gets its flex and wire data registered first.
 */
#include "KIVLib/Application/BrickConnectSceneControl.h"

#include "Connectivity/Brick.h"
#include "Connectivity/Part.h"
#include "Connectivity/PrimitiveElement.h"
#include "Connectivity/Scene.h"

namespace VARO {

namespace {

// The bricks owning the elements, each once, in element order.
BasicArray<Brick*> OwnersOf(const BasicArray<RefPointer<PrimitiveElement>>& elements)
{
    // A brick with several elements in the list is entered at its first one. Null elements, and
    // those without a part or brick, are skipped.
    BasicArray<Brick*> owners;
    for (const RefPointer<PrimitiveElement>& element : elements)
    {
        Part* part = element ? element->GetPart() : nullptr;
        Brick* brick = part ? part->GetBrick() : nullptr;
        if (brick && !owners.Contains(brick))
            owners.Append(brick);
    }
    return owners;
}

} // namespace

void BrickConnectSceneControl::DetachParts(const BasicArray<RefPointer<Part>>& parts, Scene* target)
{
    if (!scene || !target)
        return;
    BasicArray<RefPointer<Part>> expanded;
    scene->ExpandParts(parts, expanded, true, false, true);
    if (expanded.IsEmpty())
        return;
    // Cleared after the expansion, since the caller may pass the selection itself as the parts.
    // When nothing is left to detach, the selection stays as it was.
    ClearSelection();
    BasicArray<RefPointer<PrimitiveElement>> elements;
    Scene::CollectElementsOfParts(expanded, elements);
    // A carried wire is drawn by the tool, not by the view.
    for (Brick* brick : OwnersOf(elements))
    {
        if (RefPointer<WireData>* wire = wireData.Lookup(brick))
            (*wire)->shown = false;
    }
    scene->ExtractElementsTo(expanded, target);
}

void BrickConnectSceneControl::CopyParts(const BasicArray<RefPointer<Part>>& parts, Scene* target,
                                         Scene::CopyMaps& maps, bool copyGroups, u32 flags)
{
    if (!scene || !target)
        return;
    BasicArray<Part*> plain;
    for (const RefPointer<Part>& part : parts)
        plain.Append(part.Get());
    scene->CopyParts(plain, target, maps, copyGroups, flags);
}

void BrickConnectSceneControl::InsertSceneContent(Scene* content, const Scene::ConnectionResult& placement,
                                                  bool pickedUp)
{
    if (!scene || !content)
        return;
    // Picked-up bricks may still have their wire data in the view, so it is only switched back on,
    // not added a second time.
    if (pickedUp)
    {
        for (Brick* brick : OwnersOf(content->GetPrimitiveElements()))
        {
            if (RefPointer<WireData>* wire = wireData.Lookup(brick))
                (*wire)->shown = true;
        }
        scene->MergeIfNotEmpty(content, placement);
        return;
    }
    // The null checks and the pickedUp return come before this, so BeginUpdate is matched by the
    // EndUpdate below.
    scene->BeginUpdate();
    // The list is copied: the merge empties the content scene.
    const BasicArray<RefPointer<Brick>> bricks = content->GetBricks();
    for (const RefPointer<Brick>& brick : bricks)
    {
        for (const RefPointer<Part>& part : brick->GetParts())
            AddFlexPart(part.Get());
        AddWireData(brick.Get());
    }
    scene->Merge(content, placement);
    scene->EndUpdate();
}

} // namespace VARO
