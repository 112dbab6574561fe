/*
 * Hands out the process's single physics factory and builds the Bullet-backed scenes, elements,
 * geometries and connections behind the base interface. GetInstance creates the factory on first
 * use and adds a reference on later calls; the destructor clears the pointer so that a later call
 * starts afresh. Boxes, cylinders, spheres and capsules pass through Shared, which enters them in
 * the list the factory owns together with them. The other create methods return their new object
 * without recording it here.
 */
#include "Physics/BulletBrickPhysics.h"

#include "Physics/BulletPhysicsGeometryBox.h"
#include "Physics/BulletPhysicsGeometryCapsule.h"
#include "Physics/BulletPhysicsGeometryConfigable.h"
#include "Physics/BulletPhysicsGeometryCylinder.h"
#include "Physics/BulletPhysicsGeometrySampledHeightField.h"
#include "Physics/BulletPhysicsGeometrySphere.h"
#include "Physics/BulletPhysicsBallConnection.h"
#include "Physics/BulletPhysicsFreeConnection.h"
#include "Physics/BulletPhysicsHingeConnection.h"
#include "Physics/BulletPhysicsPrimitiveElement.h"
#include "Physics/BulletPhysicsRigidElement.h"
#include "Physics/BulletPhysicsScene.h"
#include "Physics/BulletPhysicsSceneryElement.h"
#include "Physics/BulletPhysicsSlideHingeConnection.h"
#include "Physics/BulletSharedGeometryList.h"
#include "Physics/Kit/KitMessages.h"

namespace VARO {

namespace {

// Not guarded: the building view asks once, on the main thread, at start-up.
BulletBrickPhysics* instance = nullptr;

// Returns the same pointer in its concrete type, so a create method can construct, join and return
// in one expression. The list goes over as a shared_ptr, so a geometry that keeps it does not
// depend on the factory's lifetime.
template <class Geometry>
Geometry* Shared(Geometry* geometry, const std::shared_ptr<BulletSharedGeometryList>& list)
{
    geometry->JoinSharedList(list);
    return geometry;
}

} // namespace

BulletBrickPhysics* BulletBrickPhysics::GetInstance()
{
    // Stands before the early return so that it also runs when the instance already exists.
    KitMessages::SilenceAll();
    if (instance)
    {
        instance->AddRef();
        return instance;
    }
    // No AddRef here: the reference the new object starts with is the caller's, while the branch
    // above must add one for each further caller.
    instance = new BulletBrickPhysics();
    return instance;
}

BulletBrickPhysics::BulletBrickPhysics() : sharedGeometries(std::make_shared<BulletSharedGeometryList>()) {}

BulletBrickPhysics::~BulletBrickPhysics()
{
    // Without this the next GetInstance would add a reference to a destroyed object. The
    // comparison leaves the pointer alone if it names another object.
    if (instance == this)
        instance = nullptr;
}

// Each scene has a world of its own; the argument names none to share.
BaseBrickPhysicsScene* BulletBrickPhysics::CreatePhysicsScene(void*)
{
    // The scene is given this factory, through which it can reach the shared geometry list.
    return new BulletPhysicsScene(this);
}

BaseBrickPhysicsRigidElement* BulletBrickPhysics::CreateRigidElement()
{
    return new BulletPhysicsRigidElement();
}

BaseBrickPhysicsPrimitiveElement* BulletBrickPhysics::CreatePrimitiveElement(const PhysicsShape* shapes, u32 count,
                                                                             const PhysicsElementDescription& description)
{
    // A null array counts as empty whatever count says: a call with null and 3 constructs an
    // element with 0 shapes.
    if (!shapes)
        count = 0;
    return new BulletPhysicsPrimitiveElement(shapes, count, description);
}

PhysicsSceneryElement* BulletBrickPhysics::CreateSceneryElement(const PhysicsShape* shapes, u32 count,
                                                                const Matrix3D& transformation)
{
    // Passes no description at all, whereas the overload below passes the address of its own; the
    // constructor can thus tell the two cases apart.
    return new BulletPhysicsSceneryElement(shapes, count, transformation);
}

PhysicsSceneryElement* BulletBrickPhysics::CreateSceneryElement(const PhysicsShape* shapes, u32 count,
                                                                const Matrix3D& transformation,
                                                                const PhysicsElementDescription& attributes)
{
    // The description goes over by address and belongs to the caller, so the pointer is good only
    // as long as the caller's object lives.
    return new BulletPhysicsSceneryElement(shapes, count, transformation, &attributes);
}

PhysicsGeometryBox* BulletBrickPhysics::CreateBox(const Vector3& halfExtents)
{
    // Joins the shared list before the caller sees it, so a scene that goes through the list finds
    // it from the start.
    return Shared(new BulletPhysicsGeometryBox(halfExtents), sharedGeometries);
}

PhysicsGeometryCylinder* BulletBrickPhysics::CreateCylinder(float radius, float height)
{
    return Shared(new BulletPhysicsGeometryCylinder(radius, height), sharedGeometries);
}

PhysicsGeometrySphere* BulletBrickPhysics::CreateSphere(float radius)
{
    return Shared(new BulletPhysicsGeometrySphere(radius), sharedGeometries);
}

PhysicsGeometryCapsule* BulletBrickPhysics::CreateCapsule(float radius, float height)
{
    return Shared(new BulletPhysicsGeometryCapsule(radius, height), sharedGeometries);
}

PhysicsGeometryConfigable* BulletBrickPhysics::CreateConfigable()
{
    // Does not join the shared list, so a scene's shrinking and restoring of listed geometries
    // passes it by.
    return new BulletPhysicsGeometryConfigable();
}

PhysicsGeometrySampledHeightField* BulletBrickPhysics::CreateSampledHeightField(const UIntVector2& counts,
                                                                             const Vector3& cellSize, bool flag,
                                                                             const float* heights)
{
    // Goes through the class's own Create instead of a constructor, and its result is returned as
    // it comes, outside the shared list.
    return BulletPhysicsGeometrySampledHeightField::Create(counts, cellSize, flag, heights);
}

PhysicsFreeConnection* BulletBrickPhysics::CreateFreeConnection(BaseBrickPhysicsRigidElement* element1,
                                                                BaseBrickPhysicsRigidElement* element2)
{
    // Takes only the two elements; the other connections also need an axis, a zero direction and a
    // point for each side.
    return new BulletPhysicsFreeConnection(element1, element2);
}

PhysicsHingeConnection* BulletBrickPhysics::CreateHingeConnection(BaseBrickPhysicsRigidElement* element1,
                                                                  const Vector3& axis1, const Vector3& zeroDirection1,
                                                                  const Vector3& point1,
                                                                  BaseBrickPhysicsRigidElement* element2,
                                                                  const Vector3& axis2, const Vector3& zeroDirection2,
                                                                  const Vector3& point2)
{
    // The first element's axis, zero direction and point come before the second element and its
    // own three. The vectors share one type, so the compiler would not notice two of them swapped.
    return new BulletPhysicsHingeConnection(element1, axis1, zeroDirection1, point1, element2, axis2, zeroDirection2,
                                            point2);
}

PhysicsSlideHingeConnection* BulletBrickPhysics::CreateSlideHingeConnection(
    BaseBrickPhysicsRigidElement* element1, const Vector3& axis1, const Vector3& zeroDirection1, const Vector3& point1,
    BaseBrickPhysicsRigidElement* element2, const Vector3& axis2, const Vector3& zeroDirection2, const Vector3& point2)
{
    // Same argument order as the hinge; only the class constructed differs.
    return new BulletPhysicsSlideHingeConnection(element1, axis1, zeroDirection1, point1, element2, axis2,
                                                 zeroDirection2, point2);
}

PhysicsBallConnection* BulletBrickPhysics::CreateBallConnection(BaseBrickPhysicsRigidElement* element1,
                                                                const Vector3& axis1, const Vector3& zeroDirection1,
                                                                const Vector3& point1,
                                                                BaseBrickPhysicsRigidElement* element2,
                                                                const Vector3& axis2, const Vector3& zeroDirection2,
                                                                const Vector3& point2)
{
    // Takes the full frame of both sides, as the hinges do, and passes it on unchanged.
    return new BulletPhysicsBallConnection(element1, axis1, zeroDirection1, point1, element2, axis2, zeroDirection2,
                                           point2);
}

} // namespace VARO
