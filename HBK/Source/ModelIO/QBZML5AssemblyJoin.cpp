#include "ModelIO/QBZML5AssemblyJoin.h"

#include "BrickDatabase/BrickDatabase.h"
#include "ModelIO/MeetingPointGrid.h"
#include "ModelIO/QBZML5BrickSplit.h"
#include "ModelIO/QBZML5DesignReplacement.h"
#include "ModelIO/StoredModelValidator.h"

#include <algorithm>
#include <vector>

namespace VARO {

namespace {

using Scene = StorageScene2;

// The database's alignment tolerance: parts that meet within it are found.
constexpr float JoinMeetingTolerance = 0.1f;

// Whether the corrections make parts or bricks of the design.
bool IsCorrectedDesign(u32 designID)
{
    return QBZML5BrickSplit::IsHalfDesign(designID) || QBZML5DesignReplacement::IsReplacement(designID);
}

// The assemblies of two parts, placed by one part map, that the database holds whole and
// whose parts it holds only within them, where the corrections make one of the parts: a
// file of a brick set that held such parts as bricks of their own loses them, unless bricks
// of the two parts that stand as the assembly puts them are joined into it.
BasicArray<const BrickDatabase::Brick*> AssembliesOfCorrectedParts(const BrickDatabase& database)
{
    BasicArray<const BrickDatabase::Brick*> assemblies;
    BasicArray<u32> designs;
    database.GetDesignIDs(designs);
    for (u32 design : designs)
    {
        const BrickDatabase::Brick* record = database.GetBrick(design);
        if (record == nullptr || record->parts.GetSize() != 2 || record->assemblyPartMappings.GetSize() != 1)
            continue;
        const u32 a = record->parts[0].designID;
        const u32 b = record->parts[1].designID;
        if (a != b && (IsCorrectedDesign(a) || IsCorrectedDesign(b)) && database.GetBrick(a) == nullptr &&
            database.GetBrick(b) == nullptr)
            assemblies.Append(record);
    }
    return assemblies;
}

// A brick of one part of its own design, placed by its first bone.
bool IsLonePart(const Scene::Brick& brick, u32 design)
{
    if (brick.designID != design || brick.parts.GetSize() != 1)
        return false;
    const Scene::Part* part = brick.parts[0].Get();
    return part != nullptr && part->designID == design && !part->bones.IsEmpty() && part->bones[0];
}

// Where a lone part meets the assembly's other part in the model, by the assembly's part map.
Vector3 AssemblyMeetingPoint(const BrickDatabase::Brick& record, const Scene::Brick& lone)
{
    const BrickDatabase::AssemblyPartMapping& mapping = record.assemblyPartMappings[0];
    const bool isReference = record.parts[mapping.referenceIndex].designID == lone.designID;
    Vector3 point = isReference ? mapping.referenceOffset : mapping.offset;
    point *= lone.parts[0]->bones[0]->transformation;
    return point;
}

// The two lone parts as one brick of the assembly, in the order the database holds its parts.
RefPointer<Scene::Brick> JoinedParts(const BrickDatabase::Brick& record, const Scene::Brick& first,
                                     const Scene::Brick& second)
{
    RefPointer<Scene::Brick> joined = Make<Scene::Brick>();
    joined->designID = record.designID;
    joined->behaviors = first.behaviors;
    for (const BrickDatabase::Part& slot : record.parts)
        joined->parts.Append(slot.designID == first.designID ? first.parts[0] : second.parts[0]);
    return joined;
}

// The first lone part of the other design, not taken yet, that stands where the assembly
// puts it against bricks[i]; the joined brick goes to `joined`. The size of `bricks` when
// none does.
u32 FindAssemblyPartner(const BrickDatabase& database, const BrickDatabase::Brick& record,
                        const BasicArray<RefPointer<Scene::Brick>>& bricks, u32 i, MeetingPointGrid& others,
                        RefPointer<Scene::Brick>& joined)
{
    u32 partner = bricks.GetSize();
    others.ForEachNear(AssemblyMeetingPoint(record, *bricks[i]), [&](u32 j, const Vector3&) {
        if (j >= partner)
            return true;
        const u32 earlier = std::min(i, j);
        RefPointer<Scene::Brick> candidate = JoinedParts(record, *bricks[earlier], *bricks[earlier == i ? j : i]);
        StoredModelView::Brick view = StoredModelValidator::CopyToView(*candidate);
        if (database.ValidateBrick(view) == BrickDatabase::BrickValidation::Valid)
        {
            partner = j;
            joined = candidate;
        }
        return true;
    });
    return partner;
}

// Joins the lone parts of the assembly that stand as it puts them; the halves of one split
// brick get its item numbers back.
void JoinLoneParts(StorageScene2& target, const BrickDatabase& database, const BrickDatabase::Brick& record,
                   const QBZML5AssemblyJoin::SplitItemNumbers& itemNosOfSplits)
{
    const u32 referenceDesign = record.parts[record.assemblyPartMappings[0].referenceIndex].designID;
    const u32 otherDesign = record.parts[0].designID == referenceDesign ? record.parts[1].designID
                                                                       : record.parts[0].designID;
    BasicArray<RefPointer<Scene::Brick>>& bricks = target.bricks;
    MeetingPointGrid others(JoinMeetingTolerance);
    for (u32 i = 0; i < bricks.GetSize(); ++i)
    {
        if (bricks[i] && IsLonePart(*bricks[i], otherDesign))
            others.File(i, AssemblyMeetingPoint(record, *bricks[i]));
    }
    if (others.IsEmpty())
        return;
    std::vector<bool> taken(bricks.GetSize(), false);
    for (u32 i = 0; i < bricks.GetSize(); ++i)
    {
        if (!bricks[i] || taken[i] || !IsLonePart(*bricks[i], referenceDesign))
            continue;
        RefPointer<Scene::Brick> joined;
        const u32 partner = FindAssemblyPartner(database, record, bricks, i, others, joined);
        if (!joined)
            continue;
        for (const u32 half : {i, partner})
        {
            if (const String* itemNos = itemNosOfSplits.Lookup(bricks[half].Get()))
                joined->itemNos = *itemNos;
        }
        for (const RefPointer<Scene::Part>& part : joined->parts)
            part->brick = joined.Get();
        taken[i] = taken[partner] = true;
        others.Withdraw(partner);
        bricks[std::min(i, partner)] = joined;
        bricks[std::max(i, partner)] = nullptr;
    }
    u32 kept = 0;
    for (u32 i = 0; i < bricks.GetSize(); ++i)
    {
        if (bricks[i] || !taken[i])
            bricks[kept++] = bricks[i];
    }
    bricks.Resize(kept);
}

} // namespace

void QBZML5AssemblyJoin::Join(StorageScene2& target, const BrickDatabase& database,
                              const SplitItemNumbers& itemNosOfSplits)
{
    for (const BrickDatabase::Brick* record : AssembliesOfCorrectedParts(database))
        JoinLoneParts(target, database, *record, itemNosOfSplits);
}

} // namespace VARO
