#include "BrickDatabase/Primitive.h"

#include "ConnectionFields/ConnectionField.h"
#include "ConnectionFields/ConnectionFieldKind.h"
#include "ConnectionFields/ConnectionFieldPlanar.h"
#include "ConnectionFields/ConnectionPoint.h"

namespace VARO {

namespace {

// The grids whose stud points get feature volumes: planar fields of odd type.
const ConnectionFieldPlanar* AsFeatureGrid(const ConnectionField* field)
{
    if (!field || field->GetKind() != ConnectionFieldKind::Planar || (field->GetType() & 1) == 0)
        return nullptr;
    return static_cast<const ConnectionFieldPlanar*>(field);
}

bool IsStudPoint(const ConnectionPoint& point)
{
    return (point.flags & ConnectionPoint::StudFlag) != 0;
}

bool HasInnerPoints(const ConnectionFieldPlanar& grid)
{
    return grid.GetWidth() >= 2 && grid.GetHeight() >= 2;
}

// Only the stud points inside the grid's border get feature volumes: a stud point on the
// border of a custom grid would otherwise leave a feature that names no point.
u32 CountInnerStudPoints(const ConnectionFieldPlanar& grid)
{
    if (!HasInnerPoints(grid))
        return 0;
    u32 count = 0;
    for (u32 row = 1; row < grid.GetHeight(); ++row)
    {
        for (u32 column = 1; column < grid.GetWidth(); ++column)
        {
            if (IsStudPoint(grid.GetPoint(row * (grid.GetWidth() + 1) + column)))
                ++count;
        }
    }
    return count;
}

} // namespace

Primitive::Bone::Bone()
{
    boundingBox = BoundingBox(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
}

Primitive::Primitive(BrickDatabase* owner, u32 design) : database(owner), designID(design)
{
    boundingBox = BoundingBox(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
}

Primitive::~Primitive() = default;

void Primitive::FillFeatureLookups()
{
    for (Bone& bone : bones)
    {
        if (!bone.featureLookup.IsFilled())
            FillFeatureLookup(bone);
    }
}

// Numbers the feature volumes as a primitive element lays them out: after the bone's
// collision volumes, field by field, the stud points inside each grid's border, row by row.
void Primitive::FillFeatureLookup(Bone& bone)
{
    CollisionVolumeToAndFromFeatureLookup& lookup = bone.featureLookup;
    const u32 fieldCount = bone.connectionFields.GetSize();

    u32 featureCount = 0;
    for (const RefPointer<ConnectionField>& field : bone.connectionFields)
    {
        if (const ConnectionFieldPlanar* grid = AsFeatureGrid(field.Get()))
            featureCount += CountInnerStudPoints(*grid);
    }

    const u32 featureBase = bone.collisionVolumes.GetSize();
    lookup.features.Clear();
    lookup.features.Resize(featureCount);
    lookup.fieldPointVolumes.Clear();
    lookup.fieldPointVolumes.Resize(fieldCount);

    u32 volume = featureBase;
    for (u32 fieldIndex = 0; fieldIndex < fieldCount; ++fieldIndex)
    {
        const ConnectionFieldPlanar* grid = AsFeatureGrid(bone.connectionFields[fieldIndex].Get());
        if (!grid || !HasInnerPoints(*grid))
            continue;
        BasicArray<u32>& pointVolumes = lookup.fieldPointVolumes[fieldIndex];
        for (u32 row = 1; row < grid->GetHeight(); ++row)
        {
            for (u32 column = 1; column < grid->GetWidth(); ++column)
            {
                const u32 pointIndex = row * (grid->GetWidth() + 1) + column;
                if (!IsStudPoint(grid->GetPoint(pointIndex)))
                    continue;
                if (pointVolumes.IsEmpty())
                    pointVolumes.Resize(grid->GetPointCount(),
                                        CollisionVolumeToAndFromFeatureLookup::NoVolume);
                lookup.features[volume - featureBase] = {fieldIndex, pointIndex};
                pointVolumes[pointIndex] = volume;
                ++volume;
            }
        }
    }
    lookup.featureBase = static_cast<s32>(featureBase);
}

} // namespace VARO
