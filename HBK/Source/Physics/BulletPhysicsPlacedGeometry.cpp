/*
 * Ties a shared geometry at a placement to the kit collision geometry that represents it. The
 * collision geometry is made by the first UseCollisionGeometry; until then, changes of state,
 * placement or configuration are only stored, and the making picks them up. Once it exists,
 * SetEnabled and setConfiguration pass changes on to it, and its user data leads from the kit side
 * back to the shape.
 */
#include "Physics/BulletPhysicsPlacedGeometry.h"

#include "Physics/BulletCollisionGeometryMaker.h"
#include "Physics/BulletPhysicsGeometry.h"
#include "Physics/Kit/KitCollisionGeometry.h"
#include "Physics/Kit/KitMessages.h"

namespace VARO {

BulletPhysicsPlacedGeometry::BulletPhysicsPlacedGeometry(u32 shapeKind, BulletPhysicsGeometry* shared,
                                                         const Matrix3D& where, u32 shown)
    : kind(shapeKind), placement(where), configuration(shown), geometry(shared)
{
    geometry->AddRef();
}

BulletPhysicsPlacedGeometry::BulletPhysicsPlacedGeometry(const BulletPhysicsPlacedGeometry& other)
    : kind(other.kind), enabled(other.enabled), placement(other.placement),
      configuration(other.configuration), filter(other.filter), geometry(other.geometry)
{
    // The copy holds its own reference and leaves the collision geometry empty, since the existing
    // one's user data names the original shape.
    geometry->AddRef();
}

BulletPhysicsPlacedGeometry::~BulletPhysicsPlacedGeometry()
{
    // Goes first, as it was made from the geometry and Release may drop the last reference to
    // that.
    collisionGeometry.reset();
    geometry->Release();
}

BulletPhysicsPlacedGeometry*
BulletPhysicsPlacedGeometry::OfCollisionGeometry(const KitCollisionGeometry* geometry)
{
    for (; geometry; geometry = geometry->GetParent())
    {
        if (void* shape = geometry->GetUserData())
            return static_cast<BulletPhysicsPlacedGeometry*>(shape);
    }
    return nullptr;
}

BulletPhysicsPlacedGeometry* BulletPhysicsPlacedGeometry::OfCollisionGeometry(const KitCollisionGeometry* geometry,
                                                                          u32 entry)
{
    // Where entries are named, the shape is looked up per entry; the walk outward would give the
    // same answer for every entry.
    if (geometry && geometry->NamesEntries())
        return static_cast<BulletPhysicsPlacedGeometry*>(geometry->GetEntryUserData(entry));
    return OfCollisionGeometry(geometry);
}

KitCollisionGeometry& BulletPhysicsPlacedGeometry::UseCollisionGeometry()
{
    if (!collisionGeometry)
    {
        collisionGeometry = BulletCollisionGeometryMaker::Make(*geometry, configuration, placement);
        collisionGeometry->SetUserData(this);
        ShowEnabled();
    }
    return *collisionGeometry;
}

void BulletPhysicsPlacedGeometry::SetEnabled(bool enable)
{
    enabled = enable;
    // Only a geometry that exists shows the change: a brick's shapes stand in bodies
    // through their element's shared set and never make one.
    if (!collisionGeometry)
        return;
    // SetPlacement changes only the stored matrix, so a placement set since the last update
    // reaches the kit geometry here.
    UpdateTransformation();
    ShowEnabled();
}

void BulletPhysicsPlacedGeometry::ShowEnabled()
{
    // A configurable geometry showing nothing stays off whatever is asked.
    if (collisionGeometry->GetState() == KitGeometryState::Off)
        return;
    collisionGeometry->SetState(enabled ? KitGeometryState::Enabled : KitGeometryState::Disabled);
}

void BulletPhysicsPlacedGeometry::UpdateTransformation()
{
    if (!collisionGeometry)
        return;
    BulletCollisionGeometryMaker::Place(*collisionGeometry, *geometry, placement);
}

void BulletPhysicsPlacedGeometry::setConfiguration(u32 id)
{
    // Having a kit shape of its own marks a geometry as not configurable.
    if (geometry->GetKitGeometry())
    {
        KitMessages::Write(
            KitMessageChannel::Warning,
            "BulletPhysicsPlacedGeometry::setConfiguration: was called on a non-configable geometry.\n");
        return;
    }
    // Stored even without a collision geometry, so that a later UseCollisionGeometry starts with
    // this configuration.
    configuration = id;
    if (collisionGeometry)
        BulletCollisionGeometryMaker::ShowConfiguration(*collisionGeometry, *geometry, id);
}

} // namespace VARO
