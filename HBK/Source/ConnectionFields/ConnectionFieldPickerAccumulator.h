#pragma once

#include "Base/BasicArray.h"
#include "Base/Geometry/Matrix3D.h"
#include "Base/Types.h"
#include "ConnectionFields/ConnectionFieldKind.h"

namespace VARO {

class ConnectionField;

// Collects the nearest pickable feature per key, in one list per field kind.
class ConnectionFieldPickerAccumulator
{
public:
    struct PickedFeature
    {
        const ConnectionField* field = nullptr;
        u32 pointIndex = 0;
        // Relative to the field, for every kind: the field's world transformation
        // followed by this frame places the feature in the world.
        Matrix3D frame;
        // The field's type for line and point fields, the grid point's type for planar ones.
        u32 key = 0;
        float distanceSquared = 0.0f;
    };

    using FeatureList = BasicArray<PickedFeature>;

    // Appends the feature when its list has none with that key, else replaces the
    // kept one when that is farther. Kinds out of range are ignored.
    void Offer(u32 kind, const ConnectionField* field, u32 pointIndex, const Matrix3D& frame, u32 key,
               float distanceSquared);

    const FeatureList& GetList(u32 kind) const { return lists[kind]; }

    // The nearest feature of all lists, the lower kind winning ties; null when empty.
    const PickedFeature* GetNearestFeature() const;

    void Clear();

private:
    FeatureList lists[ConnectionFieldKind::Count];
};

} // namespace VARO
