/*
 * Reuses the knob array's layout unchanged and only passes another stud type to its protected
 * constructor.
 */
#include "ConnectionFields/KinetraKnobArrayConnectionField.h"

namespace VARO {

KinetraKnobArrayConnectionField::KinetraKnobArrayConnectionField(u32 type, const Matrix3D& transformation)
    : KnobArrayConnectionField(type, transformation, ConnectionPoint::KinetraStudType)
{
}

RefPointer<ConnectionField> KinetraKnobArrayConnectionField::Clone() const
{
    return CloneGrid(*this);
}

} // namespace VARO
