/*
 * Lays out a grid with a uniform border and two point types alternating like a checkerboard inside
 * it.
 */
#include "Connectivity/ConnectionFields/SecondaryPinArrayConnectionField.h"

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
    // Both bounds are inclusive, so a width of 4 has five points per row. With a height of 4, row
    // 1 becomes 22, 15, 9, 15, 22.
    for (u32 z = 0; z <= GetHeight(); ++z)
    {
        for (u32 x = 0; x <= GetWidth(); ++x)
        {
            ConnectionPoint& point = PointAt(x, z);
            if (IsBorder(x, z))
                point = ConnectionPoint::Make(22, 4);
            else if ((x + z) % 2 == 0)
                point = ConnectionPoint::Make(15, 4);
            else
                point = ConnectionPoint::Make(9, 4);
        }
    }
}

} // namespace VARO
