#pragma once

#include "ConnectionFields/ConnectionFieldAxle.h"
#include "ConnectionFields/ConnectionFieldLineHelper.h"

namespace VARO {

// One half of a slider: a segment along the field's local y axis. Halves of types 2k
// and 2k + 1 connect when collinear, overlapping and not twisted against each other.
class ConnectionFieldSlider : public ConnectionFieldLineHelper
{
public:
    static constexpr u32 Kind = ConnectionFieldKind::Slider;

    static RefPointer<ConnectionFieldSlider> Create(const Matrix3D& transformation, u32 type,
                                                    float sliderLength, bool isStartCapped, bool isEndCapped);

    bool CanConnectType(const ConnectionField* other) const override;
    bool CanConnectAt(u32 index, const ConnectionField* other, u32 otherIndex) const override;
    RefPointer<ConnectionField> Clone() const override;
    // A slider pair has no joint: the outputs are left as they are.
    void GetJointFrame(bool ofThis, const ConnectionField* other, const ConnectionIndices& match,
                       Vector3& axis, Vector3& secondaryAxis, Vector3& point) const override;
    u32 GetConnectionFlags(const ConnectionField* other, const ConnectionIndices& match) const override;
    bool IsRigidWith(const ConnectionField* other, const ConnectionIndices& match) const override;
    u32 ClassifyConnection(u32 side, u32 count, const u32* records) const override;
    u32 TestConnection(const Matrix3D& transformation, const ConnectionField* other,
                       const Matrix3D& otherTransformation, ConnectionIndices& match) const override;

protected:
    ConnectionFieldSlider(const Matrix3D& transformation, u32 type, float sliderLength, bool isStartCapped,
                          bool isEndCapped);
    ConnectionFieldSlider(const ConnectionFieldSlider& other) = default;

    // Places other along this slider at the approach's offset, on the 0.08 grid and
    // within the caps, turned round when it came the other way.
    u32 SnapAlongLine(const Matrix3D& transformation, const ConnectionFieldLineHelper& other,
                      const Matrix3D& otherTransformation, const Approach& approach,
                      Matrix3D& snappedTransformation) const override;
};

} // namespace VARO
