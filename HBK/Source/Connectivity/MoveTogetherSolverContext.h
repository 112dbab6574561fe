#pragma once

#include "Base/BasicArray.h"
#include "Base/Geometry/Matrix3D.h"
#include "Base/Pair.h"
#include "Connectivity/CanConnectPhysicsCollisionCallbackHelper.h"
#include "PhysicsInterfaces/InterfaceCount.h"
#include "PhysicsInterfaces/PhysicsGeometryIdentifier.h"
#include "PhysicsInterfaces/PhysicsSolverCallback.h"

namespace VARO {

class PrimitiveElement;
class Scene;

// What a scene hears of its move-together solver: it notes where every element stood when
// the solver started, and re-places the moved ones in the structure when the solver's
// result is accepted. Its collision callback lets the listed geometries overlap.
class MoveTogetherSolverContext : public PhysicsSolverCallback
{
public:
    // The geometries that may overlap while the two fields close, for the final query.
    class CollisionCallback : public CanConnectPhysicsCollisionCallbackHelper
    {
    public:
        CollisionCallback() { geometries.Reserve(16); }

        BasicArray<PhysicsGeometryIdentifier> geometries;
    };

    explicit MoveTogetherSolverContext(Scene* scene);

    u32 QueryInterface(const InterfaceId& id, void** out) override;
    u32 AddRef() override;
    u32 Release() override;
    void OnStart(PhysicsSolver* solver) override;
    void OnStopping(bool* accept) override;
    // Commits the solver's moves when it is accepted; a refused placement turns it down.
    void OnStopped(bool* accept) override;
    void OnStep(float timeStep) override;

    // Every element of the scene with its transformation when the solver started.
    const BasicArray<Pair<PrimitiveElement*, Matrix3D>>& GetSnapshot() const { return snapshot; }
    CollisionCallback& GetCollisionCallback() { return collisionCallback; }
    BasicArray<PhysicsGeometryIdentifier>& GetGeometries() { return collisionCallback.geometries; }
    Scene* GetScene() const { return scene; }

private:
    ~MoveTogetherSolverContext() override = default;

    BasicArray<Pair<PrimitiveElement*, Matrix3D>> snapshot;
    CollisionCallback collisionCallback;
    Scene* scene;
    InterfaceCount references;
};

} // namespace VARO
