/*
 * Hands out the fakes in place of real physics objects, each made with new and passed to the
 * caller. Scenes, boxes, spheres and capsules are counted as they are made, which lets a test see
 * whether its subject shared a shape or asked for another. Two switches script the factory: one
 * makes it refuse scenes, the other slows the making of boxes and spheres. The counters are atomic
 * because shapes may be asked for on several threads at once.
 */
#pragma once

#include "Base/Geometry/Matrix3D.h"
#include "PhysicsInterfaces/BaseBrickPhysics.h"
#include "Support/FakePhysics/FakeConnection.h"
#include "Support/FakePhysics/FakeGeometry.h"
#include "Support/FakePhysics/FakePhysicsScene.h"
#include "Support/FakePhysics/FakePrimitiveElement.h"
#include "Support/FakePhysics/FakeRigidElement.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace VARO::Testing {

// The scriptable physics the scene is tested on: it makes fake objects, counts what it
// made, and can refuse to make a scene.
class FakeBrickPhysics : public BaseBrickPhysics
{
public:
    void OnStartup() override {}
    void OnShutdown() override {}
    BaseBrickPhysicsScene* CreatePhysicsScene(void*) override
    {
        // A refused scene is not counted, so scenesMade tells how many were handed out, not how
        // many were asked for.
        if (refuseScenes)
            return nullptr;
        ++scenesMade;
        // The scene is given this factory as its physics, so the factory should outlive the scenes
        // it made.
        return new FakePhysicsScene(this);
    }
    BaseBrickPhysicsRigidElement* CreateRigidElement() override { return new FakeRigidElement; }
    BaseBrickPhysicsPrimitiveElement* CreatePrimitiveElement(const PhysicsShape* shapes, u32 shapeCount,
                                                             const PhysicsElementDescription& description) override
    {
        // The element copies the shape entries into its own list, so the caller's array need not
        // outlive the call.
        return new FakePrimitiveElement(shapes, shapeCount, description);
    }
    PhysicsSceneryElement* CreateSceneryElement(const PhysicsShape*, u32, const Matrix3D&) override
    {
        // Scenery is not faked: both overloads ignore their arguments and answer null, so code
        // under test has to cope with getting no element.
        return nullptr;
    }
    PhysicsSceneryElement* CreateSceneryElement(const PhysicsShape*, u32, const Matrix3D&,
                                                const PhysicsElementDescription&) override
    {
        return nullptr;
    }
    PhysicsGeometryBox* CreateBox(const Vector3& halfExtents) override
    {
        // The pause comes before the count and the construction. If two threads ask for the same
        // box and the caller does not hold one of them back, both sleep here and boxesMade ends at
        // 2, which exposes the double creation.
        PauseIfAsked();
        ++boxesMade;
        return new FakeGeometryBox(halfExtents);
    }
    PhysicsGeometryCylinder* CreateCylinder(float radius, float height) override
    {
        // Cylinders are neither counted nor slowed, so a test of sharing or overlap has to use
        // another shape.
        return new FakeGeometryCylinder(radius, height);
    }
    PhysicsGeometrySphere* CreateSphere(float radius) override
    {
        PauseIfAsked();
        ++spheresMade;
        return new FakeGeometrySphere(radius);
    }
    PhysicsGeometryCapsule* CreateCapsule(float radius, float height) override
    {
        ++capsulesMade;
        return new FakeGeometryCapsule(radius, height);
    }
    // Starts with no configurations; the caller fills it through SetConfiguration.
    PhysicsGeometryConfigable* CreateConfigable() override { return new FakeGeometryConfigable; }
    PhysicsGeometrySampledHeightField* CreateSampledHeightField(const UIntVector2& counts, const Vector3& cellSize,
                                                                 bool flag, const float*) override
    {
        // The sample heights are dropped, and the fake field reports a height of 0 everywhere.
        return new FakeGeometrySampledHeightField(counts, cellSize, flag);
    }
    PhysicsFreeConnection* CreateFreeConnection(BaseBrickPhysicsRigidElement* element1,
                                                BaseBrickPhysicsRigidElement* element2) override
    {
        return new FakeFreeConnection(element1, element2);
    }
    PhysicsHingeConnection* CreateHingeConnection(BaseBrickPhysicsRigidElement* element1, const Vector3& axis1,
                                                  const Vector3& zero1, const Vector3& point1,
                                                  BaseBrickPhysicsRigidElement* element2, const Vector3& axis2,
                                                  const Vector3& zero2, const Vector3& point2) override
    {
        // The arguments go on in the order they came: body, axis, zero direction and point of the
        // first side, then the same four of the second. The slide hinge and ball connections are
        // made the same way.
        return new FakeHingeConnection(element1, axis1, zero1, point1, element2, axis2, zero2, point2);
    }
    PhysicsSlideHingeConnection* CreateSlideHingeConnection(BaseBrickPhysicsRigidElement* element1,
                                                            const Vector3& axis1, const Vector3& zero1,
                                                            const Vector3& point1,
                                                            BaseBrickPhysicsRigidElement* element2,
                                                            const Vector3& axis2, const Vector3& zero2,
                                                            const Vector3& point2) override
    {
        return new FakeSlideHingeConnection(element1, axis1, zero1, point1, element2, axis2, zero2, point2);
    }
    PhysicsBallConnection* CreateBallConnection(BaseBrickPhysicsRigidElement* element1, const Vector3& axis1,
                                                const Vector3& zero1, const Vector3& point1,
                                                BaseBrickPhysicsRigidElement* element2, const Vector3& axis2,
                                                const Vector3& zero2, const Vector3& point2) override
    {
        return new FakeBallConnection(element1, axis1, zero1, point1, element2, axis2, zero2, point2);
    }

    // A plain bool like pauseInCreation, so set both before starting threads that use this
    // factory.
    bool refuseScenes = false;
    // Makes shape creation slow, so that threads asking at once overlap inside it.
    bool pauseInCreation = false;
    // Counts go up and are not lowered when an object is released, so they tell how many were
    // made, not how many are alive. To measure one step, compare the count before and after it.
    std::atomic<u32> scenesMade{0};
    std::atomic<u32> boxesMade{0};
    std::atomic<u32> spheresMade{0};
    std::atomic<u32> capsulesMade{0};

private:
    // Called for boxes and spheres. Two milliseconds is long enough for threads started together
    // to meet inside the creation call, yet short enough to keep a test quick.
    void PauseIfAsked() const
    {
        if (pauseInCreation)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
};

} // namespace VARO::Testing
