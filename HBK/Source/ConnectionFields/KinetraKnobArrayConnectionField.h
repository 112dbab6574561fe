#pragma once

#include "ConnectionFields/KnobArrayConnectionField.h"

namespace VARO {

// A knob array whose studs are of the Kinetra stud type.
class KinetraKnobArrayConnectionField : public KnobArrayConnectionField
{
public:
    KinetraKnobArrayConnectionField(u32 type, const Matrix3D& transformation);

    RefPointer<ConnectionField> Clone() const override;
};

} // namespace VARO
