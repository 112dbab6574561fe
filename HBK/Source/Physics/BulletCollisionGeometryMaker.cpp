#include "Physics/BulletCollisionGeometryMaker.h"

#include "Physics/BulletPhysicsGeometryConfigable.h"
#include "Physics/Kit/KitCollisionGeometry.h"
#include "Physics/Kit/KitGeometry.h"

#include <algorithm>

namespace VARO {

namespace {

// The kit field stands z up, centred, rows along x and columns along y; the program's
// stands y up with its first sample at the origin, columns along x and rows along z.
KitTransform HeightFieldPlacement(const KitGeometry& field, const KitTransform& placement)
{
    u32 columns = 0;
    u32 rows = 0;
    field.GetSampleCounts(columns, rows);
    double columnLength = 0.0;
    double rowLength = 0.0;
    field.GetCellLengths(columnLength, rowLength);
    const KitTransform centre = KitTransform::Translation((columns - 1) * columnLength / 2, 0,
                                                          (rows - 1) * rowLength / 2);
    return placement * centre * KitTransform::QuarterTurnY(-1) * KitTransform::QuarterTurnX(-1);
}

} // namespace

std::unique_ptr<KitCollisionGeometry> BulletCollisionGeometryMaker::Make(BulletPhysicsGeometry& geometry,
                                                                         u32 configuration,
                                                                         const Matrix3D& placement)
{
    const KitTransform transform = KitTransform::FromMatrix(placement);
    if (KitGeometry* kitGeometry = geometry.GetKitGeometry())
    {
        auto made = std::make_unique<KitCollisionGeometry>(kitGeometry->shared_from_this());
        const bool isField = kitGeometry->GetKind() == KitGeometryKind::HeightField;
        made->SetTransform(isField ? HeightFieldPlacement(*kitGeometry, transform) : transform);
        return made;
    }

    auto* configable = dynamic_cast<BulletPhysicsGeometryConfigable*>(&geometry);
    const BulletPhysicsGeometryConfigable::Configuration* entries =
        configable ? configable->GetConfiguration(configuration) : nullptr;
    const u32 entryCount = entries ? static_cast<u32>(entries->size()) : 0;
    auto composite = std::make_unique<KitCollisionGeometry>(std::max<u32>(2, entryCount));
    for (u32 i = 0; i < entryCount; ++i)
    {
        const BulletPhysicsGeometryConfigable::PlacedGeometry& entry = (*entries)[i];
        composite->AddChild(Make(*entry.geometry, configuration, entry.placement));
    }
    composite->SetTransform(transform);
    composite->SetState(composite->GetChildCount() > 0 ? KitGeometryState::Enabled : KitGeometryState::Off);
    return composite;
}

} // namespace VARO
