/*
 * Lays out a grid with a border, alternating columns just inside it and a checkerboard in the
 * middle.
 */
#include "Connectivity/ConnectionFields/NoTubeArrayConnectionField.h"

namespace VARO {

NoTubeArrayConnectionField::NoTubeArrayConnectionField(u32 type, const Matrix3D& transformation)
    : ConnectionFieldPlanar(type, transformation)
{
}

RefPointer<ConnectionField> NoTubeArrayConnectionField::Clone() const
{
    return CloneGrid(*this);
}

ConnectionPoint NoTubeArrayConnectionField::GetFillPoint() const
{
    return ConnectionPoint::MakeFiller();
}

void NoTubeArrayConnectionField::LayOutPoints()
{
    const u32 lastColumn = GetWidth();
    for (u32 z = 0; z <= GetHeight(); ++z)
    {
        for (u32 x = 0; x <= lastColumn; ++x)
        {
            ConnectionPoint& point = PointAt(x, z);
            // In a grid of width and height 4, row 1 becomes 22, 15, filler, 15, 22 and row 2
            // becomes 22, 23, 15, 23, 22. Inner points that match no branch keep the filler.
            if (IsBorder(x, z))
                point = ConnectionPoint::Make(22, 4);
            else if (x == 1 || x == lastColumn - 1)
                point = z % 2 ? ConnectionPoint::Make(15, 4) : ConnectionPoint::Make(23, 4);
            else if ((x + z) % 2 == 0)
                point = ConnectionPoint::Make(15, 4);
        }
    }
}

} // namespace VARO
