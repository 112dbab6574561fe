#pragma once

#include "Base/BasicArray.h"
#include "Base/RefPointer.h"
#include "Base/Types.h"
#include "Connectivity/PullSolverCallback.h"

namespace VARO {

class AnchorPhysicsSolverAnchor;
class BaseBrickPhysicsRigidElement;
class Matrix3D;

// Steers the anchor solver of the string-pull tool: every string (anchor) pulls its
// attach point to its target point, and where an axle of the pulled brick comes within
// reach of a fitting axle of another brick near the target, it is aligned into it.
class StringPullSolverCallback : public PullSolverCallback
{
public:
    class Anchor;

    // One reference, the creator's.
    explicit StringPullSolverCallback(Scene* scene);

    // A new solver anchor on body (attach frame in the body's frame, target frame in the
    // world) that may move the listed bodies; the caller owns its one reference. Null
    // before the solver started or when it is no anchor solver.
    AnchorPhysicsSolverAnchor* AddAnchor(BaseBrickPhysicsRigidElement* body, const Matrix3D& attachFrame,
                                         const Matrix3D& targetFrame, u32 bodyCount,
                                         BaseBrickPhysicsRigidElement* const* bodies);

    u32 GetAnchorCount() const { return anchors.GetSize(); }
    Anchor* GetAnchor(u32 index) const { return anchors[index].Get(); }
    void OnStopping(bool* accept) override;
    void OnStep(float timeStep) override;
    void OnAnchorAdded(AnchorPhysicsSolverAnchor* anchor) override;
    void OnAnchorRemoved(AnchorPhysicsSolverAnchor* anchor) override;
    void OnTargetChanged(AnchorPhysicsSolverAnchor* anchor) override;

private:
    ~StringPullSolverCallback() override;

    s32 FindAnchor(const AnchorPhysicsSolverAnchor* anchor) const;

    BasicArray<RefPointer<Anchor>> anchors;
};

} // namespace VARO
