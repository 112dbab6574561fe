#pragma once

#include "Base/Types.h"

#include <memory>
#include <vector>

class btTypedConstraint;

namespace VARO {

class KitPart;
class KitUniverse;

// Where a joint holds a part, in the part's own coordinates: its point, its axis and
// the direction from which its angles are measured.
struct KitJointFrame
{
    double point[3] = {0, 0, 0};
    double axis[3] = {1, 0, 0};
    double zeroDirection[3] = {0, 1, 0};
};

// Coordinates of a six-way joint, in the first part's frame: moves along and turns about
// the axis, the zero direction and their cross product. A turn counts positive when the
// second part turns right-handed about the axis against the first.
namespace KitJointCoordinate {

inline constexpr int AlongAxis = 0;
inline constexpr int AlongZero = 1;
inline constexpr int AlongNormal = 2;
inline constexpr int AboutAxis = 3;
inline constexpr int AboutZero = 4;
inline constexpr int AboutNormal = 5;

} // namespace KitJointCoordinate

// A constraint between two parts. The six-way joint is Bullet's six-degree-of-freedom
// spring constraint, every coordinate free at first; each of its equations pushes with at
// most the joint's force limit, which Bullet itself does not know. The cone joint keeps
// the angle between the two axes within a cone and lets both turn about their axes.
// A part that dies takes its joints out of the world; they then hold nothing.
// Bullet's constraint is made only when it is first needed (its world steps, or a reader
// asks for it): a model of thousands of hinges that is only built, never simulated, keeps
// a few hundred bytes a joint instead of Bullet's few kilobytes. Until then the joint keeps
// what was set and hands it over when the constraint is made.
class KitJoint
{
public:
    static std::unique_ptr<KitJoint> MakeSixWay(KitPart& first, const KitJointFrame& firstFrame,
                                                KitPart& second, const KitJointFrame& secondFrame);
    static std::unique_ptr<KitJoint> MakeCone(KitPart& first, const KitJointFrame& firstFrame,
                                              KitPart& second, const KitJointFrame& secondFrame,
                                              double coneAngle);
    ~KitJoint();
    KitJoint(const KitJoint&) = delete;
    KitJoint& operator=(const KitJoint&) = delete;

    // Six-way joints only.
    void SetFree(int coordinate);
    void SetLocked(int coordinate);
    // Free between lower and upper (lower below upper).
    void SetLimits(int coordinate, double lower, double upper);
    // A relaxed equation: pulls the coordinate towards position like a spring.
    void SetSpring(int coordinate, double stiffness, double damping, double position);
    // Drives the coordinate at velocity with at most maxForce; a force of 0 switches the
    // motor off.
    void SetMotor(int coordinate, double velocity, double maxForce);
    double GetMotorVelocity(int coordinate) const;
    // Drives the coordinate to position at up to velocity and holds it there with at most
    // maxForce.
    void SetServo(int coordinate, double position, double velocity, double maxForce);
    void SetForceLimit(double limit);
    double GetForceLimit() const { return forceLimit; }
    // The present value of a coordinate, from the parts' poses.
    double GetPosition(int coordinate) const;
    // Where the joint holds part index (0 or 1) now, in the world: point, axis and zero
    // direction.
    void GetWorldFrame(int index, double point[3], double axis[3], double zeroDirection[3]) const;
    // The force and torque the joint put on its first part in the last step.
    void GetFeedback(double force[3], double torque[3]) const;

    void SetUserData(void* data) { userData = data; }
    void* GetUserData() const { return userData; }
    KitPart* GetPart(int index) const { return index == 0 ? first : second; }
    bool HoldsParts() const { return first != nullptr; }
    // A dying part calls this.
    void ForgetParts();

    // Made on first call; none once the parts are gone.
    btTypedConstraint* GetConstraint() const;
    bool IsConstraintMade() const { return constraint != nullptr; }
    KitUniverse* GetUniverse() const { return universe; }

private:
    friend class KitUniverse;

    enum class Kind : u8
    {
        SixWay,
        Cone,
    };

    // A spring, motor or servo setting, kept in the order given until the constraint is
    // made: later ones override parts of earlier ones, as they do in Bullet.
    struct Drive
    {
        enum class Setting : u8
        {
            Spring,
            Motor,
            Servo,
        };
        Setting setting;
        u8 coordinate;
        double values[3];
    };

    KitJoint(Kind kind, KitPart& first, KitPart& second, const KitJointFrame& firstFrame,
             const KitJointFrame& secondFrame);
    class CappedSixWay;
    struct Feedback;

    void MakeConstraint() const;
    void MakeSixWayConstraint() const;
    // In Bullet's terms.
    void StoreLimits(int coordinate, double lower, double upper);
    void ApplyLimits(int coordinate) const;
    void ApplyDrive(const Drive& drive) const;
    void SetDrive(Drive::Setting setting, int coordinate, double first, double second, double third);

    KitPart* first;
    KitPart* second;
    KitJointFrame frames[2];
    // What Bullet's setLimit takes for each coordinate: a lower limit above the upper one
    // leaves it free.
    double limits[6][2] = {{1, -1}, {1, -1}, {1, -1}, {1, -1}, {1, -1}, {1, -1}};
    double coneAngle = 0.0;
    double forceLimit = 1e10;
    mutable std::vector<Drive> drives;
    mutable std::unique_ptr<Feedback> feedback;
    mutable std::unique_ptr<btTypedConstraint> constraint;
    mutable CappedSixWay* sixWay = nullptr;
    void* userData = nullptr;
    KitUniverse* universe = nullptr;
    // Where the universe lists it, so that leaving costs the same in any model.
    size_t indexInUniverse = 0;
    // Whether Bullet's world holds the constraint.
    bool inWorld = false;
    Kind kind;
};

} // namespace VARO
