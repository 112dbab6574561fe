/*
 * Lays out studs on the odd/odd positions of a grid, with other point types along the edges and
 * between the studs. Positions run from 0 to GetWidth() and GetHeight() inclusive, so width 4 and
 * height 2 give studs at (1, 1) and (3, 1).
 */
#include "ConnectionFields/KnobArrayConnectionField.h"

namespace VARO {

KnobArrayConnectionField::KnobArrayConnectionField(u32 type, const Matrix3D& transformation)
    : KnobArrayConnectionField(type, transformation, ConnectionPoint::StudType)
{
}

KnobArrayConnectionField::KnobArrayConnectionField(u32 type, const Matrix3D& transformation, u8 studPointType)
    : ConnectionFieldPlanar(type, transformation), studType(studPointType)
{
}

RefPointer<ConnectionField> KnobArrayConnectionField::Clone() const
{
    return CloneGrid(*this);
}

ConnectionPoint KnobArrayConnectionField::GetFillPoint() const
{
    return ConnectionPoint::Make(15, 4);
}

void KnobArrayConnectionField::LayOutPoints()
{
    // Inside the border a point depends on z only through its parity, which fits the row period of
    // 2.
    LayOutRepeatingRows(2, [this](u32 x, u32 z) {
        return IsBorder(x, z) ? GetBorderPoint(x, z) : GetInteriorPoint(x, z);
    });
}

ConnectionPoint KnobArrayConnectionField::GetBorderPoint(u32 x, u32 z) const
{
    const bool onVerticalEdge = x == 0 || x == GetWidth();
    const bool onHorizontalEdge = z == 0 || z == GetHeight();
    if (onVerticalEdge && onHorizontalEdge)
        return ConnectionPoint::Make(18, 1);
    // Corners have returned above, so one coordinate lies on an edge and the other tells the place
    // along it.
    const u32 alongEdge = onHorizontalEdge ? x : z;
    return alongEdge % 2 ? ConnectionPoint::Make(23, 4) : ConnectionPoint::Make(18, 2);
}

ConnectionPoint KnobArrayConnectionField::GetInteriorPoint(u32 x, u32 z) const
{
    const bool xOdd = x % 2 != 0;
    const bool zOdd = z % 2 != 0;
    if (xOdd && zOdd)
        return ConnectionPoint::Make(studType, 4, ConnectionPoint::StudFlag);
    if (!xOdd && !zOdd)
        return ConnectionPoint::Make(18, 4);
    return ConnectionPoint::Make(23, 4);
}

} // namespace VARO
