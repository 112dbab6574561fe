#pragma once

#include "Base/BasicArray.h"
#include "Base/Geometry/Plane.h"
#include "Base/Geometry/Vector3.h"
#include "Connectivity/Aligner.h"
#include "PhysicsInterfaces/PhysicsGeometryIdentifier.h"

namespace VARO {

// Puts a grid point (stud or tube) of the pulled brick into one of another brick: around
// the target's edge when it comes from behind, to a point in front, in along the normal,
// then locked; pulled out along the normal again when given up while in.
class PlanarAligner : public Aligner
{
public:
    enum State : s32
    {
        New = 0,
        GoingAround = 1,
        Approaching = 2,
        Inserting = 3,
        Locking = 4,
        Locked = 5,
        PullingOut = 6,
        Finished = 7,
    };

    // Steps in a stage after which the alignment is given up.
    static constexpr u32 InsertStepLimit = 501;
    static constexpr u32 LockStepLimit = 251;

    PlanarAligner(AnchorPhysicsSolverAnchor* anchor, const Field& own, const Field& target);
    ~PlanarAligner() override;

    void Start() override;
    void Stop() override;
    bool IsFinished() const override { return state == Finished; }
    bool RetriesAtOnce() const override { return false; }
    void Step(float timeStep) override;

    void ComputeAlignment();
    void Lock();

    s32 GetState() const { return state; }
    u32 GetStepCounter() const { return stepCounter; }
    const Vector3& GetOwnPoint() const { return ownPoint; }
    const Vector3& GetTargetPoint() const { return targetPoint; }
    const Vector3& GetApproachNear() const { return approachNear; }
    const Vector3& GetApproachFar() const { return approachFar; }
    const Plane& GetTargetPlane() const { return targetPlane; }
    const BasicArray<PhysicsGeometryIdentifier>& GetDisabledGeometries() const { return disabledGeometries; }

    // Grid point index of a field w points wide, in the field's frame.
    static Vector3 GetGridPoint(u32 width, u32 index);

private:
    Vector3 GetOwnPointInWorld(const Matrix3D& body) const;
    bool IsBehind(const Matrix3D& body, float tolerance) const;
    bool SitsOnTargetLine(const Matrix3D& body) const;
    void ReAim(const Matrix3D& body);
    void StepGoingAround(const Matrix3D& body);
    void StepApproaching(const Matrix3D& body);
    void StepInserting(const Matrix3D& body);
    void StepLocking();
    void StepLocked();
    void StepPullingOut(const Matrix3D& body);
    void EnableDisabledCollisions();
    // At rest for the anchor and not sliding either.
    bool IsResting(u32 status) const;
    // The body's orientation that lines its grid up with the target's at the nearest
    // quarter turn; only grids so lined up can go in stud by stud.
    Matrix3D GetSquareOrientation(const Matrix3D& body) const;
    // Where the body stands once square with the own point on the target point.
    Matrix3D GetSquarePlacement() const;
    void HoldSquare(const Matrix3D& body);
    void ReleaseSquare();

    Vector3 ownPoint;
    Vector3 approachNear;
    Vector3 approachFar;
    Vector3 ownNormal;
    Vector3 targetPoint;
    Vector3 targetNormal;
    Plane targetPlane;
    s32 state = New;
    BasicArray<PhysicsGeometryIdentifier> disabledGeometries;
    u32 stepCounter = 0;
    bool holdingSquare = false;
    // The own point in the world at the last step, and how far it went in that step.
    Vector3 lastOwnPoint;
    float travel = 0.0f;
};

} // namespace VARO
