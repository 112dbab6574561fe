/*
 * Declares the factory through which callers obtain scenes, elements, geometries and connections
 * as abstract interfaces. The usual path is to create geometries, place them in PhysicsShape
 * arrays for the element creators, and then join rigid elements with connections. The caller owns
 * the reference that comes with each result, so InterfacePointer::Adopt fits it; the pointer's
 * ordinary constructor would add a second one and leave the object alive.
 */
#pragma once

#include "Base/Types.h"
#include "PhysicsInterfaces/IUnknown.h"
#include "PhysicsInterfaces/PhysicsShape.h"

namespace VARO {

// Forward declarations are enough for the pointers passed here. Code that releases a result or
// converts it to a base class needs that class's own header.
class BaseBrickPhysicsPrimitiveElement;
class BaseBrickPhysicsRigidElement;
class BaseBrickPhysicsScene;
class PhysicsBallConnection;
class PhysicsFreeConnection;
class PhysicsGeometryBox;
class PhysicsGeometryCapsule;
class PhysicsGeometryConfigable;
class PhysicsGeometryCylinder;
class PhysicsGeometrySampledHeightField;
class PhysicsGeometrySphere;
class PhysicsHingeConnection;
class PhysicsSceneryElement;
class PhysicsSlideHingeConnection;
struct UIntVector2;

// The creator of every physics object. Each new object comes with one reference for the
// caller. Connection creators take each side's frame in that element's own coordinates.
class BrickPhysics : public IUnknown
{
public:
    static const InterfaceId& GetInterfaceId();

    // Two hooks the kit leaves empty.
    virtual void OnStartup() = 0;
    virtual void OnShutdown() = 0;
    // A null universe makes a new one.
    virtual BaseBrickPhysicsScene* CreatePhysicsScene(void* universe) = 0;
    virtual BaseBrickPhysicsRigidElement* CreateRigidElement() = 0;
    virtual BaseBrickPhysicsPrimitiveElement* CreatePrimitiveElement(const PhysicsShape* shapes, u32 count,
                                                                     const PhysicsElementDescription& description) = 0;
    // This overload passes no mass, centre of mass or inertia tensor; the one below takes them in
    // its attributes.
    virtual PhysicsSceneryElement* CreateSceneryElement(const PhysicsShape* shapes, u32 count,
                                                        const Matrix3D& transformation) = 0;
    // A body the simulation can move once enabled: attributes.frame holds the inertia tensor,
    // attributes.vector the centre of mass and attributes.scalar the mass (0: never moves).
    virtual PhysicsSceneryElement* CreateSceneryElement(const PhysicsShape* shapes, u32 count,
                                                        const Matrix3D& transformation,
                                                        const PhysicsElementDescription& attributes) = 0;
    // Half of each side, measured from the centre: a box of 2 × 4 × 6 takes (1, 2, 3).
    virtual PhysicsGeometryBox* CreateBox(const Vector3& halfExtents) = 0;
    virtual PhysicsGeometryCylinder* CreateCylinder(float radius, float height) = 0;
    virtual PhysicsGeometrySphere* CreateSphere(float radius) = 0;
    virtual PhysicsGeometryCapsule* CreateCapsule(float radius, float height) = 0;
    // Takes no shapes: they are supplied later, one numbered set at a time, through
    // SetConfiguration, which refuses id 0.
    virtual PhysicsGeometryConfigable* CreateConfigable() = 0;
    // heights: columns × rows values, row after row.
    virtual PhysicsGeometrySampledHeightField* CreateSampledHeightField(const UIntVector2& counts,
                                                                         const Vector3& cellSize, bool flag,
                                                                         const float* heights) = 0;
    // The only connection creator without frames, as it is given no axis, zero direction or joint
    // point.
    virtual PhysicsFreeConnection* CreateFreeConnection(BaseBrickPhysicsRigidElement* element1,
                                                        BaseBrickPhysicsRigidElement* element2) = 0;
    // Both points name the same joint, seen from each element. With unrotated elements at (2, 0,
    // 0) and (5, 1, 0) and the joint at (5, 0, 0), point1 is (3, 0, 0) and point2 is (0, -1, 0).
    virtual PhysicsHingeConnection* CreateHingeConnection(BaseBrickPhysicsRigidElement* element1, const Vector3& axis1,
                                                          const Vector3& zeroDirection1, const Vector3& point1,
                                                          BaseBrickPhysicsRigidElement* element2, const Vector3& axis2,
                                                          const Vector3& zeroDirection2, const Vector3& point2) = 0;
    // The parameters match those of CreateHingeConnection in type and order, so calling the wrong
    // one still compiles; only the result type tells them apart.
    virtual PhysicsSlideHingeConnection* CreateSlideHingeConnection(
        BaseBrickPhysicsRigidElement* element1, const Vector3& axis1, const Vector3& zeroDirection1,
        const Vector3& point1, BaseBrickPhysicsRigidElement* element2, const Vector3& axis2,
        const Vector3& zeroDirection2, const Vector3& point2) = 0;
    virtual PhysicsBallConnection* CreateBallConnection(BaseBrickPhysicsRigidElement* element1, const Vector3& axis1,
                                                        const Vector3& zeroDirection1, const Vector3& point1,
                                                        BaseBrickPhysicsRigidElement* element2, const Vector3& axis2,
                                                        const Vector3& zeroDirection2, const Vector3& point2) = 0;
};

} // namespace VARO
