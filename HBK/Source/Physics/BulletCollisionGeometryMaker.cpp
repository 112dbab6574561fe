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

const BulletPhysicsGeometryConfigable::Configuration* EntriesOf(BulletPhysicsGeometry& geometry, u32 configuration)
{
    auto* configable = dynamic_cast<BulletPhysicsGeometryConfigable*>(&geometry);
    return configable ? configable->GetConfiguration(configuration) : nullptr;
}

} // namespace

std::unique_ptr<KitCollisionGeometry> BulletCollisionGeometryMaker::Make(BulletPhysicsGeometry& geometry,
                                                                         u32 configuration,
                                                                         const Matrix3D& placement)
{
    if (KitGeometry* kitGeometry = geometry.GetKitGeometry())
    {
        auto made = std::make_unique<KitCollisionGeometry>(kitGeometry->shared_from_this());
        Place(*made, geometry, placement);
        return made;
    }

    const BulletPhysicsGeometryConfigable::Configuration* entries = EntriesOf(geometry, configuration);
    const u32 entryCount = entries ? static_cast<u32>(entries->size()) : 0;
    auto composite = std::make_unique<KitCollisionGeometry>(std::max<u32>(2, entryCount));
    AddConfigurationChildren(*composite, geometry, configuration);
    Place(*composite, geometry, placement);
    composite->SetState(composite->GetChildCount() > 0 ? KitGeometryState::Enabled : KitGeometryState::Off);
    return composite;
}

void BulletCollisionGeometryMaker::Place(KitCollisionGeometry& made, BulletPhysicsGeometry& geometry,
                                         const Matrix3D& placement)
{
    const KitTransform transform = KitTransform::FromMatrix(placement);
    const KitGeometry* kitGeometry = geometry.GetKitGeometry();
    const bool isField = kitGeometry && kitGeometry->GetKind() == KitGeometryKind::HeightField;
    made.SetTransform(isField ? HeightFieldPlacement(*kitGeometry, transform) : transform);
}

void BulletCollisionGeometryMaker::AddConfigurationChildren(KitCollisionGeometry& composite,
                                                           BulletPhysicsGeometry& geometry, u32 configuration)
{
    const BulletPhysicsGeometryConfigable::Configuration* entries = EntriesOf(geometry, configuration);
    if (!entries)
        return;
    for (const BulletPhysicsGeometryConfigable::PlacedGeometry& entry : *entries)
        composite.AddChild(Make(*entry.geometry, configuration, entry.placement));
}

} // namespace VARO
