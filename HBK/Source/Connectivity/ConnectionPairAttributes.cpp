/*
 * Keeps a field pair's attributes on the heap only when they differ from the defaults.
 * Construction compares the attributes with one shared default record and leaves the pointer null
 * on a match, and copying carries that null over. Get turns null back into the shared record, so
 * readers need not know which case they have.
 */
#include "Connectivity/ConnectionPairAttributes.h"

#include "Base/Types.h"

#include <bit>

namespace VARO {

namespace {

const ConnectionFieldAttributes& Defaults()
{
    // Built on first use and shared from then on, so a reference to it does not depend on the life
    // of the pair that returned it.
    static const ConnectionFieldAttributes defaults;
    return defaults;
}

bool SameBits(float a, float b)
{
    // With ==, -0.0 would equal 0.0 and a NaN would differ from itself. As bits, 0x80000000 and
    // 0x00000000 differ, and a NaN matches one with the same pattern.
    return std::bit_cast<u32>(a) == std::bit_cast<u32>(b);
}

bool SameBits(const Vector3& a, const Vector3& b)
{
    return SameBits(a.x, b.x) && SameBits(a.y, b.y) && SameBits(a.z, b.z);
}

} // namespace

ConnectionPairAttributes::ConnectionPairAttributes(const ConnectionFieldAttributes& attributes)
{
    if (!IsDefault(attributes))
        own = std::make_unique<ConnectionFieldAttributes>(attributes);
}

ConnectionPairAttributes::ConnectionPairAttributes(const ConnectionPairAttributes& other)
{
    if (other.own)
        own = std::make_unique<ConnectionFieldAttributes>(*other.own);
}

ConnectionPairAttributes& ConnectionPairAttributes::operator=(const ConnectionPairAttributes& other)
{
    // The new copy is complete before the old one is released, so a failed allocation leaves this
    // record as it was.
    if (this != &other)
        own = other.own ? std::make_unique<ConnectionFieldAttributes>(*other.own) : nullptr;
    return *this;
}

const ConnectionFieldAttributes& ConnectionPairAttributes::Get() const
{
    return own ? *own : Defaults();
}

bool ConnectionPairAttributes::IsDefault(const ConnectionFieldAttributes& attributes)
{
    // A member missing from the comparison would let a changed record pass for the default and
    // lose its value. The size check stops the build when the struct grows, but a member that fits
    // into existing padding would not trip it.
    static_assert(sizeof(ConnectionFieldAttributes) == 180, "a new attribute is compared here too");
    const ConnectionFieldAttributes& defaults = Defaults();
    return SameBits(attributes.axisA, defaults.axisA) &&
           SameBits(attributes.secondaryAxisA, defaults.secondaryAxisA) &&
           SameBits(attributes.pointA, defaults.pointA) && SameBits(attributes.axisB, defaults.axisB) &&
           SameBits(attributes.secondaryAxisB, defaults.secondaryAxisB) &&
           SameBits(attributes.pointB, defaults.pointB) &&
           SameBits(attributes.extraVector1, defaults.extraVector1) &&
           SameBits(attributes.extraVector2, defaults.extraVector2) &&
           SameBits(attributes.angularMinimum, defaults.angularMinimum) &&
           SameBits(attributes.angularMaximum, defaults.angularMaximum) &&
           SameBits(attributes.angularValue, defaults.angularValue) &&
           SameBits(attributes.linearPair1, defaults.linearPair1) &&
           SameBits(attributes.linearPair2, defaults.linearPair2) &&
           SameBits(attributes.linearMinimum, defaults.linearMinimum) &&
           SameBits(attributes.linearMaximum, defaults.linearMaximum) &&
           attributes.hasExtraVectors == defaults.hasExtraVectors &&
           attributes.hasAngularLimits == defaults.hasAngularLimits &&
           attributes.hasLinearPair == defaults.hasLinearPair &&
           attributes.hasLinearLimits == defaults.hasLinearLimits &&
           attributes.excludeCollision == defaults.excludeCollision;
}

} // namespace VARO
