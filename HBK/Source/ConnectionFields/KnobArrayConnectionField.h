#pragma once

#include "ConnectionFields/ConnectionFieldPlanar.h"

namespace VARO {

// The top of a brick or plate: studs on the odd/odd positions, blockers between them.
class KnobArrayConnectionField : public ConnectionFieldPlanar
{
public:
    KnobArrayConnectionField(u32 type, const Matrix3D& transformation);

    RefPointer<ConnectionField> Clone() const override;

protected:
    KnobArrayConnectionField(u32 type, const Matrix3D& transformation, u8 studPointType);

    ConnectionPoint GetFillPoint() const override;
    void LayOutPoints() override;

private:
    ConnectionPoint GetBorderPoint(u32 x, u32 z) const;
    ConnectionPoint GetInteriorPoint(u32 x, u32 z) const;

    u8 studType;
};

} // namespace VARO
