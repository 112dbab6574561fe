/*
 * Measures a hinge's angle and turns one of its elements by a given amount. Change and
 * ChangeUnlimited both work out a target angle and a signed step, then hand them to Turn, which
 * builds a driving joint and passes it to the scene's hinge solver. Angles run from the first
 * element's zero direction to the second's, about the first element's axis, so turning the first
 * element needs the opposite sign.
 */
#include "Physics/BulletPhysicsHingeConnection.h"

#include "Physics/BaseBrickPhysicsBaseHingeSolver.h"
#include "Physics/BulletHingeSolverHinge.h"
#include "Physics/BulletMoveTogetherHingeData.h"
#include "Physics/BulletPhysicsScene.h"
#include "Physics/Kit/KitMessages.h"

#include <cmath>
#include <cstdio>
#include <numbers>

namespace VARO {

namespace {

constexpr float bulletPhysicsHingeConnectionPi = std::numbers::pi_v<float>;
constexpr float twoPi = 2.0f * std::numbers::pi_v<float>;
constexpr float smallestStep = 1e-5f;

// One turn either way at most, into [-pi, pi].
float Wrapped(float angle)
{
    // fmod keeps the sign of its input and leaves less than one turn, so a single correction is
    // enough: 4.0 becomes 4.0 - 6.283 = -2.283.
    float wrapped = std::fmod(angle, twoPi);
    if (wrapped > bulletPhysicsHingeConnectionPi)
        wrapped -= twoPi;
    else if (wrapped < -bulletPhysicsHingeConnectionPi)
        wrapped += twoPi;
    return wrapped;
}

// The signed angle from one direction to another about an axis.
float AngleAbout(const Vector3& axis, const Vector3& from, const Vector3& to)
{
    const float d = Dot(from, to);
    // Needs unit vectors. Rounding can push the dot product past 1 in size, where acos gives NaN,
    // so near-parallel directions snap to 0 or pi; angles under about 0.0045 read as 0.
    float angle = d > 0.99999f ? 0.0f : d < -0.99999f ? bulletPhysicsHingeConnectionPi : std::acos(d);
    if (Dot(Cross(from, to), axis) < 0.0f)
        angle = -angle;
    return angle;
}

void TraceBulletPhysicsHingeConnection(const char* text)
{
    KitMessages::Write(KitMessageChannel::Message, text);
}

} // namespace

float BulletPhysicsHingeConnection::GetAngle()
{
    Matrix3D first, second;
    GetFirstElement()->GetTransformation(first);
    GetSecondElement()->GetTransformation(second);
    Vector3 firstAxis, firstZero, secondZero;
    GetLocalFrame(true, &firstAxis, &firstZero, nullptr);
    GetLocalFrame(false, nullptr, &secondZero, nullptr);
    return AngleAbout(firstAxis.GetRotated(first), firstZero.GetRotated(first),
                      secondZero.GetRotated(second));
}

float BulletPhysicsHingeConnection::TargetAngle(float delta, bool limited)
{
    float target = Wrapped(Wrapped(delta) + GetAngle());
    if (!limited)
        return target;
    Vector3 firstAxis, firstZero, secondAxis, secondZero;
    GetLocalFrame(true, &firstAxis, &firstZero, nullptr);
    GetLocalFrame(false, &secondAxis, &secondZero, nullptr);
    for (const BulletConnectionJoints::Entry& entry : joints.GetEntries())
    {
        const ConnectionFieldAttributes& attributes = entry.attributes;
        if (!attributes.hasAngularLimits)
            continue;
        // The limits count from the secondary axes, not the zero directions, so they are shifted
        // by the offset between the two: limits of -1 and 1 with an offset of 0.2 allow -1.2 to
        // 0.8.
        const float offset = AngleAbout(firstAxis, firstZero, attributes.secondaryAxisA) +
                             AngleAbout(secondAxis, secondZero, attributes.secondaryAxisB);
        // Entries clamp in turn, so where their ranges do not overlap the last one decides.
        target = std::min(attributes.angularMaximum.x - offset,
                          std::max(attributes.angularMinimum.x - offset, target));
    }
    return target;
}

bool BulletPhysicsHingeConnection::Change(bool side, float delta)
{
    const float wrapped = Wrapped(delta);
    char line[128];
    std::snprintf(line, sizeof line,
                  "BulletPhysicsHingeConnection::Change: Desired delta=%.3f, %d iteration of %.3f",
                  static_cast<double>(wrapped), 1, static_cast<double>(wrapped));
    TraceBulletPhysicsHingeConnection(line);
    const float current = GetAngle();
    const float target = TargetAngle(delta, true);
    // Limits shorten the step through the target: at 0.5, a delta of 1.0 with a maximum of 1.2 and
    // no offset gives a step of 0.7.
    float step = target - current;
    if (side)
        step = -step;
    // A turn held back entirely by a limit also ends here and counts as success.
    if (std::fabs(step) < smallestStep)
        return true;
    BaseBrickPhysicsScene* scene = GetHelperScene();
    scene->PrepareElementMove(side ? GetFirstElement() : GetSecondElement());
    const bool turned = Turn(side, step, target);
    if (!turned)
        TraceBulletPhysicsHingeConnection("Failed at iteration 0");
    return turned;
}

bool BulletPhysicsHingeConnection::ChangeUnlimited(bool side, float delta)
{
    const float target = TargetAngle(delta, false);
    // Taken from delta rather than from target minus current, so crossing pi keeps the direct
    // step: at 3.0, a delta of 0.5 gives a target near -2.783 but a step of 0.5.
    float step = Wrapped(delta);
    if (side)
        step = -step;
    if (std::fabs(step) < smallestStep)
        return true;
    return Turn(side, step, target);
}

bool BulletPhysicsHingeConnection::Turn(bool side, float step, float target)
{
    auto* scene = dynamic_cast<BulletPhysicsScene*>(GetHelperScene());
    if (!scene)
        return false;
    Vector3 movingAxis, movingPoint;
    GetLocalFrame(side, &movingAxis, nullptr, &movingPoint);
    Vector3 firstAxis, firstZero, firstPoint, secondAxis, secondZero, secondPoint;
    GetLocalFrame(true, &firstAxis, &firstZero, &firstPoint);
    GetLocalFrame(false, &secondAxis, &secondZero, &secondPoint);
    // The driving joint's zero is the target angle.
    Matrix3D toTarget;
    toTarget.SetRotation(firstAxis, target, Vector3(), Vector3());
    const Vector3 zeroTurned = firstZero.GetRotated(toTarget);

    BaseBrickPhysicsBaseHingeSolver* solver = scene->GetHingeSolver(this, side);
    auto* mirrors = dynamic_cast<BulletMoveTogetherHingeData*>(solver);
    // mirrors is null for a solver of another type. The reference held in drive keeps the joint
    // alive until the solver's Change returns.
    const RefPointer<BulletHingeSolverHinge> drive =
        scene->BuildHingeSolverHinge(GetFirstElement(), firstAxis, zeroTurned, firstPoint, GetSecondElement(),
                                     secondAxis, secondZero, secondPoint, mirrors);
    return solver->Change(step, &movingAxis, &movingPoint, drive.Get());
}

} // namespace VARO
