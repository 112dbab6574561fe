#pragma once

#include "Base/Geometry/Vector3.h"
#include "Base/Types.h"
#include "Connectivity/PrimitiveJointType.h"

namespace VARO {

class Matrix3D;

// One side of a joint: its axis, the direction angles are measured from, and its point.
struct JointFrame
{
    Vector3 axis;
    Vector3 secondaryAxis;
    Vector3 point;

    // Axes rotated, the point moved.
    JointFrame TransformedBy(const Matrix3D& placement) const;
};

// Folds the joints of several parts (field pairs, connections) into the one joint they
// allow together. Every connectivity level combines by these rules.
class JointCombination
{
public:
    // The first part decides the starting joint and frame.
    void Start(u32 type, const JointFrame& sideA, const JointFrame& sideB);
    // Combines one further part; once Rigid, the joint stays Rigid.
    void Combine(u32 candidateType, const JointFrame& candidateA, const JointFrame& candidateB);
    void NormalizeAxes();

    u32 GetType() const { return type; }
    bool IsRigid() const { return type == PrimitiveJointType::Rigid; }
    const JointFrame& GetSideA() const { return sideA; }
    const JointFrame& GetSideB() const { return sideB; }

private:
    u32 CombineHinge(u32 candidateType, const JointFrame& candidateA) const;
    u32 CombineBall(u32 candidateType, const JointFrame& candidateA, const JointFrame& candidateB);
    u32 CombineSlideHinge(u32 candidateType, const JointFrame& candidateA) const;

    u32 type = PrimitiveJointType::Rigid;
    JointFrame sideA;
    JointFrame sideB;
};

} // namespace VARO
