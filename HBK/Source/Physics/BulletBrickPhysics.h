/*
 * Declares the factory through which callers obtain physics objects without naming the Bullet
 * classes. Callers start at GetInstance, use the create methods through the base interface and
 * give their reference back when done. The factory also owns a share of the list of resizable
 * geometries, which scenes reach through GetSharedGeometries.
 */
#pragma once

#include "PhysicsInterfaces/BaseBrickPhysics.h"

#include <memory>

namespace VARO {

// A forward declaration is enough for the shared_ptr and the reference below; code that uses the
// list itself must include its header.
class BulletSharedGeometryList;

// The one physics object of the process: it sets the kit up silent and creates the
// physics objects on Bullet.
class BulletBrickPhysics : public BaseBrickPhysics
{
public:
    // The caller owns one reference. Silences the kit's messages on every call.
    static BulletBrickPhysics* GetInstance();

    // Nothing to do at either end: GetInstance and the constructor do the setting up, and the
    // destructor the clearing.
    void OnStartup() override {}
    void OnShutdown() override {}
    // The universe argument is ignored; two calls with the same one still give two separate
    // worlds.
    BaseBrickPhysicsScene* CreatePhysicsScene(void* universe) override;
    BaseBrickPhysicsRigidElement* CreateRigidElement() override;
    // Null shapes are taken as none, whatever count says.
    BaseBrickPhysicsPrimitiveElement* CreatePrimitiveElement(const PhysicsShape* shapes, u32 count,
                                                             const PhysicsElementDescription& description) override;
    // The attributes reach the element's constructor only through this overload; the one below
    // leaves them out.
    PhysicsSceneryElement* CreateSceneryElement(const PhysicsShape* shapes, u32 count, const Matrix3D& transformation,
                                                const PhysicsElementDescription& attributes) override;
    PhysicsSceneryElement* CreateSceneryElement(const PhysicsShape* shapes, u32 count,
                                                const Matrix3D& transformation) override;
    PhysicsGeometryBox* CreateBox(const Vector3& halfExtents) override;
    PhysicsGeometryCylinder* CreateCylinder(float radius, float height) override;
    PhysicsGeometrySphere* CreateSphere(float radius) override;
    PhysicsGeometryCapsule* CreateCapsule(float radius, float height) override;
    // Neither this geometry nor the height field enters the shared list.
    PhysicsGeometryConfigable* CreateConfigable() override;
    PhysicsGeometrySampledHeightField* CreateSampledHeightField(const UIntVector2& counts, const Vector3& cellSize,
                                                                 bool flag, const float* heights) override;
    PhysicsFreeConnection* CreateFreeConnection(BaseBrickPhysicsRigidElement* element1,
                                                BaseBrickPhysicsRigidElement* element2) override;
    PhysicsHingeConnection* CreateHingeConnection(BaseBrickPhysicsRigidElement* element1, const Vector3& axis1,
                                                  const Vector3& zeroDirection1, const Vector3& point1,
                                                  BaseBrickPhysicsRigidElement* element2, const Vector3& axis2,
                                                  const Vector3& zeroDirection2, const Vector3& point2) override;
    PhysicsSlideHingeConnection* CreateSlideHingeConnection(BaseBrickPhysicsRigidElement* element1,
                                                            const Vector3& axis1, const Vector3& zeroDirection1,
                                                            const Vector3& point1,
                                                            BaseBrickPhysicsRigidElement* element2,
                                                            const Vector3& axis2, const Vector3& zeroDirection2,
                                                            const Vector3& point2) override;
    PhysicsBallConnection* CreateBallConnection(BaseBrickPhysicsRigidElement* element1, const Vector3& axis1,
                                                const Vector3& zeroDirection1, const Vector3& point1,
                                                BaseBrickPhysicsRigidElement* element2, const Vector3& axis2,
                                                const Vector3& zeroDirection2, const Vector3& point2) override;

    // The boxes, spheres, capsules and cylinders made here that still live; a scene shrinks
    // and restores exactly these.
    BulletSharedGeometryList& GetSharedGeometries() { return *sharedGeometries; }

protected:
    // Protected, so outside code cannot delete the factory or put it on the stack; it ends through
    // its reference count.
    ~BulletBrickPhysics() override;

private:
    // Private, so that GetInstance stays the one place that makes an instance.
    BulletBrickPhysics();

    // Made in the constructor and not replaced afterwards, so GetSharedGeometries can dereference
    // it without a check.
    std::shared_ptr<BulletSharedGeometryList> sharedGeometries;
};

} // namespace VARO
