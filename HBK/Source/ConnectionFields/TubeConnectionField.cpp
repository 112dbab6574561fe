#include "ConnectionFields/TubeConnectionField.h"

namespace VARO {

TubeConnectionField::TubeConnectionField(u32 type, const Matrix3D& transformation)
    : ConnectionFieldPlanar(type, transformation)
{
}

RefPointer<ConnectionField> TubeConnectionField::Clone() const
{
    return CloneGrid(*this);
}

ConnectionPoint TubeConnectionField::GetFillPoint() const
{
    return ConnectionPoint::MakeFiller();
}

void TubeConnectionField::LayOutPoints()
{
    // The centre of a 2 x 2 grid, whatever the size; a grid too small to have it stays filler.
    if (CentreIndex < GetPointCount())
        PointAtIndex(CentreIndex) = ConnectionPoint::Make(5, 4);
}

} // namespace VARO
