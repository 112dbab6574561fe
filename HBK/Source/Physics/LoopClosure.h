#pragma once

#include "Base/BasicArray.h"
#include "Base/Geometry/Matrix3D.h"
#include "Base/Geometry/Vector3.h"
#include "Physics/ActiveRigidElement.h"

#include <vector>

namespace VARO {

class BaseBrickPhysicsConnectionHelper;
class BaseBrickPhysicsRigidElement;

// Pulls the joints of a loop together by moving its elements by hand. A simulated turn
// leaves each joint as far apart as the solvers tolerate; turn after turn those gaps would
// add up, so before a turn is kept its loop is closed: the elements that may move are set
// where every joint meets exactly, the driving joint at its target. Elements outside the
// active records stay where they are.
class LoopClosure
{
public:
    explicit LoopClosure(const BasicArray<ActiveRigidElement>& activeElements);

    // A connection of the loop: a hinge keeps its points together and its axes in line, a
    // ball its points together; other kinds are left to the simulation.
    void AddConnection(BaseBrickPhysicsConnectionHelper* connection);
    // The driving joint: its two frames meet exactly, zero directions included.
    void AddDrive(BaseBrickPhysicsConnectionHelper* drive);

    // Moves the elements' working poses until every joint meets within tolerance; false
    // when it does not get there. Nothing is written to the elements.
    bool Close(float tolerance);
    // Gives the moved elements their closed poses.
    void Apply() const;
    // The widest gap of any joint at the working poses: between the joints' points and
    // between the points one unit along their axes.
    float GetLargestGap() const;

private:
    // What a joint holds together: its points (a ball), its points and axes (a hinge), or
    // its whole frames (the drive).
    enum class Kind
    {
        Point,
        Line,
        Pose
    };
    struct Body
    {
        BaseBrickPhysicsRigidElement* element;
        Matrix3D pose;
        bool movable;
    };
    struct Joint
    {
        Kind kind;
        u32 body[2];
        Vector3 axis[2];
        Vector3 zeroDirection[2];
        Vector3 point[2];
    };
    struct WorldFrame
    {
        Vector3 axis;
        Vector3 zeroDirection;
        Vector3 point;
    };

    void AddJoint(Kind kind, BaseBrickPhysicsConnectionHelper* helper);
    u32 BodyOf(BaseBrickPhysicsRigidElement* element);
    WorldFrame FrameOf(const Joint& joint, int side) const;
    float GapOf(const Joint& joint) const;
    // One pull at each pair of points the joint holds together.
    void Align(const Joint& joint);
    // Moves the joint's bodies so that the two points, given as offsets from each side's
    // joint point in that side's frame, come together: each side slides and turns about
    // its origin as far as it gives, a side that may not move not at all.
    void PullTogether(const Joint& joint, const Vector3& firstOffset, const Vector3& secondOffset);

    std::vector<Body> bodies;
    std::vector<Joint> joints;
};

} // namespace VARO
