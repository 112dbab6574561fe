/*
 * Edits the view's scene and keeps the view's own records (selection, flexible parts, wire data,
 * undo steps) in step with it. The delete and cut methods reduce their parts to whole bricks and
 * end in RemoveBricks, which clears up after each brick in ForgetRemovedBrick. New bricks enter
 * through InsertBricks or InsertSceneContent, which register what a removal forgets. Carried
 * content leaves through DetachParts and comes back through InsertSceneContent with pickedUp set,
 * so its registrations stay alive in between. Lists are copied before an edit wherever the edit
 * could change the caller's array.
 */
#include "KIVLib/BuildingView/BrickConnectSceneControl.h"
#include "Base/Assertions.h"

#include "Connectivity/Brick.h"
#include "Connectivity/Part.h"
#include "Connectivity/PrimitiveElement.h"
#include "Connectivity/PrimitiveElementBrick.h"
#include "Connectivity/Scene.h"
#include "KIVLib/BuildingView/KIVPart.h"
#include "KIVLib/Core/KIVModelFiles.h"
#include "KIVLib/BuildingView/UndoInsertSelection.h"
#include "KIVLib/Core/UndoManager.h"
#include "KIVLib/BuildingView/UndoMoveSnapshot.h"
#include "KIVLib/BuildingView/UndoRemoveSelection.h"

#include <cmath>

namespace VARO {

namespace {

// The bricks owning the elements, each once, in element order.
BasicArray<Brick*> OwnersOf(const BasicArray<RefPointer<PrimitiveElement>>& elements)
{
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

// Within this of the identity in every entry, dropped content went back where it was.
constexpr float kIdentityTolerance = 0.00001f;

bool IsIdentity(const Matrix3D& transform)
{
    const Matrix3D identity;
    for (int i = 0; i < 16; ++i)
    {
        if (std::fabs(transform.m[i] - identity.m[i]) > kIdentityTolerance)
            return false;
    }
    return true;
}

// The pointers are borrowed, so the source array has to outlive the result. Null entries are kept,
// which leaves both arrays matching index for index.
BasicArray<Part*> PlainParts(const BasicArray<RefPointer<Part>>& parts)
{
    BasicArray<Part*> plain;
    plain.Reserve(parts.GetSize());
    for (const RefPointer<Part>& part : parts)
        plain.Append(part.Get());
    return plain;
}

BasicArray<PrimitiveElement*> PlainElements(const BasicArray<RefPointer<PrimitiveElement>>& elements)
{
    BasicArray<PrimitiveElement*> plain;
    plain.Reserve(elements.GetSize());
    for (const RefPointer<PrimitiveElement>& element : elements)
        plain.Append(element.Get());
    return plain;
}

} // namespace

// Takes parts out of the scene to be carried, without recording an undo step: that is left to the
// drop in InsertSceneContent, which knows whether anything moved.
void BrickConnectSceneControl::DetachParts(const BasicArray<RefPointer<Part>>& parts, Scene* target)
{
    if (!scene || !target)
        return;
    BasicArray<RefPointer<Part>> expanded;
    // These are the flags ExpandToBricks passes too, so detaching and grouping grow a list of
    // parts in the same way.
    scene->ExpandParts(parts, expanded, true, false, true);
    if (expanded.IsEmpty())
        return;
    // Done only once there is something to extract: an empty expansion has already returned and
    // leaves the selection as it was.
    ClearSelection();
    BasicArray<RefPointer<PrimitiveElement>> elements;
    Scene::CollectElementsOfParts(expanded, elements);
    // A carried wire is drawn by the tool, not by the view.
    for (Brick* brick : OwnersOf(elements))
    {
        // The wire data is hidden and not removed, because the drop looks it up again by brick and
        // shows it. Bricks without wire data give null here.
        if (RefPointer<WireData>* wire = wireData.Lookup(brick))
            (*wire)->shown = false;
    }
    scene->ExtractElementsTo(expanded, target);
}

// Leaves the selection, the wire data and the undo history alone, since the view's scene keeps its
// parts.
void BrickConnectSceneControl::CopyParts(const BasicArray<RefPointer<Part>>& parts, Scene* target,
                                         Scene::CopyMaps& maps, bool copyGroups, u32 flags)
{
    if (!scene || !target)
        return;
    scene->CopyParts(PlainParts(parts), target, maps, copyGroups, flags);
}

// Two paths: picked-up content still has its flexible parts and wires registered from before
// DetachParts, so it only needs its wires shown again; new content has to be registered here
// first.
void BrickConnectSceneControl::InsertSceneContent(Scene* content, const Scene::ConnectionResult& placement,
                                                  bool pickedUp)
{
    VARO_ASSERT(!modelLoad.IsRunning(), "the scene is edited while the loading thread fills it");
    if (!scene || !content)
        return;
    if (pickedUp)
    {
        // Taken before the merge: where the bricks stood when they were picked up.
        if (!IsIdentity(placement.transformation) && undoManager)
        {
            ElementTransforms before;
            content->GetElementTransformations(PlainElements(content->GetPrimitiveElements()), before);
            undoManager->Add(Make<UndoMoveSnapshot>(this, before, false).Get());
        }
        for (Brick* brick : OwnersOf(content->GetPrimitiveElements()))
        {
            if (RefPointer<WireData>* wire = wireData.Lookup(brick))
                (*wire)->shown = true;
        }
        scene->MergeIfNotEmpty(content, placement);
        return;
    }
    Scene::UpdateScope update(scene.Get());
    // The list is copied: the merge empties the content scene.
    const BasicArray<RefPointer<Brick>> bricks = content->GetBricks();
    // The step gets the copied list, which stays filled after the merge has emptied the content
    // scene.
    if (undoManager)
        undoManager->Add(Make<UndoInsertSelection>(this, bricks).Get());
    for (const RefPointer<Brick>& brick : bricks)
    {
        for (const RefPointer<Part>& part : brick->GetParts())
            AddFlexPart(part.Get());
        AddWireData(brick.Get());
    }
    scene->Merge(content, placement);
}

// Removal and its undo.

void BrickConnectSceneControl::RemoveBricks(const BasicArray<RefPointer<Brick>>& bricks)
{
    VARO_ASSERT(!modelLoad.IsRunning(), "the scene is edited while the loading thread fills it");
    if (!scene || bricks.IsEmpty())
        return;
    // The array may belong to an undo step that the manager drops while this runs.
    const BasicArray<RefPointer<Brick>> removed = bricks;
    // Making the step takes the parts out of their groups before the bricks leave.
    const RefPointer<UndoRemoveSelection> step = Make<UndoRemoveSelection>(this, removed);
    // The step is built even when there is no manager to keep it, because building it is what
    // ungroups the parts.
    if (undoManager)
        undoManager->Add(step.Get());
    Scene::UpdateScope update(scene.Get());
    scene->RemoveBricks(removed);
    // The size before is compared with the size after. With 5 parts selected, losing 2 sends only
    // OnSelectionChanged, losing all 5 sends the empty notice first and then the change, and
    // losing none sends neither.
    const u32 selectedBefore = selection.GetSize();
    for (const RefPointer<Brick>& brick : removed)
        ForgetRemovedBrick(brick.Get());
    if (selectedBefore != 0 && selection.IsEmpty())
        ViewNotifier::Notify(&BrickConnectSceneControlObserver::OnSelectionEmptyChanged, true);
    if (selectedBefore != selection.GetSize())
        ViewNotifier::Notify(&BrickConnectSceneControlObserver::OnSelectionChanged, selection);
    UpdateSelectionOutline();
}

// Drops what the view holds about one brick. It sends no notifications, so that RemoveBricks can
// report a change of the selection once for the whole list.
void BrickConnectSceneControl::ForgetRemovedBrick(Brick* brick)
{
    // A brick brought back by undo would otherwise return hidden.
    brick->SetHidden(false);
    RemoveWireData(brick);
    for (const RefPointer<Part>& part : brick->GetParts())
    {
        if (auto* kivPart = dynamic_cast<KIVPart*>(part.Get()))
            flexParts.RemoveUnordered(kivPart);
        // Each call takes out one entry, so the loop runs until none is left, in case a part is
        // listed more than once.
        while (selection.RemoveUnordered(part))
        {
        }
    }
}

void BrickConnectSceneControl::RemoveBrick(Brick* brick)
{
    if (!brick)
        return;
    BasicArray<RefPointer<Brick>> one;
    one.Append(RefPointer<Brick>(brick));
    RemoveBricks(one);
}

// A part stands for its brick here: naming one part deletes the brick with its other parts.
void BrickConnectSceneControl::DeleteParts(const BasicArray<RefPointer<Part>>& parts)
{
    BasicArray<RefPointer<Brick>> bricks;
    Scene::CollectBricksOfParts(PlainParts(parts), bricks);
    RemoveBricks(bricks);
}

void BrickConnectSceneControl::DeleteSelection()
{
    // A copy: the removal edits the selection.
    const BasicArray<RefPointer<Part>> selected = selection;
    DeleteParts(selected);
}

void BrickConnectSceneControl::CreatePrimitiveElementBricks(const BasicArray<RefPointer<Part>>& parts,
                                                            BasicArray<RefPointer<PrimitiveElementBrick>>& out)
{
    KIVModelFiles::CreatePrimitiveElementBricks(PlainParts(parts), out);
}

void BrickConnectSceneControl::CutBricks(const BasicArray<RefPointer<Part>>& parts,
                                         BasicArray<RefPointer<PrimitiveElementBrick>>& out)
{
    // The caller may pass the selection itself, which the deletion empties while it runs.
    const BasicArray<RefPointer<Part>> cut = parts;
    // Has to come before the deletion, which takes the parts out of their groups and out of the
    // scene.
    CreatePrimitiveElementBricks(cut, out);
    DeleteParts(cut);
}

void BrickConnectSceneControl::InsertBricks(const BasicArray<RefPointer<Brick>>& bricks)
{
    VARO_ASSERT(!modelLoad.IsRunning(), "the scene is edited while the loading thread fills it");
    if (!scene)
        return;
    // Copied for the same reason as in RemoveBricks: the array can belong to an undo step.
    const BasicArray<RefPointer<Brick>> inserted = bricks;
    Scene::UpdateScope update(scene.Get());
    BasicArray<RefPointer<Brick>> notInserted;
    scene->BatchInsert(inserted, notInserted, nullptr, false, nullptr);
    for (const RefPointer<Brick>& brick : inserted)
    {
        // Restores what ForgetRemovedBrick dropped, so that undoing a removal brings back flexible
        // parts and wires as well.
        for (const RefPointer<Part>& part : brick->GetParts())
            AddFlexPart(part.Get());
        AddWireData(brick.Get());
    }
    if (undoManager)
        undoManager->Add(Make<UndoInsertSelection>(this, inserted).Get());
}

// Without a scene the answer is false and the result is left untouched.
bool BrickConnectSceneControl::GetConnectionsAt(const BasicArray<RigidElement*>& elements,
                                                Scene::ConnectionResult& result)
{
    return scene && scene->GetConnectionsAt(elements, result);
}

// Records no undo step and registers nothing with the view; without a scene, notPlaced keeps
// whatever the caller had in it.
void BrickConnectSceneControl::ReinsertBricks(const Scene::ConnectionResult& connections,
                                              BasicArray<RefPointer<Brick>>& notPlaced)
{
    if (scene)
        scene->Reinsert(connections, notPlaced);
}

} // namespace VARO
