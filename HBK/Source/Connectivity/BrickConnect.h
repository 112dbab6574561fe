#pragma once

#include "Base/BasicMap.h"
#include "Base/Geometry/Matrix3D.h"
#include "Base/Less.h"
#include "Base/Object.h"
#include "Base/RefPointer.h"
#include "Connectivity/ShapeCacheKey.h"
#include "PhysicsInterfaces/BaseBrickPhysics.h"
#include "PhysicsInterfaces/InterfacePointer.h"
#include "PhysicsInterfaces/PhysicsGeometryBox.h"
#include "PhysicsInterfaces/PhysicsGeometryCapsule.h"
#include "PhysicsInterfaces/PhysicsGeometryConfigable.h"
#include "PhysicsInterfaces/PhysicsGeometrySphere.h"

#include <mutex>

namespace VARO {

class Brick;
class BrickDatabase;
class BrickGroup;
class ConnectivityWorldLookupTables;
class Part;
class Primitive;
class PrimitiveElement;
class Scene;

// Makes every scene, brick, part, primitive element and group, and keeps what all scenes
// share: the database, the physics object, the shared physics shapes and the
// configurable geometry with its preset configurations. Created objects start without a
// reference; the caller's RefPointer takes the first.
class BrickConnect : public virtual Object
{
public:
    // The preset configurations of the configurable geometry.
    static constexpr u32 ConfigurationCount = 7;

    // Both must be set.
    BrickConnect(BaseBrickPhysics* physics, BrickDatabase* database);

    virtual Scene* CreateScene(BaseBrickPhysicsScene* physicsScene);
    virtual Brick* CreateBrick(u32 designID);
    virtual Part* CreatePart(Primitive* primitive);
    // A free element of one bone at a world transformation.
    virtual PrimitiveElement* CreatePrimitiveElement(Primitive* primitive, u32 bone, const Matrix3D& transformation);
    // Of that scene, without parent, not yet in the scene's lists.
    virtual BrickGroup* CreateBrickGroup(Scene* scene);
    ~BrickConnect() override;
    void FinalRelease() override { Object::FinalRelease(); }
    // The clones go through the creating operations, so a subclass's kinds clone alike.
    virtual Brick* CloneBrick(Brick* brick);
    virtual Part* ClonePart(Part* part);
    virtual PrimitiveElement* ClonePrimitiveElement(PrimitiveElement* element);

    // A new scene on a new physics scene; null when the physics makes none.
    Scene* CreateSceneWithPhysics(void* universe);

    // The shared shapes: made with the physics on first request, then found for every
    // request within the sharing tolerance. No reference is added for the caller.
    PhysicsGeometryBox* GetSharedBox(const Vector3& halfExtents);
    PhysicsGeometrySphere* GetSharedSphere(float radius);
    PhysicsGeometryCapsule* GetSharedCapsule(float radius, float height);
    // The model loader holds it while it creates a model's bricks.
    std::recursive_mutex& GetCacheMutex() { return cacheMutex; }

    BaseBrickPhysics* GetPhysics() const { return physics.Get(); }
    BrickDatabase* GetBrickDatabase() const { return brickDatabase.Get(); }
    PhysicsGeometryConfigable* GetConfigurableGeometry() const { return configurableGeometry.Get(); }
    // The wires and wire markers of the database, read when the creator was made.
    const ConnectivityWorldLookupTables* GetLookupTables() const { return lookupTables.Get(); }

private:
    void RegisterPresetConfigurations();

    InterfacePointer<BaseBrickPhysics> physics;
    RefPointer<BrickDatabase> brickDatabase;
    RefPointer<ConnectivityWorldLookupTables> lookupTables;
    InterfacePointer<PhysicsGeometryConfigable> configurableGeometry;
    std::recursive_mutex cacheMutex;
    BasicMap<ShapeCacheKey, InterfacePointer<PhysicsGeometryBox>, Less<ShapeCacheKey>> boxes;
    BasicMap<ShapeCacheKey, InterfacePointer<PhysicsGeometrySphere>, Less<ShapeCacheKey>> spheres;
    // Keyed by (height, radius).
    BasicMap<ShapeCacheKey, InterfacePointer<PhysicsGeometryCapsule>, Less<ShapeCacheKey>> capsules;
};

} // namespace VARO
