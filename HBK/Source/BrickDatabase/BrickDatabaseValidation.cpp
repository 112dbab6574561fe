// The stored-model validation part of BrickDatabase: bricks read from a model file are
// brought into the form the database expects before a scene is built from them.

#include "BrickDatabase/BrickDatabase.h"
#include "BrickDatabase/Primitive.h"

#include <algorithm>

namespace VARO {

namespace {

// Puts the parts into the record's order, each into the first free place of its design.
// False, leaving `parts` as it was, when the designs do not match the record's.
bool OrderPartsLikeRecord(BasicArray<StoredModelView::Part>& parts, const BasicArray<BrickDatabase::Part>& recordParts)
{
    // The caller has already checked that both arrays have the same size. So once every part has
    // found a slot, no slot is left without an owner, and the moves below index only real parts.
    const u32 count = recordParts.GetSize();
    BasicArray<u32> slotOwners;
    slotOwners.Resize(count, BasicArray<u32>::npos);
    for (u32 partIndex = 0; partIndex < parts.GetSize(); ++partIndex)
    {
        u32 slot = 0;
        // With record designs 10, 20, 10 and parts 10, 10, 20, the owners become 0, 2, 1. Parts of
        // the same design keep their order among themselves.
        while (slot < count && (slotOwners[slot] != BasicArray<u32>::npos ||
                                recordParts[slot].designID != parts[partIndex].designID))
            ++slot;
        if (slot == count)
            return false;
        slotOwners[slot] = partIndex;
    }
    BasicArray<StoredModelView::Part> ordered;
    ordered.Reserve(count);
    // Parts are moved out only after all of them have a slot; moving earlier would leave gaps in
    // `parts` when a later one finds no match.
    for (u32 owner : slotOwners)
        ordered.Append(std::move(parts[owner]));
    parts = std::move(ordered);
    return true;
}

} // namespace

// Works on a copy and returns the first problem it meets, so a brick that is not valid stays
// exactly as it was stored.
BrickDatabase::BrickValidation BrickDatabase::ValidateBrick(StoredModelView::Brick& brick) const
{
    StoredModelView::Brick candidate = brick;

    // The number must be found in the aliases; one that is missing there counts as unknown without
    // GetBrick being asked.
    const u32* brickDesign = aliases.Lookup(candidate.designID);
    const Brick* record = brickDesign ? GetBrick(*brickDesign) : nullptr;
    if (record == nullptr)
        return BrickValidation::UnknownDesign;
    candidate.designID = record->designID;

    for (StoredModelView::Part& part : candidate.parts)
    {
        const u32* partDesign = aliases.Lookup(part.designID);
        const Primitive* primitive = partDesign ? GetPrimitive(*partDesign) : nullptr;
        if (primitive == nullptr)
            return BrickValidation::UnknownPart;
        // The stored number may be an alias. It has to be replaced before the ordering below,
        // which compares design numbers for equality.
        part.designID = primitive->GetDesignID();
        const u32 faces = primitive->GetDecorationFaceCount();
        // There is one material per decoration face but at least one in all: 0 faces give 1
        // material, 3 faces give 3. Decorations are only cut to the face count, never filled up.
        part.materials.Resize(std::max(faces, 1u), 0u);
        if (part.decorations.GetSize() > faces)
            part.decorations.Resize(faces);
    }

    // A brick with fewer than two parts skips the count, order and alignment checks, even if the
    // record lists more.
    if (candidate.parts.GetSize() >= 2)
    {
        if (candidate.parts.GetSize() != record->parts.GetSize())
            return BrickValidation::PartCountDiffers;
        if (!OrderPartsLikeRecord(candidate.parts, record->parts))
            return BrickValidation::PartsDoNotMatch;
        // The mappings belong to the record, so they are applied only once the parts stand in the
        // record's order. One failure rejects the whole brick.
        for (const AssemblyPartMapping& mapping : record->assemblyPartMappings)
        {
            if (!AlignAssemblyPart(candidate.parts, mapping))
                return BrickValidation::NotAligned;
        }
    }
    brick = std::move(candidate);
    return BrickValidation::Valid;
}

const char* BrickDatabase::GetValidationText(BrickValidation result)
{
    switch (result)
    {
    case BrickValidation::Valid:
        return "valid";
    case BrickValidation::UnknownDesign:
        return "the design is unknown";
    case BrickValidation::UnknownPart:
        return "the design of a part is unknown";
    case BrickValidation::PartCountDiffers:
        return "the number of parts differs from the design's";
    case BrickValidation::PartsDoNotMatch:
        return "the designs of the parts differ from the design's";
    case BrickValidation::NotAligned:
        return "the parts could not be aligned";
    }
    // Reached only for a value that is none of the enumerators.
    return "unknown";
}

} // namespace VARO
