#pragma once

#include "Connectivity/ConnectionFields/AxleFieldType.h"
#include "Connectivity/ConnectionFields/ConnectionFieldLineHelper.h"

namespace VARO {

// A segment along the field's local y axis, from its origin to length units further:
// an axle, a hole, a pin, a bar, told apart only by the type number. Also holds the
// line rules that rails and sliders share: the overlap-and-cap rule and the approach
// of two segments.
class ConnectionFieldAxle : public ConnectionFieldLineHelper
{
public:
    static constexpr u32 TypeCount = AxleFieldType::Count;
    // The spacing at which another field may sit along any type but 2.
    static constexpr float PositionStep = 0.08f;

    // What the overlap rule needs to know of one line field.
    struct Segment
    {
        u32 type = 0;
        float length = 0.0f;
        bool startCapped = false;
        bool endCapped = false;
    };

    // The outcome of the overlap rule. The first field F is a when a's type is odd,
    // else b; the second field S is the other; d is S's origin measured along F.
    struct Overlap
    {
        u32 result = ConnectionResult::None;
        bool firstIsA = false;
        float d = 0.0f;
    };

    // How two segments come near each other: their axes within 45 degrees of
    // parallel or antiparallel, and the second's origin offset along the first.
    struct Approach
    {
        bool parallel = false;
        float offset = 0.0f;
        float distanceSquared = 0.0f;
    };

    // Null when type is not below TypeCount.
    static RefPointer<ConnectionFieldAxle> Create(const Matrix3D& transformation, u32 type, float length,
                                                  bool startCapped, bool endCapped, bool grabbing,
                                                  bool requireGrabbing);
    // The table of which types meet and how is a constant built at compile time; this
    // stays for the callers that set up the tables at start-up, and does nothing.
    static void InitializeCompatibilityTable();
    // ConnectionResult::None for types outside the table.
    static u32 GetCompatibility(u32 typeA, u32 typeB);

    // With toZero, a value within 0.4 of zero becomes zero; otherwise a value within
    // 0.4 of target becomes target. Returns whether it snapped.
    static bool SnapValue(float& value, float target, bool toZero);
    // value is the result the pair would have if it overlaps within the caps.
    static Overlap TestLineOverlap(const Segment& a, bool same, const Vector3& originA, const Vector3& axisA,
                                   const Vector3& originB, const Vector3& axisB, const Segment& b, u32 value);
    static bool FindApproach(const Vector3& originA, const Vector3& axisA, float lengthA,
                             const Vector3& originB, const Vector3& axisB, float lengthB,
                             float maxDistanceSquared, Approach& approach);
    // The approach as seen from eye, in the plane through originA across the view;
    // approach.distanceSquared is measured from eye.
    static bool FindApproachInView(const Vector3& originA, const Vector3& axisA, float lengthA,
                                   const Vector3& originB, const Vector3& axisB, float lengthB,
                                   const Vector3& eye, const Vector3& viewDirection, float maxDistanceSquared,
                                   float projectedToleranceSquared, Approach& approach);
    // The nearest multiple of step; a remainder of half a step rounds away from zero.
    static float RoundToStep(float value, float step);
    // Moves position (b's origin along a) so that neither capped end is passed; false
    // when a correction would exceed 0.4.
    static bool ClampToCaps(float& position, bool parallel, const Segment& a, const Segment& b);

    bool CanConnectType(const ConnectionField* other) const override;
    bool CanConnectAt(u32 index, const ConnectionField* other, u32 otherIndex) const override;
    u32 TestAlongLine(const Matrix3D& transformation, const ConnectionField* other,
                      const Matrix3D& otherTransformation, const Vector3& direction, const Vector3& reference,
                      const Vector3& linePoint, float& angle) const override;
    void Connect(ConnectionField* other, const ConnectionIndices& match, Attributes& attributes) override;
    void Disconnect(ConnectionField* other, const ConnectionIndices& match) override;
    RefPointer<ConnectionField> Clone() const override;
    u32 PickRay(const Matrix3D& transformation, const Vector3& rayOrigin, const Vector3& rayDirection,
                float maxDistanceSquared, float& distanceSquared, u32& pointIndex,
                Matrix3D& localFrame) const override;
    void PickNearPoint(const Matrix3D& transformation, const Vector3& point, float maxDistanceSquared,
                       PickerAccumulator& accumulator) const override;
    bool IsFull() const override { return false; }
    void GetJointFrame(bool ofThis, const ConnectionField* other, const ConnectionIndices& match,
                       Vector3& axis, Vector3& secondaryAxis, Vector3& point) const override;
    u32 GetConnectionFlags(const ConnectionField* other, const ConnectionIndices& match) const override;
    bool IsRigidWith(const ConnectionField* other, const ConnectionIndices& match) const override;
    u32 ClassifyConnection(u32 side, u32 count, const u32* records) const override;
    u32 TestConnection(const Matrix3D& transformation, const ConnectionField* other,
                       const Matrix3D& otherTransformation, ConnectionIndices& match) const override;
    u32 FindSnap(const Matrix3D& transformation, const ConnectionField* other,
                 const Matrix3D& otherTransformation, float maxDistanceSquared, float& distanceSquared,
                 Matrix3D& snappedTransformation) const override;
    u32 FindSnapInView(const Matrix3D& transformation, const ConnectionField* other,
                       const Matrix3D& otherTransformation, const Vector3& eyePoint,
                       const Vector3& viewDirection, float maxDistanceSquared, float& distanceSquared,
                       Matrix3D& snappedTransformation) const override;

    float GetLength() const { return length; }
    bool IsStartCapped() const { return startCapped != 0; }
    bool IsEndCapped() const { return endCapped != 0; }
    float GetStep() const { return step; }
    bool IsGrabbing() const { return grabbing != 0; }
    bool IsRequiringGrabbing() const { return requireGrabbing != 0; }
    u32 GetConnectionCount() const { return connectionCount; }
    Segment GetSegment() const;

protected:
    ConnectionFieldAxle(const Matrix3D& transformation, u32 type, float length, bool startCapped,
                        bool endCapped, bool grabbing, bool requireGrabbing);
    ConnectionFieldAxle(const ConnectionFieldAxle& other) = default;

private:
    static const ConnectionFieldAxle* AsAxle(const ConnectionField* field);
    static ConnectionFieldAxle* AsAxle(ConnectionField* field);

    // The overlap rule with the table value, then grabbing and the rules of particular types.
    u32 CheckPlacement(bool same, const Vector3& originA, const Vector3& originB, const Vector3& axisA,
                       const Vector3& axisB, const ConnectionFieldAxle& other) const;
    // Turns and moves other onto this axle; the result of the placement reached.
    u32 SnapAlongAxle(const Matrix3D& transformation, const ConnectionFieldAxle& other,
                      const Matrix3D& otherTransformation, const Approach& approach,
                      Matrix3D& snappedTransformation) const;
    bool FindSnapPosition(const ConnectionFieldAxle& other, const Approach& approach, float& position) const;

    float length;
    u8 startCapped;
    u8 endCapped;
    float step;
    u8 grabbing;
    u8 requireGrabbing;
    u32 connectionCount = 0;
};

} // namespace VARO
