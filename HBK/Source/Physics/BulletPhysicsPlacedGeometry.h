#pragma once

#include "Base/Geometry/Matrix3D.h"
#include "Base/Types.h"

#include <memory>

namespace VARO {

class BulletPhysicsGeometry;
class BulletShapeCollisionFilter;
class KitCollisionGeometry;

// One shared geometry at a placement inside an element. Holds a reference on the geometry
// and owns the kit collision geometry made from it, which exists from its first use on.
// Every kit collision geometry made for a shape (its own, and the fresh ones the tests
// make) carries the shape as its user data; composites that only gather shapes carry none.
class BulletPhysicsPlacedGeometry
{
public:
    // The shape a kit collision geometry stands for: the innermost one on its way out to
    // the body that carries a shape; none for a geometry of no shape.
    static BulletPhysicsPlacedGeometry* OfCollisionGeometry(const KitCollisionGeometry* geometry);
    // The shape a contact met: the entry's when the geometry names the entries of the
    // composite it shares, else as above.
    static BulletPhysicsPlacedGeometry* OfCollisionGeometry(const KitCollisionGeometry* geometry, u32 entry);

    BulletPhysicsPlacedGeometry(u32 kind, BulletPhysicsGeometry* geometry, const Matrix3D& placement,
                                u32 configuration);
    // Copies all but the kit collision geometry, which the copy makes afresh when used.
    BulletPhysicsPlacedGeometry(const BulletPhysicsPlacedGeometry& other);
    BulletPhysicsPlacedGeometry& operator=(const BulletPhysicsPlacedGeometry&) = delete;
    virtual ~BulletPhysicsPlacedGeometry();

    u32 GetKind() const { return kind; }
    // Scenery shapes take their element's flags as their kind.
    void SetKind(u32 newKind) { kind = newKind; }
    bool IsEnabled() const { return enabled; }
    const Matrix3D& GetPlacement() const { return placement; }
    void SetPlacement(const Matrix3D& newPlacement) { placement = newPlacement; }
    u32 GetConfiguration() const { return configuration; }
    BulletPhysicsGeometry* GetGeometry() const { return geometry; }
    // The owner's filter; none until the owner sets it.
    BulletShapeCollisionFilter* GetFilter() const { return filter; }
    void SetFilter(BulletShapeCollisionFilter* ownerFilter) { filter = ownerFilter; }
    // Null before the first use.
    KitCollisionGeometry* GetCollisionGeometry() const { return collisionGeometry.get(); }

    // Makes the kit collision geometry when there is none, in the shape's state.
    KitCollisionGeometry& UseCollisionGeometry();
    // The kit collision geometry, when there is one, takes the state.
    void SetEnabled(bool enable);
    void UpdateTransformation();
    // Shows another configuration of a configurable geometry; other geometries only warn.
    void setConfiguration(u32 id);

private:
    void ShowEnabled();

    u32 kind;
    bool enabled = true;
    Matrix3D placement;
    u32 configuration;
    BulletShapeCollisionFilter* filter = nullptr;
    std::unique_ptr<KitCollisionGeometry> collisionGeometry;
    BulletPhysicsGeometry* geometry;
};

} // namespace VARO
