/*
 * Fills, copies, edits and compares records of bricks, made either from a palette brick and a
 * placement or from a brick standing in a scene. The readers fall back to the palette brick's part
 * while the matching outer list is empty, so the editing methods first give that list one entry
 * per part and then write into it. Ordering and equality go through the same readers, which lets
 * records with and without own materials be compared.
 */
#include "Connectivity/PrimitiveElementBrick.h"

#include "Base/Assertions.h"
#include "Connectivity/Brick.h"
#include "Connectivity/PaletteBrickPart.h"
#include "Connectivity/Part.h"
#include "Connectivity/PrimitiveElement.h"

namespace VARO {

PrimitiveElementBrick::PrimitiveElementBrick(AbstractPaletteBrick* brick, const Matrix3D& placement)
    : paletteBrick(brick)
{
    // Must hold before the next line, which reads the part count through the palette brick.
    VARO_ASSERT(brick != nullptr, "a brick record needs its palette brick");
    SetDefaultTransformations(placement);
}

PrimitiveElementBrick::PrimitiveElementBrick(Brick* sceneBrick, AbstractPaletteBrick* brick)
    : paletteBrick(brick)
{
    VARO_ASSERT(brick != nullptr, "a brick record needs its palette brick");
    // The lists are sized by the scene brick's parts, while the setters and the copy constructor
    // size theirs by the palette brick's.
    const u32 partCount = sceneBrick->GetNumberOfParts();
    partTransformations.Reserve(partCount);
    partMaterials.Reserve(partCount);
    partDecorations.Reserve(partCount);
    sceneBrick->StoreBehaviors(behaviors);
    partBehaviors.Resize(partCount);
    boneBehaviors.Resize(partCount);
    for (u32 i = 0; i < partCount; ++i)
    {
        Part* part = sceneBrick->GetPart(i);
        partMaterials.Append(part->GetMaterials());
        partDecorations.Append(part->GetDecorations());
        part->StoreBehaviors(partBehaviors[i]);
        const BasicArray<RefPointer<PrimitiveElement>>& elements = part->GetElements();
        boneBehaviors[i].Resize(elements.GetSize());
        partTransformations.Append(BasicArray<Matrix3D>());
        // Filled in place through a reference to the entry just appended; the next append comes
        // only in the next round, after the reference has gone out of use.
        BasicArray<Matrix3D>& transformations = partTransformations.GetLast();
        transformations.Resize(elements.GetSize(), Matrix3D());
        for (u32 k = 0; k < elements.GetSize(); ++k)
        {
            PrimitiveElement* element = elements[k].Get();
            // An empty element slot is passed over, so the lists keep their full length and no
            // later entry moves down.
            if (!element)
                continue;
            const u32 bone = element->GetBone();
            // Transformations are stored by bone number, not by the element's position in the
            // part. With three elements, bone 2 goes to entry 2 wherever it stands, and a bone
            // numbered 3 or more is not stored.
            if (bone < transformations.GetSize())
                element->GetTransformation(transformations[bone]);
            element->StoreBehaviors(boneBehaviors[i][k]);
        }
    }
}

// Object is default-constructed here instead of being copied, so nothing of the source's base
// state passes to the copy.
PrimitiveElementBrick::PrimitiveElementBrick(const PrimitiveElementBrick& other)
    : Object(), paletteBrick(other.paletteBrick), partTransformations(other.partTransformations),
      partMaterials(other.partMaterials), partDecorations(other.partDecorations), behaviors(other.behaviors),
      partBehaviors(other.partBehaviors), boneBehaviors(other.boneBehaviors)
{
    // One transformation list for every part of the palette brick.
    ResizeToPartCount(partTransformations);
}

PaletteBrickPart* PrimitiveElementBrick::GetPart(u32 i) const
{
    return paletteBrick->GetPart(i);
}

const BasicArray<Matrix3D>& PrimitiveElementBrick::GetPartTransformations(u32 i) const
{
    // The test is on the outer list, so own lists answer for all parts or for none. The reference
    // points into this record or into the palette part, so a caller should not keep it across a
    // change to either.
    return partTransformations.IsEmpty() ? GetPart(i)->boneTransformations : partTransformations[i];
}

const BasicArray<u32>& PrimitiveElementBrick::GetPartMaterials(u32 i) const
{
    return partMaterials.IsEmpty() ? GetPart(i)->materials : partMaterials[i];
}

const BasicArray<u32>& PrimitiveElementBrick::GetPartDecorations(u32 i) const
{
    return partDecorations.IsEmpty() ? GetPart(i)->decorations : partDecorations[i];
}

// One list, made on the first call and kept for the whole run, so the readers can return a
// reference even when they have nothing stored.
const PrimitiveElementBrick::Behaviors& PrimitiveElementBrick::EmptyBehaviors()
{
    static const Behaviors empty;
    return empty;
}

const PrimitiveElementBrick::Behaviors& PrimitiveElementBrick::GetPartBehaviors(u32 part) const
{
    // A record made from a palette brick alone has no behaviour lists, so for it each index ends
    // at the empty list.
    return part < partBehaviors.GetSize() ? partBehaviors[part] : EmptyBehaviors();
}

const PrimitiveElementBrick::Behaviors& PrimitiveElementBrick::GetBoneBehaviors(u32 part, u32 bone) const
{
    // The part is tested first, since the second test already indexes by it.
    if (part >= boneBehaviors.GetSize() || bone >= boneBehaviors[part].GetSize())
        return EmptyBehaviors();
    return boneBehaviors[part][bone];
}

// Can be const because it reads only the palette brick; the lists it changes come in as an
// argument.
template <class T> void PrimitiveElementBrick::ResizeToPartCount(BasicArray<BasicArray<T>>& lists) const
{
    lists.Resize(paletteBrick->GetNumberOfParts());
}

// Starts from the palette part's bones each time, not from the transformations already placed, so
// a second call replaces the first placement and does not add to it. A bone shifted by 2 under a
// placement shifted by 10 along the same axis ends at 12. Materials, decorations and behaviours
// stay as they were.
void PrimitiveElementBrick::SetDefaultTransformations(const Matrix3D& placement)
{
    const u32 partCount = paletteBrick->GetNumberOfParts();
    partTransformations.Clear();
    partTransformations.Resize(partCount);
    for (u32 i = 0; i < partCount; ++i)
    {
        const BasicArray<Matrix3D>& bones = GetPart(i)->boneTransformations;
        BasicArray<Matrix3D>& placed = partTransformations[i];
        placed.Reserve(bones.GetSize());
        for (const Matrix3D& bone : bones)
            placed.Append(placement * bone);
    }
}

// The number of surfaces comes from the palette part, whatever the record held before: a part with
// three surfaces and material 7 ends as 7, 7, 7.
void PrimitiveElementBrick::SetAllMaterials(u32 materialID)
{
    ResizeToPartCount(partMaterials);
    for (u32 i = 0; i < partMaterials.GetSize(); ++i)
    {
        BasicArray<u32>& materials = partMaterials[i];
        materials.Resize(GetPart(i)->materials.GetSize());
        for (u32& material : materials)
            material = materialID;
    }
}

void PrimitiveElementBrick::SetPartDecoration(u32 part, u32 surface, u32 decorationID)
{
    ResizeToPartCount(partDecorations);
    BasicArray<u32>& decorations = partDecorations[part];
    // The list grows only as far as the surface needs, with 0 in the gap: setting surface 2 on an
    // empty list gives 0, 0 and then the decoration.
    if (decorations.GetSize() < surface + 1)
        decorations.Resize(surface + 1, 0);
    decorations[surface] = decorationID;
}

void PrimitiveElementBrick::ClearPartDecoration(u32 part, u32 surface)
{
    // Own lists are needed even for clearing, since without them the palette part would go on
    // answering with its own decoration.
    ResizeToPartCount(partDecorations);
    BasicArray<u32>& decorations = partDecorations[part];
    if (surface < decorations.GetSize())
        decorations[surface] = 0;
}

// Both sides compare what they report, own lists or the palette's, so a record without
// own lists and one with lists equal to the palette's are the same entry either way round.
int PrimitiveElementBrick::CompareMaterials(const PrimitiveElementBrick& a, const PrimitiveElementBrick& b)
{
    // Only palette lists would be compared here, and both callers have already matched the palette
    // brick or its key.
    if (!a.HasOwnMaterials() && !b.HasOwnMaterials())
        return 0;
    const u32 partCount = a.GetNumberOfParts();
    for (u32 i = 0; i < partCount && i < b.GetNumberOfParts(); ++i)
    {
        const BasicArray<u32>& left = a.GetPartMaterials(i);
        const BasicArray<u32>& right = b.GetPartMaterials(i);
        // Entries decide first and length only after a common beginning: 3 against 2, 9 gives 1 at
        // the first entry, while 1, 5 against 1, 5, 2 gives -1 because the shorter list comes
        // first.
        const u32 common = left.GetSize() < right.GetSize() ? left.GetSize() : right.GetSize();
        for (u32 k = 0; k < common; ++k)
        {
            if (left[k] != right[k])
                return left[k] < right[k] ? -1 : 1;
        }
        if (left.GetSize() != right.GetSize())
            return left.GetSize() < right.GetSize() ? -1 : 1;
    }
    return 0;
}

bool PrimitiveElementBrick::BrickLess::operator()(const PrimitiveElementBrick* a,
                                                  const PrimitiveElementBrick* b) const
{
    if (!a || !b)
        return false;
    const String& keyA = a->paletteBrick->GetKey();
    const String& keyB = b->paletteBrick->GetKey();
    if (keyA < keyB)
        return true;
    if (keyA != keyB)
        return false;
    // Reached only with equal keys. Decorations, transformations and behaviours take no part, so
    // records that differ only in those count as the same entry.
    return CompareMaterials(*a, *b) < 0;
}

bool PrimitiveElementBrick::IsSameAs(const PrimitiveElementBrick& other) const
{
    // Stricter than BrickLess, which compares keys: here both records must hold the very same
    // palette brick object.
    if (paletteBrick.Get() != other.paletteBrick.Get())
        return false;
    return CompareMaterials(*this, other) == 0;
}

} // namespace VARO
