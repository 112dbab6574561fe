#pragma once

#include "Base/Types.h"

#include <memory>

namespace VARO {

class BulletPhysicsPlacedGeometry;
class BulletShapeCollisionFilter;
class KitCollisionGeometry;
class KitPart;
class Matrix3D;

// Kinds of body, as the intersection tests tell them apart.
namespace BulletBodyKind {

inline constexpr u32 RigidElement = 1;
inline constexpr u32 Terrain = 4;
inline constexpr u32 Scenery = 5;

} // namespace BulletBodyKind

// The body of a rigid or scenery element: one kit part whose collision geometries (a
// scenery element's shapes, a rigid element's primitive elements) are gathered in
// composites of at most capacity geometries when grouped.
class BulletPhysicsSceneElement
{
public:
    explicit BulletPhysicsSceneElement(u32 bodyKind);
    virtual ~BulletPhysicsSceneElement();
    BulletPhysicsSceneElement(const BulletPhysicsSceneElement&) = delete;
    BulletPhysicsSceneElement& operator=(const BulletPhysicsSceneElement&) = delete;

    u32 GetKind() const { return kind; }
    void SetKind(u32 newKind) { kind = newKind; }
    // None while the element has no body.
    KitPart* GetPart() const { return part.get(); }
    u32 GetCompositeCapacity() const { return compositeCapacity; }
    bool IsGrouped() const { return grouped; }
    float GetMassFactor() const { return massFactor; }

    // Puts a shape's own kit geometry into the body, placed by transformation (the shape's
    // element within the body) when given. A shape already in a body is reported and left.
    void AttachShape(BulletShapeCollisionFilter* filter, const Matrix3D* transformation,
                     BulletPhysicsPlacedGeometry& shape, bool refresh);
    // The body goes; the geometries it borrowed stay for the next one.
    void DestroyPart();

protected:
    // A geometry already in a body is reported, as in this body or another.
    bool IsInABody(const KitCollisionGeometry& geometry) const;
    // Puts a geometry, placed within the body, into the body, which borrows it.
    void AttachGeometry(KitCollisionGeometry& geometry, bool refresh);
    // Takes a geometry of this body out, and its composite with it when that is left
    // empty; a geometry of another body or of none is left alone. The body takes the
    // change in with its next KitPart::UpdateGeometry.
    void DetachGeometry(KitCollisionGeometry& geometry);

    std::unique_ptr<KitPart> part;

private:
    u32 kind;
    float massFactor = 1.0f;
    bool grouped = true;
    u32 compositeCapacity = 16;
};

} // namespace VARO
