#pragma once

#include "Base/Geometry/Matrix3D.h"
#include "Physics/BulletPhysicsPlacedGeometry.h"
#include "Physics/BulletPhysicsSceneElement.h"
#include "Physics/BulletShapeCollisionFilter.h"
#include "PhysicsInterfaces/InterfaceCount.h"
#include "PhysicsInterfaces/PhysicsShape.h"
#include "PhysicsInterfaces/PhysicsSceneryElement.h"

#include <memory>
#include <vector>

namespace VARO {

class BulletPhysicsScene;

// A body of the environment on the kit: terrain when its flags hold the value 2 is
// clear, an obstacle otherwise. It has a body only while it stands in a scene; a disabled
// one stays frozen there.
class BulletPhysicsSceneryElement : public PhysicsSceneryElement, public BulletPhysicsSceneElement
{
public:
    // Entries whose geometry is not one of ours are left out.
    // Without attributes the element has no mass and cannot be enabled.
    BulletPhysicsSceneryElement(const PhysicsShape* entries, u32 count, const Matrix3D& transformation,
                                const PhysicsElementDescription* attributes = nullptr);

    u32 QueryInterface(const InterfaceId& id, void** out) override;
    u32 AddRef() override { return references.Increment(); }
    u32 Release() override;

    // The body's, or the last one placed without a body.
    void GetTransformation(Matrix3D& out) const override;
    const Matrix3D* GetFrame();
    u32 GetUserValue() const { return userValue; }
    void SetUserValue(u32 value) { userValue = value; }
    u32 GetShapeCount() const { return static_cast<u32>(shapes.size()); }
    // False beyond the shapes; otherwise the geometry carries a reference for the caller.
    bool GetShape(u32 index, PhysicsShape& out) const;
    // Only an element whose description has a scale can be switched.
    void SetEnabled(bool enable) override;
    void SetLinearVelocity(const Vector3& velocity) override;
    bool IsEnabled() const { return enabled; }
    // Only a dynamic body feels forces; they wake it.
    void AddForce(const Vector3& force);
    void AddForceAtPosition(const Vector3& force, const Vector3& position);

    void AddToScene(BulletPhysicsScene* newScene, const Matrix3D& transformation, u32 newFlags);
    void RemoveFromScene();
    u32 GetFlags() const { return flags; }
    BulletPhysicsScene* GetSceneryScene() const { return scene; }
    BulletPhysicsPlacedGeometry& GetPlacedShape(u32 index) { return *shapes[index]; }
    BulletShapeCollisionFilter& GetFilter() { return filter; }

private:
    ~BulletPhysicsSceneryElement() override;

    BulletShapeCollisionFilter filter;
    std::vector<std::unique_ptr<BulletPhysicsPlacedGeometry>> shapes;
    PhysicsElementDescription description;
    Matrix3D placed;
    BulletPhysicsScene* scene = nullptr;
    u32 userValue = 0;
    u32 flags = 1;
    bool enabled = false;
    InterfaceCount references;
};

} // namespace VARO
