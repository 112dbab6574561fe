/*
 * Builds a planar grid with a type 22 border and an interior whose point types follow the parities
 * of x and z.
 */
#include "ConnectionFields/TubeArrayConnectionField.h"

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
    LayOutRepeatingRows(2, [this](u32 x, u32 z) {
        const bool xOdd = x % 2 != 0;
        const bool zOdd = z % 2 != 0;
        if (IsBorder(x, z))
            return ConnectionPoint::Make(22, 4);
        if (xOdd && zOdd)
            return ConnectionPoint::Make(15, 4);
        if (!xOdd && !zOdd)
            return ConnectionPoint::Make(7, 4);
        // Reached only with one odd and one even coordinate, as at (1, 2);
        // PlanarCompatibilityTable treats type 23 as neither counted nor pickable.
        return ConnectionPoint::Make(23, 4);
    });
}

} // namespace VARO
