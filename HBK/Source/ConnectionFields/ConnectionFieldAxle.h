#pragma once

#include "ConnectionFields/AxleFieldType.h"
#include "ConnectionFields/ConnectionFieldLineHelper.h"

namespace VARO {

// A segment along the field's local y axis, from its origin to length units further:
// an axle, a hole, a pin, a bar, told apart only by the type number. Also holds the
// line rules that rails and sliders share: the overlap-and-cap rule, rounding to the
// step and the cap clamps of a snap.
class ConnectionFieldAxle : public ConnectionFieldLineHelper
{
public:
    static constexpr u32 Kind = ConnectionFieldKind::Axle;
    static constexpr u32 TypeCount = AxleFieldType::Count;
    // The spacing at which another field may sit along any type but 2.
    static constexpr float PositionStep = 0.08f;

    // The outcome of the overlap rule. The first field F is a when a's type is odd,
    // else b; the second field S is the other; d is S's origin measured along F.
    struct Overlap
    {
        u32 result = ConnectionResult::None;
        bool firstIsA = false;
        float d = 0.0f;
    };

    // Null when type is not below TypeCount.
    static RefPointer<ConnectionFieldAxle> Create(const Matrix3D& transformation, u32 type, float lineLength,
                                                  bool isStartCapped, bool isEndCapped, bool isGrabbing,
                                                  bool requiresGrabbing);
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
    // A clone starts with no pins in it.
    RefPointer<ConnectionField> Clone() const override;
    // Also keeps, on a pin hole, which pins fill it from end to end.
    void Connect(ConnectionField* other, const ConnectionIndices& match, Attributes& attributes) override;
    void Disconnect(ConnectionField* other, const ConnectionIndices& match) override;
    // A pin hole's wall hides behind a pin that fills the hole from end to end.
    int GetPatchVisibility(bool simple, u32 pointCount, const void* points) const override;
    u32 PickRay(const Matrix3D& transformation, const Vector3& rayOrigin, const Vector3& rayDirection,
                float maxDistanceSquared, float& distanceSquared, u32& pointIndex,
                Matrix3D& localFrame) const override;
    void GetJointFrame(bool ofThis, const ConnectionField* other, const ConnectionIndices& match,
                       Vector3& axis, Vector3& secondaryAxis, Vector3& point) const override;
    u32 GetConnectionFlags(const ConnectionField* other, const ConnectionIndices& match) const override;
    bool IsRigidWith(const ConnectionField* other, const ConnectionIndices& match) const override;
    u32 ClassifyConnection(u32 side, u32 count, const u32* records) const override;
    u32 TestConnection(const Matrix3D& transformation, const ConnectionField* other,
                       const Matrix3D& otherTransformation, ConnectionIndices& match) const override;

    float GetStep() const { return step; }
    bool IsGrabbing() const { return grabbing != 0; }
    bool IsRequiringGrabbing() const { return requireGrabbing != 0; }

protected:
    ConnectionFieldAxle(const Matrix3D& transformation, u32 type, float lineLength, bool isStartCapped,
                        bool isEndCapped, bool isGrabbing, bool requiresGrabbing);
    ConnectionFieldAxle(const ConnectionFieldAxle& other) = default;

    // Turns and moves other onto this axle; the result of the placement reached.
    u32 SnapAlongLine(const Matrix3D& transformation, const ConnectionFieldLineHelper& other,
                      const Matrix3D& otherTransformation, const Approach& approach,
                      Matrix3D& snappedTransformation) const override;

private:
    // The overlap rule with the table value, then grabbing and the rules of particular types.
    u32 CheckPlacement(bool same, const Vector3& originA, const Vector3& originB, const Vector3& axisA,
                       const Vector3& axisB, const ConnectionFieldAxle& other) const;
    bool FindSnapPosition(const ConnectionFieldAxle& other, const Approach& approach, float& position) const;
    // Whether pin, a pin field where it stands now, reaches through this pin hole.
    bool IsFilledBy(const ConnectionFieldAxle& pin) const;

    float step;
    u8 grabbing;
    u8 requireGrabbing;
    // Compared only, never followed: the pins that filled this hole when they connected.
    BasicArray<const ConnectionField*> fillingPins;
};

} // namespace VARO
