/*
 * Builds a planar grid with a type 22 border and an interior whose types depend on x and z modulo
 * 4, so that many even positions become type 22 as well.
 */
#include "ConnectionFields/TubeRibArrayConnectionField.h"

namespace VARO {

TubeRibArrayConnectionField::TubeRibArrayConnectionField(u32 type, const Matrix3D& transformation)
    : ConnectionFieldPlanar(type, transformation)
{
}

RefPointer<ConnectionField> TubeRibArrayConnectionField::Clone() const
{
    return CloneGrid(*this);
}

ConnectionPoint TubeRibArrayConnectionField::GetFillPoint() const
{
    return ConnectionPoint::Make(ConnectionPoint::StudType, 4, ConnectionPoint::StudFlag);
}

void TubeRibArrayConnectionField::LayOutPoints()
{
    // The ribs repeat every fourth row.
    LayOutRepeatingRows(4, [this](u32 x, u32 z) {
        return IsBorder(x, z) ? ConnectionPoint::Make(22, 4) : GetInteriorPoint(x, z);
    });
}

ConnectionPoint TubeRibArrayConnectionField::GetInteriorPoint(u32 x, u32 z)
{
    const bool xOdd = x % 2 != 0;
    const bool zOdd = z % 2 != 0;
    if (xOdd && zOdd)
        return ConnectionPoint::Make(15, 4);
    // With both even, (2, 2) and (4, 4) have equal remainders and get type 7, while (2, 4)
    // compares 2 with 0 and gets 22.
    if (!xOdd && !zOdd)
        return x % 4 == z % 4 ? ConnectionPoint::Make(7, 4) : ConnectionPoint::Make(22, 4);
    if (xOdd)
        return z % 4 == 2 ? ConnectionPoint::Make(23, 4) : ConnectionPoint::Make(22, 4);
    return x % 4 == 2 ? ConnectionPoint::Make(23, 4) : ConnectionPoint::Make(22, 4);
}

} // namespace VARO
