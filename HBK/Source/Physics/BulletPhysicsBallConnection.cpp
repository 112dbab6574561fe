/*
 * Turns one element of a ball joint about a chosen axis and reports the joint's present angles.
 * Rotate and RotateSimulated check their input and share Turn, which builds a temporary driving
 * hinge and hands it to the plain or the simulating hinge solver. GetAngles works on its own,
 * comparing the joint frames of the two elements.
 */
#include "Physics/BulletPhysicsBallConnection.h"

#include "Physics/BaseBrickPhysicsBaseHingeSolver.h"
#include "Physics/BulletHingeSolverHinge.h"
#include "Physics/BulletMoveTogetherHingeData.h"
#include "Physics/BulletPhysicsScene.h"

#include <cmath>
#include <numbers>

namespace VARO {

namespace {

constexpr float quarterTurn = std::numbers::pi_v<float> / 2.0f;

// Rows: the cross product of zero direction and axis, the axis, the zero direction.
Matrix3D JointFrame(const Matrix3D& pose, const Vector3& axis, const Vector3& zeroDirection)
{
    const Vector3 a = axis.GetRotated(pose);
    const Vector3 z = zeroDirection.GetRotated(pose);
    const Vector3 c = Cross(z, a);
    Matrix3D frame;
    const Vector3 rows[3] = {c, a, z};
    for (int row = 0; row < 3; ++row)
    {
        // Entries of one row lie four indexes apart, so the axis fills m[1], m[5] and m[9].
        // Position is left out, as only the orientation matters for the angles.
        frame.m[row] = rows[row].x;
        frame.m[4 + row] = rows[row].y;
        frame.m[8 + row] = rows[row].z;
    }
    return frame;
}

} // namespace

bool BulletPhysicsBallConnection::Rotate(bool side, float angle, const Vector3* axis)
{
    // Written as a negated comparison so that a NaN angle is refused too.
    if (!(std::fabs(angle) <= quarterTurn) || !axis)
        return false;
    // Such a small turn counts as done without starting a solver.
    if (std::fabs(angle) < 1e-5f)
        return true;
    return Turn(side, angle, *axis, false);
}

bool BulletPhysicsBallConnection::RotateSimulated(bool side, float angle, const Vector3* axis)
{
    if (!(std::fabs(angle) <= quarterTurn) || !axis)
        return false;
    return Turn(side, angle, *axis, true);
}

bool BulletPhysicsBallConnection::Turn(bool side, float angle, const Vector3& axis, bool simulate)
{
    auto* scene = dynamic_cast<BulletPhysicsScene*>(GetHelperScene());
    if (!scene)
        return false;
    // The side names the element that moves, so true turns the first element against the second.
    BaseBrickPhysicsRigidElement* moving = side ? GetFirstElement() : GetSecondElement();
    BaseBrickPhysicsRigidElement* fixed = side ? GetSecondElement() : GetFirstElement();
    Matrix3D movingPose, fixedPose;
    moving->GetTransformation(movingPose);
    fixed->GetTransformation(fixedPose);
    Vector3 movingPoint, fixedPoint;
    GetLocalFrame(side, nullptr, nullptr, &movingPoint);
    GetLocalFrame(!side, nullptr, nullptr, &fixedPoint);

    // The driving hinge turns about axis; its zero on the fixed side is where the moving
    // side's zero is to end up.
    Vector3 zero = axis.GetPerpendicular();
    // The length of a perpendicular depends on the axis given, so it is brought to 1 before use as
    // a direction.
    zero.Normalize();
    Matrix3D turn;
    turn.SetRotation(axis, angle);
    // Goes from the moving element's frame to the world and from there into the fixed element's
    // frame, so both sides describe the same axis.
    const Vector3 fixedAxis = axis.GetRotated(movingPose).GetUnrotated(fixedPose);
    // The turn is applied before the change of frame. For an angle of 0.5 the two zeros start 0.5
    // radians apart and coincide when the turn is complete.
    const Vector3 fixedZero = zero.GetRotated(turn).GetRotated(movingPose).GetUnrotated(fixedPose);

    BaseBrickPhysicsBaseHingeSolver* solver =
        simulate ? scene->GetSimulationHingeSolver(this, side) : scene->GetHingeSolver(this, side);
    // The cast gives null for a solver that keeps no mirrors, and the hinge then gets no mirror
    // data. The reference held here keeps the hinge alive throughout Change.
    const RefPointer<BulletHingeSolverHinge> drive =
        scene->BuildHingeSolverHinge(moving, axis, zero, movingPoint, fixed, fixedAxis, fixedZero, fixedPoint,
                                     dynamic_cast<BulletMoveTogetherHingeData*>(solver));
    return solver->Change(angle, &axis, &movingPoint, drive.Get());
}

void BulletPhysicsBallConnection::GetAngles(float* x, float* y, float* z)
{
    Matrix3D first, second;
    GetFirstElement()->GetTransformation(first);
    GetSecondElement()->GetTransformation(second);
    Vector3 firstAxis, firstZero, secondAxis, secondZero;
    GetLocalFrame(true, &firstAxis, &firstZero, nullptr);
    GetLocalFrame(false, &secondAxis, &secondZero, nullptr);
    Matrix3D inverseFirst;
    inverseFirst.Invert(JointFrame(first, firstAxis, firstZero));
    // Multiplying by the inverse of the first frame takes out the pose both elements share; equal
    // frames give the identity and so no turn.
    const Matrix3D relative = JointFrame(second, secondAxis, secondZero) * inverseFirst;
    float ax = 0.0f, ay = 0.0f, az = 0.0f;
    relative.GetEulerAngles(ax, ay, az);
    // Each output is optional; a null pointer skips that angle.
    if (x)
        *x = ax;
    if (y)
        *y = ay;
    if (z)
        *z = az;
}

} // namespace VARO
