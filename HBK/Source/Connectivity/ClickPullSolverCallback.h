#pragma once

#include "Base/BasicArray.h"
#include "Base/RefPointer.h"
#include "Base/Types.h"
#include "Connectivity/PullSolverCallback.h"
#include "Connectivity/Scene.h"

namespace VARO {

class AnchorPhysicsSolverAnchor;
class BaseBrickPhysicsRigidElement;
class Matrix3D;
class PrimitiveElement;
struct Vector3;

// Steers the anchor solver of the click-pull tool: the one grabbed brick follows the
// pointer, and when a feature of it near the grab point has a fitting feature of another
// brick under the pointer, it is aligned into it. Tells the tool whether the brick came
// to rest and which connections it would make where it stands.
class ClickPullSolverCallback : public PullSolverCallback
{
public:
    class Anchor;

    // One reference, the creator's.
    explicit ClickPullSolverCallback(Scene* scene);

    // The one solver anchor of a pull, on body, grabbed at grabPoint (world) and aimed
    // along the pointer ray; the caller owns its one reference. Null before the solver
    // started, when it is no anchor solver, or when the pull has its anchor already.
    // element is not needed: the body tells which bricks are pulled.
    AnchorPhysicsSolverAnchor* AddAnchor(BaseBrickPhysicsRigidElement* body, const Matrix3D& attachFrame,
                                         const Matrix3D& targetFrame, u32 bodyCount,
                                         BaseBrickPhysicsRigidElement* const* bodies,
                                         const Vector3& rayOrigin, const Vector3& rayDirection,
                                         PrimitiveElement* element, const Vector3& grabPoint);
    // A new pointer ray for every anchor.
    void PickAll(const Vector3& rayOrigin, const Vector3& rayDirection);
    // AnchorPhysicsSolverAnchor::AtRest without an anchor, else the anchor's state.
    u32 GetStatus() const;
    // The connections the pulled bodies would make where they stand now; false, and
    // result untouched, without an anchor.
    bool GetConnections(Scene::ConnectionResult& result) const;

    u32 GetAnchorCount() const { return anchors.GetSize(); }
    Anchor* GetAnchor(u32 index) const { return anchors[index].Get(); }
    void OnStopping(bool* accept) override;
    void OnStep(float timeStep) override;
    void OnAnchorAdded(AnchorPhysicsSolverAnchor* anchor) override;
    void OnAnchorRemoved(AnchorPhysicsSolverAnchor* anchor) override;
    void OnTargetChanged(AnchorPhysicsSolverAnchor* anchor) override;

private:
    ~ClickPullSolverCallback() override;

    BasicArray<RefPointer<Anchor>> anchors;
};

} // namespace VARO
