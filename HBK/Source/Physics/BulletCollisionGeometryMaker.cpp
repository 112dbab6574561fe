/*
 * Wraps a shared geometry into a kit collision geometry of its own placement. Make takes one of
 * two ways: a geometry with a kit geometry is wrapped directly, another one starts empty and gets
 * its content from ShowConfiguration. Both go through Place, which callers can also use later to
 * move the result.
 */
#include "Physics/BulletCollisionGeometryMaker.h"

#include "Physics/BulletPhysicsGeometryConfigable.h"
#include "Physics/Kit/KitCollisionGeometry.h"
#include "Physics/Kit/KitGeometry.h"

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
    // Half the field's extent, from its first sample to its middle: 5 columns 2 apart give (5 - 1)
    // * 2 / 2 = 4 along x. The offset is meant in the y up frame, so it stands left of the quarter
    // turns and right of the placement.
    const KitTransform centre =
        KitTransform::Translation((columns - 1) * columnLength / 2, 0, (rows - 1) * rowLength / 2);
    return placement * centre * KitTransform::QuarterTurnY(-1) * KitTransform::QuarterTurnX(-1);
}

std::shared_ptr<const KitCollisionGeometry> SharedCompositeOf(BulletPhysicsGeometry& geometry,
                                                              u32 configuration)
{
    auto* configable = dynamic_cast<BulletPhysicsGeometryConfigable*>(&geometry);
    return configable ? configable->GetSharedComposite(configuration) : nullptr;
}

} // namespace

std::unique_ptr<KitCollisionGeometry> BulletCollisionGeometryMaker::Make(BulletPhysicsGeometry& geometry,
                                                                         u32 configuration,
                                                                         const Matrix3D& placement)
{
    if (KitGeometry* kitGeometry = geometry.GetKitGeometry())
    {
        // The result shares ownership of the kit geometry, which must itself be held by a
        // shared_ptr for this call. The configuration plays no part here.
        auto made = std::make_unique<KitCollisionGeometry>(kitGeometry->shared_from_this());
        Place(*made, geometry, placement);
        return made;
    }

    // The empty pointer's type selects the constructor for a shared composite; ShowConfiguration
    // fills it in below.
    auto shown = std::make_unique<KitCollisionGeometry>(std::shared_ptr<const KitCollisionGeometry>());
    Place(*shown, geometry, placement);
    ShowConfiguration(*shown, geometry, configuration);
    return shown;
}

void BulletCollisionGeometryMaker::Place(KitCollisionGeometry& made, BulletPhysicsGeometry& geometry,
                                         const Matrix3D& placement)
{
    const KitTransform transform = KitTransform::FromMatrix(placement);
    const KitGeometry* kitGeometry = geometry.GetKitGeometry();
    const bool isField = kitGeometry && kitGeometry->GetKind() == KitGeometryKind::HeightField;
    made.SetTransform(isField ? HeightFieldPlacement(*kitGeometry, transform) : transform);
}

void BulletCollisionGeometryMaker::ShowConfiguration(KitCollisionGeometry& made,
                                                     BulletPhysicsGeometry& geometry, u32 configuration)
{
    // Null for a geometry that is not configurable; the made geometry is then switched off and its
    // former composite replaced by none.
    std::shared_ptr<const KitCollisionGeometry> composite = SharedCompositeOf(geometry, configuration);
    // The state first: the composite holding the geometry takes its shape in by it.
    made.SetState(composite ? KitGeometryState::Enabled : KitGeometryState::Off);
    made.SetShared(std::move(composite));
}

} // namespace VARO
