#pragma once

#include "Base/Geometry/Matrix3D.h"
#include "Base/Geometry/Vector3.h"
#include "Base/Object.h"
#include "Base/RefPointer.h"
#include "ConnectionFields/ConnectionField.h"
#include "Connectivity/Aligner.h"
#include "Connectivity/ClickPullSolverCallback.h"
#include "Connectivity/Scene.h"

namespace VARO {

// The grab of a click pull: its target follows the pointer ray, and a feature of the
// pulled brick near the grab point is aligned into a fitting feature under the pointer.
class ClickPullSolverCallback::Anchor : public Object
{
public:
    // Own features farther than this from the grab point are not offered.
    static constexpr float GrabReach = 3.0f;

    Anchor(Scene* scene, AnchorPhysicsSolverAnchor* solverAnchor, const Vector3& rayOrigin,
           const Vector3& rayDirection, const Vector3& grabPoint);

    // A new pointer ray: picks the feature under it and moves the target frame there, or
    // onto the ray at the attach point's depth.
    void Pick(const Vector3& rayOrigin, const Vector3& rayDirection);
    void ChooseTarget(const Scene::ElementsByDistance& picked, const Vector3& rayOrigin,
                      const Vector3& rayDirection);
    void Step(float timeStep);

    AnchorPhysicsSolverAnchor* GetSolverAnchor() const { return solverAnchor; }
    const Aligner::Field& GetOwnField() const { return ownField; }
    const Aligner::Field& GetTargetField() const { return targetField; }
    const Matrix3D& GetHitFrame() const { return hitFrame; }
    Aligner* GetAligner() const { return aligner.Get(); }
    // Whether the alignment of the pair under the pointer was given up: the pull then does
    // not count as having reached its place.
    bool HasGivenUp() const
    {
        return !targetField.IsNone() && ownField == givenUpOwn && targetField == givenUpTarget;
    }
    const ConnectionField::PickerAccumulator& GetCandidates() const { return candidates; }

private:
    void CollectCandidates(const Vector3& grabPoint);
    void MoveTargetFrame(const Vector3& rayOrigin, const Vector3& rayDirection);

    AnchorPhysicsSolverAnchor* solverAnchor;
    Scene* scene;
    Matrix3D hitFrame;
    Aligner::Field ownField;
    Aligner::Field targetField;
    ConnectionField::PickerAccumulator candidates;
    RefPointer<Aligner> aligner;
    // The pair whose aligner last finished.
    Aligner::Field givenUpOwn;
    Aligner::Field givenUpTarget;
};

} // namespace VARO
