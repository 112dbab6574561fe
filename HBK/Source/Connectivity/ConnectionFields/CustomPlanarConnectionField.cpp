/*
 * Lets single grid points be set one at a time, while keeping the field's free count and coarse
 * setting in step with them.
 */
#include "Connectivity/ConnectionFields/CustomPlanarConnectionField.h"

#include "Connectivity/ConnectionFields/PlanarCompatibilityTable.h"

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

// Nothing to lay out: the filler stays until AssignPoint replaces it.
void CustomPlanarConnectionField::LayOutPoints() {}

bool CustomPlanarConnectionField::IsStudType(u8 type)
{
    switch (type)
    {
    case 0:
    case 1:
    case 2:
    case 3:
    case 4:
    case 30:
    case 31:
    case 36:
        return true;
    default:
        return false;
    }
}

bool CustomPlanarConnectionField::AssignPoint(u32 index, u8 type, u8 capacity, u32 flags, u8 markIndex)
{
    if (index >= GetPointCount() || type >= PlanarCompatibilityTable::PointTypeCount)
        return false;
    ConnectionPoint& point = PointAtIndex(index);
    // The old type must be read before the point is overwritten. Swapping one counted type for
    // another gives -1 and +1, so the free count stays the same.
    if (PlanarCompatibilityTable::IsCounted(point.type))
        ChangeFreeCount(-1);
    if (PlanarCompatibilityTable::IsCounted(type))
        ChangeFreeCount(+1);
    if (IsStudType(type))
        flags |= ConnectionPoint::StudFlag;
    point = ConnectionPoint::Make(type, capacity, flags);
    // The whole point was just replaced, so its mark and owner have to be set again.
    point.markIndex = markIndex;
    point.owner = this;
    if (type >= FirstCoarseType)
        SetCoarse(true);
    return true;
}

} // namespace VARO
