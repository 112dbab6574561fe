/*
 * Closes loops of jointed rigid bodies by moving copies of their poses so that the two sides of
 * each joint meet. Bodies given at construction may move; ones first met through a joint are held
 * fixed. Joints are added first, then the closing rounds pull them one after another, and the
 * elements themselves change only when the result is applied. A pose is read once, when its body
 * is first listed.
 */
#include "Physics/LoopClosure.h"

#include "PhysicsInterfaces/BaseBrickPhysicsConnectionHelper.h"
#include "PhysicsInterfaces/BaseBrickPhysicsRigidElement.h"
#include "PhysicsInterfaces/PhysicsConnection.h"

#include <algorithm>
#include <cmath>

namespace VARO {

namespace {

// Rounds of pulling every joint in turn; a loop near its closed place needs a handful.
constexpr u32 maximumRounds = 400;
// Closer than this the rounds stop: single precision does not get much further.
constexpr float settled = 2e-5f;
// A vector shorter than these limits gives no dependable direction, and dividing by its length
// would magnify rounding noise.
constexpr float smallestTurn = 1e-7f;
constexpr float smallestPull = 1e-7f;

} // namespace

LoopClosure::LoopClosure(const BasicArray<ActiveRigidElement>& activeElements)
{
    for (const ActiveRigidElement& record : activeElements)
    {
        Matrix3D pose;
        record.element->GetTransformation(pose);
        bodies.push_back(Body{record.element, pose, true});
    }
}

// Returns an index rather than a reference, since adding a body may move the vector's storage. An
// unlisted element is added as immovable, so it anchors the loop.
u32 LoopClosure::BodyOf(BaseBrickPhysicsRigidElement* element)
{
    for (u32 i = 0; i < bodies.size(); ++i)
        if (bodies[i].element == element)
            return i;
    Matrix3D pose;
    element->GetTransformation(pose);
    bodies.push_back(Body{element, pose, false});
    return static_cast<u32>(bodies.size() - 1);
}

void LoopClosure::AddJoint(Kind kind, BaseBrickPhysicsConnectionHelper* helper)
{
    if (!helper->GetFirstElement() || !helper->GetSecondElement())
        return;
    Joint joint;
    joint.kind = kind;
    joint.body[0] = BodyOf(helper->GetFirstElement());
    joint.body[1] = BodyOf(helper->GetSecondElement());
    for (int side = 0; side < 2; ++side)
        helper->GetLocalFrame(side == 0, &joint.axis[side], &joint.zeroDirection[side], &joint.point[side]);
    joints.push_back(joint);
}

void LoopClosure::AddConnection(BaseBrickPhysicsConnectionHelper* connection)
{
    // Other connection types are ignored: they neither pull nor count towards the gap.
    const u32 type = connection->GetHelperType();
    if (type == PhysicsConnectionType::Hinge)
        AddJoint(Kind::Line, connection);
    else if (type == PhysicsConnectionType::Ball)
        AddJoint(Kind::Point, connection);
}

void LoopClosure::AddDrive(BaseBrickPhysicsConnectionHelper* drive)
{
    AddJoint(Kind::Pose, drive);
}

LoopClosure::WorldFrame LoopClosure::FrameOf(const Joint& joint, int side) const
{
    const Matrix3D& pose = bodies[joint.body[side]].pose;
    return WorldFrame{joint.axis[side].GetRotated(pose).Normalize(),
                      joint.zeroDirection[side].GetRotated(pose).Normalize(), joint.point[side] * pose};
}

float LoopClosure::GapOf(const Joint& joint) const
{
    const WorldFrame first = FrameOf(joint, 0);
    const WorldFrame second = FrameOf(joint, 1);
    float gap = Distance(first.point, second.point);
    if (joint.kind == Kind::Point)
        return gap;
    // Hinge axes may be given either way round.
    const float sign = joint.kind == Kind::Line && Dot(first.axis, second.axis) < 0.0f ? -1.0f : 1.0f;
    // Compares points one unit along each axis, which turns a difference in direction into a
    // length: with the joint points together, axes 90 degrees apart give a gap of about 1.41.
    gap = std::max(gap, Distance(first.point + first.axis, second.point + second.axis * sign));
    if (joint.kind == Kind::Pose)
        gap = std::max(gap, Distance(first.point + first.zeroDirection, second.point + second.zeroDirection));
    return gap;
}

float LoopClosure::GetLargestGap() const
{
    float largest = 0.0f;
    for (const Joint& joint : joints)
        largest = std::max(largest, GapOf(joint));
    return largest;
}

void LoopClosure::PullTogether(const Joint& joint, const Vector3& firstOffset, const Vector3& secondOffset)
{
    Body* sides[2] = {&bodies[joint.body[0]], &bodies[joint.body[1]]};
    Vector3 points[2];
    Vector3 levers[2];
    const Vector3 offsets[2] = {firstOffset, secondOffset};
    for (int side = 0; side < 2; ++side)
    {
        const Matrix3D& pose = sides[side]->pose;
        points[side] = joint.point[side] * pose + offsets[side].GetRotated(pose);
        levers[side] = points[side] - pose.GetTranslation();
    }
    const Vector3 apart = points[0] - points[1];
    const float distance = apart.GetLength();
    if (distance < smallestPull)
        return;
    const Vector3 direction = apart * (1.0f / distance);
    // How easily each side gives along the direction, by sliding and by turning about its
    // origin: as a body of unit mass and unit inertia.
    float give[2] = {0.0f, 0.0f};
    // With one side fixed and the other on a lever of 1 square to the direction, the gives are 0
    // and 1 + 1 = 2. A distance of 0.2 then makes a pull of 0.1: the body slides 0.1 and turns 0.1
    // radians, which carries its point about another 0.1.
    for (int side = 0; side < 2; ++side)
        if (sides[side]->movable)
            give[side] = 1.0f + Cross(levers[side], direction).GetSquaredLength();
    const float total = give[0] + give[1];
    if (total <= 0.0f)
        return;
    const float pull = distance / total;
    // The direction runs from the second point to the first, so the first side moves against it.
    const float sign[2] = {-1.0f, 1.0f};
    for (int side = 0; side < 2; ++side)
    {
        if (!sides[side]->movable)
            continue;
        const Vector3 impulse = direction * (pull * sign[side]);
        const Vector3 spin = Cross(levers[side], impulse);
        const float angle = spin.GetLength();
        Matrix3D move;
        if (angle > smallestTurn)
            move.SetRotation(spin * (1.0f / angle), angle, impulse, sides[side]->pose.GetTranslation());
        else
            move.SetTranslation(impulse);
        sides[side]->pose = move * sides[side]->pose;
    }
}

void LoopClosure::Align(const Joint& joint)
{
    // The points are pulled together first and the frames read afterwards, because this pull may
    // turn the bodies. The axis pulls below can part the points again, hence the repeated rounds.
    PullTogether(joint, Vector3(), Vector3());
    if (joint.kind == Kind::Point)
        return;
    // Hinge axes may be given either way round.
    const WorldFrame first = FrameOf(joint, 0);
    const WorldFrame second = FrameOf(joint, 1);
    const float sign = joint.kind == Kind::Line && Dot(first.axis, second.axis) < 0.0f ? -1.0f : 1.0f;
    PullTogether(joint, joint.axis[0], joint.axis[1] * sign);
    if (joint.kind == Kind::Pose)
        PullTogether(joint, joint.zeroDirection[0], joint.zeroDirection[1]);
}

bool LoopClosure::Close(float tolerance)
{
    for (u32 round = 0; round < maximumRounds && GetLargestGap() > settled; ++round)
    {
        for (const Joint& joint : joints)
            Align(joint);
        // The many small turns multiplied onto a pose gather rounding errors in its axes.
        for (Body& body : bodies)
            if (body.movable)
                body.pose.NormalizeAxes();
    }
    // Judged by the caller's tolerance, not by the stopping length, so running out of rounds can
    // still succeed. Without joints the gap is 0 and any positive tolerance passes.
    return GetLargestGap() < tolerance;
}

void LoopClosure::Apply() const
{
    // The outcome of Close is not consulted here, so it is up to the caller whether a failed
    // closing is written back.
    for (const Body& body : bodies)
        if (body.movable)
            body.element->SetTransformation(body.pose);
}

} // namespace VARO
