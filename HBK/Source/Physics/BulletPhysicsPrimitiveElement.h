#pragma once

#include "Base/BasicArray.h"
#include "Base/Geometry/Matrix3D.h"
#include "Physics/BulletPhysicsBrickPlacedGeometry.h"
#include "Physics/BulletShapeCollisionFilter.h"
#include "PhysicsInterfaces/BaseBrickPhysicsPrimitiveElement.h"

#include <memory>
#include <vector>

namespace VARO {

class KitCollisionGeometry;

// The collision volumes of one placed primitive on the kit: its shapes, their filter, and
// where the primitive sits in its rigid element.
class BulletPhysicsPrimitiveElement : public BaseBrickPhysicsPrimitiveElement
{
public:
    static constexpr u32 allShapes = 0xFFFFFFFF;

    // Entries whose geometry is not one of ours are left out.
    BulletPhysicsPrimitiveElement(const PhysicsShape* entries, u32 count, const PhysicsElementDescription& description);

    void SetShapeConfiguration(u32 index, u32 configuration) override;
    u32 GetShapeCount() override { return static_cast<u32>(shapes.size()); }
    bool GetShape(u32 index, PhysicsShape& out) override;
    void Link(BaseBrickPhysicsPrimitiveElement* other) override;
    void Unlink(BaseBrickPhysicsPrimitiveElement* other) override;
    void SetTransformation(const Matrix3D& transformation) override { transformationInRigid = transformation; }

    // Every shape with allShapes.
    void SetShapeEnabled(u32 index, bool enabled);
    // Fresh geometries of the enabled shapes, at the element's place in its rigid element
    // unless local; none when no shape is enabled. Never the shapes' own geometries.
    std::unique_ptr<KitCollisionGeometry> CreateCollisionGeometry(bool local) const;

    BulletShapeCollisionFilter& GetFilter() { return filter; }
    const Matrix3D& GetTransformation() const { return transformationInRigid; }
    BulletPhysicsBrickPlacedGeometry& GetPlacedShape(u32 index) { return *shapes[index]; }
    const PhysicsElementDescription& GetDescription() const { return description; }

    ~BulletPhysicsPrimitiveElement() override;

private:
    BulletShapeCollisionFilter filter;
    PhysicsElementDescription description;
    Matrix3D transformationInRigid;
    std::vector<std::unique_ptr<BulletPhysicsBrickPlacedGeometry>> shapes;
};

} // namespace VARO
