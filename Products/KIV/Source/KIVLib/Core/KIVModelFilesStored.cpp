#include "KIVLib/Core/KIVModelFiles.h"

#include "BrickDatabase/BrickDatabase.h"
#include "BrickDatabase/Primitive.h"
#include "ModelIO/LazyLoadData.h"
#include "KIVLib/Core/PaletteBrickDescription.h"

#include <map>

namespace VARO {

namespace {

// How often a part design occurs in the database's brick and how often the palette
// brick has shown it so far.
struct ValidateBrickAccumulator
{
    const Primitive* primitive = nullptr;
    u32 found = 0;
    u32 expected = 0;
};

// Whether a part carries what its design asks for: a matrix per bone, a material per
// decoration surface (one when the design has none), no more decorations than surfaces.
bool PartFitsPrimitive(const BrickPalette::Part& part, const Primitive& primitive)
{
    const u32 surfaces = primitive.GetDecorationFaceCount();
    const u32 materialsNeeded = surfaces == 0 ? 1 : surfaces;
    return part.boneTransformations.GetSize() == primitive.GetBoneCount() &&
           part.materials.GetSize() == materialsNeeded && part.decorations.GetSize() <= surfaces;
}

// The palette brick has the database brick's parts, in any order, each fitting its design.
bool ValidatePaletteBrick(const BrickPalette::Brick& brick, BrickDatabase& database)
{
    if (brick.designID < 0)
        return false;
    const BrickDatabase::Brick* record = database.GetBrick(static_cast<u32>(brick.designID));
    if (!record || brick.GetNumberOfParts() != record->parts.GetSize())
        return false;
    std::map<u32, ValidateBrickAccumulator> designs;
    for (const BrickDatabase::Part& entry : record->parts)
    {
        auto found = designs.find(entry.designID);
        if (found != designs.end())
        {
            ++found->second.expected;
            continue;
        }
        const Primitive* primitive = database.GetPrimitive(entry.designID);
        if (!primitive)
            return false;
        designs[entry.designID] = ValidateBrickAccumulator{primitive, 0, 1};
    }
    for (const RefPointer<BrickPalette::Part>& part : brick.parts)
    {
        auto found = designs.find(part->designID);
        if (found == designs.end())
            return false;
        ++found->second.found;
        if (!PartFitsPrimitive(*part, *found->second.primitive))
            return false;
    }
    for (const auto& entry : designs)
    {
        if (entry.second.found != entry.second.expected)
            return false;
    }
    return true;
}

// A stored part's design, materials and decorations as a palette part, without bones.
RefPointer<BrickPalette::Part> MakePalettePart(const StorageScene2::Part& stored)
{
    RefPointer<BrickPalette::Part> part = Make<BrickPalette::Part>();
    part->designID = stored.designID;
    part->materials = stored.materials;
    part->decorations = stored.decorations;
    return part;
}

// The stored brick's design, item numbers and parts as a palette brick, without looking
// at the database; false when a part lacks a bone (an older file's gap).
bool CopyStoredBrick(const StorageScene2::Brick& stored, BrickPalette::Brick& brick)
{
    brick.itemNos = stored.itemNos;
    for (const RefPointer<StorageScene2::Part>& storedPart : stored.parts)
    {
        if (!storedPart)
            return false;
        RefPointer<BrickPalette::Part> part = MakePalettePart(*storedPart);
        for (const RefPointer<StorageScene2::Bone>& bone : storedPart->bones)
        {
            if (!bone)
                return false;
            part->boneTransformations.Append(bone->transformation);
        }
        brick.parts.Append(part);
    }
    return true;
}

} // namespace

RefPointer<BrickPalette::Brick> KIVModelFiles::CreatePaletteBrick(const StorageScene2::Brick& description,
                                                                 BrickDatabase* database)
{
    if (!database)
        return RefPointer<BrickPalette::Brick>();
    RefPointer<BrickPalette::Brick> brick = Make<BrickPalette::Brick>();
    if (!brick->SetDesignID(description.designID, *database) || !CopyStoredBrick(description, *brick) ||
        !ValidatePaletteBrick(*brick, *database))
        return RefPointer<BrickPalette::Brick>();
    return brick;
}

void KIVModelFiles::CollectDesignsAndMaterials(Scene* scene, LazyLoadData& data)
{
    if (scene)
        data.CollectDesignsAndMaterials(*scene);
}

String KIVModelFiles::GetModelBrickDescription(BrickDatabase* database, const StorageScene2::Brick& stored)
{
    // The palette brick's text without main groups: a stored brick has none.
    RefPointer<BrickPalette::Brick> brick = Make<BrickPalette::Brick>();
    brick->designID = static_cast<s32>(stored.designID);
    brick->itemNos = stored.itemNos;
    for (const RefPointer<StorageScene2::Part>& storedPart : stored.parts)
    {
        if (storedPart)
            brick->parts.Append(MakePalettePart(*storedPart));
    }
    return GetBrickDescription(database, brick.Get());
}

} // namespace VARO
