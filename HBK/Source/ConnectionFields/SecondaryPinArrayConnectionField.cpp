/*
 * Builds a planar grid whose border points are type 22 and whose interior points alternate between
 * types 15 and 9 like a checkerboard.
 */
#include "ConnectionFields/SecondaryPinArrayConnectionField.h"

namespace VARO {

SecondaryPinArrayConnectionField::SecondaryPinArrayConnectionField(u32 type, const Matrix3D& transformation)
    : ConnectionFieldPlanar(type, transformation)
{
}

RefPointer<ConnectionField> SecondaryPinArrayConnectionField::Clone() const
{
    return CloneGrid(*this);
}

ConnectionPoint SecondaryPinArrayConnectionField::GetFillPoint() const
{
    return ConnectionPoint::Make(ConnectionPoint::StudType, 4, ConnectionPoint::StudFlag);
}

void SecondaryPinArrayConnectionField::LayOutPoints()
{
    LayOutRepeatingRows(2, [this](u32 x, u32 z) {
        if (IsBorder(x, z))
            return ConnectionPoint::Make(22, 4);
        // Points (1, 1) and (2, 2) have even sums and get type 15, while (1, 2) gets 9.
        if ((x + z) % 2 == 0)
            return ConnectionPoint::Make(15, 4);
        return ConnectionPoint::Make(9, 4);
    });
}

} // namespace VARO
