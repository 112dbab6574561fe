#include "ConnectionFields/SecondaryPinConnectionField.h"

namespace VARO {

SecondaryPinConnectionField::SecondaryPinConnectionField(u32 type, const Matrix3D& transformation)
    : ConnectionFieldPlanar(type, transformation)
{
}

RefPointer<ConnectionField> SecondaryPinConnectionField::Clone() const
{
    return CloneGrid(*this);
}

ConnectionPoint SecondaryPinConnectionField::GetFillPoint() const
{
    return ConnectionPoint::MakeFiller();
}

void SecondaryPinConnectionField::LayOutPoints()
{
    // The centre of a 2 x 2 grid, whatever the size; a grid too small to have it stays filler.
    if (CentreIndex < GetPointCount())
        PointAtIndex(CentreIndex) = ConnectionPoint::Make(9, 4);
}

} // namespace VARO
