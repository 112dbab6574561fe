/*
 * Lays out an underside whose border, wall columns and interior follow separate rules, with
 * interior rows that depend on z only through its parity.
 */
#include "ConnectionFields/NoTubeArrayConnectionField.h"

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
    LayOutRepeatingRows(2, [this, lastColumn](u32 x, u32 z) {
        if (IsBorder(x, z))
            return ConnectionPoint::Make(22, 4);
        // With width 6, row 1 holds type 15 at x = 1, 3 and 5; row 2 holds it at 2 and 4, with
        // type 23 at 1 and 5.
        if (x == 1 || x == lastColumn - 1)
            return z % 2 ? ConnectionPoint::Make(15, 4) : ConnectionPoint::Make(23, 4);
        if ((x + z) % 2 == 0)
            return ConnectionPoint::Make(15, 4);
        return ConnectionPoint::MakeFiller();
    });
}

} // namespace VARO
