#pragma once

#include "Base/Types.h"

#include <memory>

namespace VARO {

class BulletPhysicsPlacedGeometry;
class BulletShapeCollisionFilter;
class KitPart;
class Matrix3D;

// Kinds of body, as the intersection tests tell them apart.
namespace BulletBodyKind {

inline constexpr u32 RigidElement = 1;
inline constexpr u32 Terrain = 4;
inline constexpr u32 Scenery = 5;

} // namespace BulletBodyKind

// The body of a rigid or scenery element: one kit part whose collision geometry is the
// element's shapes, gathered in composites of at most capacity shapes when grouped.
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
    // Takes the shape's geometry out of this body, and its composite with it when that is
    // left empty. Shapes of other bodies are left alone. The body takes the change in with
    // its next KitPart::UpdateGeometry.
    void DetachShape(BulletPhysicsPlacedGeometry& shape);
    // The body goes; the shapes' own geometries stay for the next one.
    void DestroyPart();

protected:
    std::unique_ptr<KitPart> part;

private:
    u32 kind;
    float massFactor = 1.0f;
    bool grouped = true;
    u32 compositeCapacity = 16;
};

} // namespace VARO
