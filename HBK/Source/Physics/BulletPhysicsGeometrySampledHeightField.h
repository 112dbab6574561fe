#pragma once

#include "Physics/BulletPhysicsGeometryCommon.h"
#include "PhysicsInterfaces/PhysicsGeometrySampledHeightField.h"

namespace VARO {

// Terrain: columns × rows samples, the kit heights being the given ones times the cell
// size's y. No margin.
class BulletPhysicsGeometrySampledHeightField : public BulletPhysicsGeometryCommon<PhysicsGeometrySampledHeightField>
{
public:
    // Null unless both counts are at least 2 and heights are given: a field needs a cell.
    static BulletPhysicsGeometrySampledHeightField* Create(const UIntVector2& counts, const Vector3& cellSize,
                                                           bool flag, const float* heights);

    u32 GetType() override { return PhysicsGeometryType::SampledHeightField; }
    void GetSampleCounts(u32& columns, u32& rows) override;
    Vector3 GetCellSize() override { return cellSize; }
    bool GetFlag() override { return flag; }
    // 0 for a sample beyond the field, reported through the kit's error channel.
    float GetHeight(const UIntVector2& sample) override;

    void Inflate(float) override {}
    void Restore() override {}

private:
    BulletPhysicsGeometrySampledHeightField(const UIntVector2& counts, const Vector3& cellSize, bool flag,
                                            const float* heights);

    Vector3 cellSize;
    bool flag;
};

} // namespace VARO
