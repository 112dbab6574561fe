/*
 * Supplies a planar grid that starts as filler and has an empty layout step, so no points with
 * capacity appear until they are assigned from outside.
 */
#include "ConnectionFields/CustomPlanarConnectionField.h"

namespace VARO {

CustomPlanarConnectionField::CustomPlanarConnectionField(u32 type, const Matrix3D& transformation)
    : ConnectionFieldPlanar(type, transformation)
{
}

RefPointer<ConnectionField> CustomPlanarConnectionField::Clone() const
{
    return CloneGrid(*this);
}

ConnectionPoint CustomPlanarConnectionField::GetFillPoint() const
{
    return ConnectionPoint::MakeFiller();
}

void CustomPlanarConnectionField::LayOutPoints() {}

} // namespace VARO
