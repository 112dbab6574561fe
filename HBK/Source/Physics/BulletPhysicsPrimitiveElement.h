#pragma once

#include "Base/BasicArray.h"
#include "Base/Geometry/Matrix3D.h"
#include "Physics/BulletPhysicsBrickPlacedGeometry.h"
#include "Physics/BulletShapeCollisionFilter.h"
#include "PhysicsInterfaces/BaseBrickPhysicsPrimitiveElement.h"

#include <memory>
#include <vector>

namespace VARO {

class BulletShapeSets;
class KitCollisionGeometry;

// The collision volumes of one placed primitive on the kit: its shapes, their filter, and
// where the primitive sits in its rigid element. In its body it stands as one geometry:
// the composite of its enabled shapes that every element of the same shapes shares,
// placed where the element sits, whose entries name this element's own shapes.
class BulletPhysicsPrimitiveElement : public BaseBrickPhysicsPrimitiveElement
{
public:
    static constexpr u32 allShapes = 0xFFFFFFFF;

    // Entries whose geometry is not one of ours are left out.
    BulletPhysicsPrimitiveElement(const PhysicsShape* entries, u32 count, const PhysicsElementDescription& description);

    void SetShapeConfiguration(u32 index, u32 configuration) override;
    // A body takes in the new set of shapes once, not once a shape.
    void SetShapeConfigurations(const u32* indices, const u32* configurations, u32 count) override;
    u32 GetShapeCount() override { return static_cast<u32>(shapes.size()); }
    bool GetShape(u32 index, PhysicsShape& out) override;
    void Link(BaseBrickPhysicsPrimitiveElement* other) override;
    void Unlink(BaseBrickPhysicsPrimitiveElement* other) override;
    void SetTransformation(const Matrix3D& transformation) override { transformationInRigid = transformation; }

    // Every shape with allShapes.
    void SetShapeEnabled(u32 index, bool enabled);

    // The geometry that stands for the element in a body, made when there is none, showing
    // the set of its shapes enabled now, found in sets. It moves between bodies with the
    // element and dies with it.
    KitCollisionGeometry& UseBodyGeometry(BulletShapeSets& sets);
    // None before the first use.
    KitCollisionGeometry* GetBodyGeometry() const { return bodyGeometry.get(); }

    BulletShapeCollisionFilter& GetFilter() { return filter; }
    const Matrix3D& GetTransformation() const { return transformationInRigid; }
    BulletPhysicsBrickPlacedGeometry& GetPlacedShape(u32 index) { return shapes[index]; }
    const PhysicsElementDescription& GetDescription() const { return description; }

    ~BulletPhysicsPrimitiveElement() override;

private:
    // Whether the configuration changed.
    bool ChangeShapeConfiguration(u32 index, u32 configuration);
    // A body showing the element takes in the set its shapes make now.
    void ShowChangedShapes();

    BulletShapeCollisionFilter filter;
    PhysicsElementDescription description;
    Matrix3D transformationInRigid;
    std::vector<BulletPhysicsBrickPlacedGeometry> shapes;
    // After the shapes, so that it leaves its body before the shapes it names go.
    std::vector<void*> bodyEntries;
    std::unique_ptr<KitCollisionGeometry> bodyGeometry;
};

} // namespace VARO
