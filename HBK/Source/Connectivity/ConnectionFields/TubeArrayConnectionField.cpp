/*
 * Fills a planar grid of connection points by the parity of their coordinates, giving points on
 * the border a type of their own.
 */
#include "Connectivity/ConnectionFields/TubeArrayConnectionField.h"

namespace VARO {

TubeArrayConnectionField::TubeArrayConnectionField(u32 type, const Matrix3D& transformation)
    : ConnectionFieldPlanar(type, transformation)
{
}

RefPointer<ConnectionField> TubeArrayConnectionField::Clone() const
{
    return CloneGrid(*this);
}

ConnectionPoint TubeArrayConnectionField::GetFillPoint() const
{
    return ConnectionPoint::Make(ConnectionPoint::StudType, 4, ConnectionPoint::StudFlag);
}

void TubeArrayConnectionField::LayOutPoints()
{
    // Both bounds are inclusive, so a field of width 4 and height 2 has 5 by 3 points.
    for (u32 z = 0; z <= GetHeight(); ++z)
    {
        for (u32 x = 0; x <= GetWidth(); ++x)
        {
            ConnectionPoint& point = PointAt(x, z);
            const bool xOdd = x % 2 != 0;
            const bool zOdd = z % 2 != 0;
            // The border test must come first, since border points would otherwise fall into the
            // parity cases. Inside, (1, 1) gets 15, (2, 2) gets 7 and (1, 2) gets 23.
            if (IsBorder(x, z))
                point = ConnectionPoint::Make(22, 4);
            else if (xOdd && zOdd)
                point = ConnectionPoint::Make(15, 4);
            else if (!xOdd && !zOdd)
                point = ConnectionPoint::Make(7, 4);
            else
                point = ConnectionPoint::Make(23, 4);
        }
    }
}

} // namespace VARO
