/*
 * Changes the materials and decorations of parts already in the building view, as one step that
 * can be undone. The public ways in, which paint one surface, paint whole parts or the selection,
 * or copy a palette or element brick, only build a list of parts and a matching list of
 * descriptions. Both go to SetPartDescriptions, which checks the pairs, saves the old state in an
 * undo step and applies the new one. It then looks up a new palette brick for the bricks
 * concerned, tells the observers and refreshes the used brick counts.
 */
#include "KIVLib/BuildingView/BrickConnectSceneControl.h"

#include "BrickDatabase/Primitive.h"
#include "Connectivity/Brick.h"
#include "Connectivity/PaletteBrickPart.h"
#include "Connectivity/Part.h"
#include "Connectivity/PrimitiveElementBrick.h"
#include "KIVLib/BuildingView/BrickConnectSceneManager.h"
#include "KIVLib/Core/KIVBrick.h"
#include "KIVLib/Core/UndoManager.h"
#include "KIVLib/BuildingView/UndoPartDescription.h"
#include "KIVLib/Core/BrickPalette.h"
#include "KIVLib/Core/SceneBrickRecord.h"

namespace VARO {

namespace {

// Whether applying the description would change what the part stores. Decoration
// surface 0 is never compared.
bool DescriptionChangesPart(Part& part, const BrickConnectSceneControl::PartDescription& description)
{
    // Only indices that both lists have are compared, so a list of another length does not count
    // as a change by itself.
    const BasicArray<u32>& stored = part.GetMaterials();
    for (u32 j = 0; j < description.materials.GetSize() && j < stored.GetSize(); ++j)
    {
        if (description.materials[j] != stored[j])
            return true;
    }
    const u32 decorationSurfaces = part.GetPrimitive() ? part.GetPrimitive()->GetDecorationFaceCount() : 0;
    for (u32 j = 1; j < decorationSurfaces; ++j)
    {
        // A decoration list that is too short reads as 0 for the missing surfaces. With
        // decorations {0, 4} and three surfaces, surface 2 is wanted as 0, so a part storing 6
        // there counts as changed.
        const u32 wanted = j < description.decorations.GetSize() ? description.decorations[j] : 0;
        if (wanted != part.GetDecoration(j))
            return true;
    }
    return false;
}

// Each part of the brick with the index of the first pattern part of its design; parts
// without one are left out.
BasicArray<Pair<RefPointer<Part>, u32>> MatchPartsByDesign(Brick& brick, AbstractPaletteBrick& pattern)
{
    BasicArray<Pair<RefPointer<Part>, u32>> matches;
    for (const RefPointer<Part>& part : brick.GetParts())
    {
        // The search restarts at 0 for each part and pattern parts are not used up. With pattern
        // designs 10, 20, 10 and brick parts 10, 10, 20, the indices are 0, 0, 1, so both parts of
        // design 10 follow pattern part 0.
        for (u32 i = 0; i < pattern.GetNumberOfParts(); ++i)
        {
            PaletteBrickPart* candidate = pattern.GetPart(i);
            if (candidate && candidate->GetDesignID() == part->GetDesignID())
            {
                matches.Append({part, i});
                break;
            }
        }
    }
    return matches;
}

} // namespace

// A null part gives an empty description instead of failing; FitsPart later turns the null part
// away.
BrickConnectSceneControl::PartDescription BrickConnectSceneControl::GetPartDescription(Part* part)
{
    PartDescription description;
    if (part)
    {
        description.materials = part->GetMaterials();
        description.decorations = part->GetDecorations();
    }
    return description;
}

BrickConnectSceneControl::PartDescription
BrickConnectSceneControl::GetElementBrickPartDescription(PrimitiveElementBrick* elementBrick, u32 index)
{
    PartDescription description;
    // An index past the element brick's parts leaves the description empty. FitsPart then refuses
    // it for a part that has materials, and SetPartDescriptions drops the whole call.
    if (elementBrick && index < elementBrick->GetNumberOfParts())
    {
        description.materials = elementBrick->GetPartMaterials(index);
        description.decorations = elementBrick->GetPartDecorations(index);
    }
    return description;
}

// Only the number of materials has to agree; the length of the decoration list is not checked
// here.
bool BrickConnectSceneControl::FitsPart(Part* part, const PartDescription& description) const
{
    return part && description.materials.GetSize() == part->GetMaterials().GetSize();
}

void BrickConnectSceneControl::SetPartDescriptions(const BasicArray<RefPointer<Part>>& parts,
                                                   const BasicArray<PartDescription>& descriptions)
{
    // All or nothing: the two arrays are paired by index, and every pair is checked before the
    // first part is touched, so a null or unfitting part leaves the scene and the undo history as
    // they were.
    if (!scene || parts.IsEmpty() || parts.GetSize() != descriptions.GetSize())
        return;
    for (u32 i = 0; i < parts.GetSize(); ++i)
    {
        // A description that leaves surfaces without a material would be applied in part.
        if (!FitsPart(parts[i].Get(), descriptions[i]))
            return;
    }
    // Copies: the arrays may belong to the undo step the manager is running.
    const BasicArray<RefPointer<Part>> changedParts = parts;
    const BasicArray<PartDescription> wanted = descriptions;
    const RefPointer<UndoPartDescription> step = Make<UndoPartDescription>(this);
    Scene::UpdateScope update(scene.Get());
    for (u32 i = 0; i < changedParts.GetSize(); ++i)
    {
        Part* part = changedParts[i].Get();
        const bool changes = DescriptionChangesPart(*part, wanted[i]);
        // The old description has to be taken before the setters below overwrite it. Parts that
        // stay the same are recorded too, so the step covers the full list it was given.
        step->AddPart(part, GetPartDescription(part));
        if (changes)
        {
            part->SetMaterials(wanted[i].materials);
            part->SetDecorations(wanted[i].decorations);
        }
    }
    BasicArray<Brick*> changedBricks;
    UpdatePaletteBricksOf(changedParts, changedBricks);
    if (!changedBricks.IsEmpty())
    {
        // Observers get every part of a brick whose palette brick was switched, not just the
        // repainted parts, since the switch concerns the brick as a whole.
        BasicArray<RefPointer<Part>> partsOfChanged;
        for (Brick* brick : changedBricks)
        {
            for (const RefPointer<Part>& part : brick->GetParts())
                partsOfChanged.Append(part);
        }
        ViewNotifier::Notify(&BrickConnectSceneControlObserver::OnPartsChanged, partsOfChanged);
    }
    // Without an undo manager the change still takes effect, and the step is released when this
    // function returns.
    if (undoManager)
        undoManager->Add(step.Get());
    UpdateUsedBrickCounts();
}

void BrickConnectSceneControl::UpdatePaletteBricksOf(const BasicArray<RefPointer<Part>>& parts,
                                                     BasicArray<Brick*>& changed)
{
    BrickPalette* palette = GetBrickPalette();
    BrickDatabase* database = sceneManager ? sceneManager->GetBrickDatabase() : nullptr;
    if (!palette || !database)
        return;
    for (const RefPointer<Part>& part : parts)
    {
        auto* brick = dynamic_cast<KIVBrick*>(part->GetBrick());
        // Several parts may belong to one brick. Once the brick has been switched, its other parts
        // are skipped, so it appears in the list once.
        if (!brick || changed.Contains(brick))
            continue;
        // A brick without a palette brick gives no key to look one up with.
        const RefPointer<PrimitiveElementBrick> record = RecordSceneBrick(brick);
        if (!record)
            continue;
        const BrickPalette::Brick* match = palette->FindSceneBrick(*record, *database);
        if (!match)
            match = palette->FindSceneBrickForBucket(*record, *database, 1);
        // Without a match the brick keeps the palette brick it was made from, so that it can
        // still be copied and counted.
        if (!match || brick->GetPaletteBrick() == match)
            continue;
        // The palette's bricks are shared, never changed, by the bricks made from them.
        brick->SetPaletteBrick(const_cast<BrickPalette::Brick*>(match));
        changed.Append(brick);
    }
}

void BrickConnectSceneControl::SetBrickDescriptionsFromPaletteBrick(Brick* brick, BrickPalette::Brick* paletteBrick)
{
    if (!brick || !paletteBrick)
        return;
    BasicArray<RefPointer<Part>> parts;
    BasicArray<PartDescription> descriptions;
    for (const Pair<RefPointer<Part>, u32>& match : MatchPartsByDesign(*brick, *paletteBrick))
    {
        // No null check is needed, because MatchPartsByDesign returns only indices whose pattern
        // part exists.
        const PaletteBrickPart* pattern = paletteBrick->GetPart(match.second);
        parts.Append(match.first);
        descriptions.Append(PartDescription{pattern->materials, pattern->decorations});
    }
    SetPartDescriptions(parts, descriptions);
}

void BrickConnectSceneControl::SetBrickDescriptionsFromElementBrick(Brick* brick, PrimitiveElementBrick* elementBrick)
{
    // The element brick holds the surfaces, but its palette brick supplies the design IDs. An
    // index matched there is used again to read the element brick's part.
    AbstractPaletteBrick* paletteBrick = elementBrick ? elementBrick->GetPaletteBrick() : nullptr;
    if (!brick || !paletteBrick)
        return;
    BasicArray<RefPointer<Part>> parts;
    BasicArray<PartDescription> descriptions;
    for (const Pair<RefPointer<Part>, u32>& match : MatchPartsByDesign(*brick, *paletteBrick))
    {
        parts.Append(match.first);
        descriptions.Append(GetElementBrickPartDescription(elementBrick, match.second));
    }
    SetPartDescriptions(parts, descriptions);
}

void BrickConnectSceneControl::PaintSurface(Part* part, u32 material, u32 surface)
{
    // Painting a surface with the material it already has stops here, so it leaves no empty undo
    // step.
    if (!part || surface >= part->GetMaterials().GetSize() || part->GetMaterial(surface) == material)
        return;
    PartDescription description = GetPartDescription(part);
    // The other surfaces keep their materials: {5, 0} painted with 7 on surface 1 becomes {5, 7}.
    description.materials[surface] = material;
    BasicArray<RefPointer<Part>> parts;
    parts.Append(RefPointer<Part>(part));
    BasicArray<PartDescription> descriptions;
    descriptions.Append(description);
    SetPartDescriptions(parts, descriptions);
}

void BrickConnectSceneControl::SetPartsMaterial(u32 material, const BasicArray<RefPointer<Part>>& parts)
{
    if (parts.IsEmpty())
        return;
    // The caller may pass a member such as the selection, so the work is done on a copy that holds
    // its own references.
    const BasicArray<RefPointer<Part>> painted = parts;
    BasicArray<PartDescription> descriptions;
    descriptions.Reserve(painted.GetSize());
    for (const RefPointer<Part>& part : painted)
    {
        PartDescription description = GetPartDescription(part.Get());
        // Surface 0 takes the material and the others are reset to 0: painting {5, 3, 2} with 7
        // gives {7, 0, 0}. Decorations stay as they are.
        for (u32 j = 0; j < description.materials.GetSize(); ++j)
            description.materials[j] = j == 0 ? material : 0;
        descriptions.Append(description);
    }
    SetPartDescriptions(painted, descriptions);
}

// With nothing selected this does nothing, as SetPartsMaterial returns on an empty list.
void BrickConnectSceneControl::SetSelectionMaterial(u32 material)
{
    SetPartsMaterial(material, selection);
}

} // namespace VARO
