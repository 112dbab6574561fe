#pragma once

#include "ConnectionFields/ConnectionFieldPlanar.h"

namespace VARO {

// A single secondary pin at the centre of a 2 x 2 grid.
class SecondaryPinConnectionField : public ConnectionFieldPlanar
{
public:
    static constexpr u32 CentreIndex = 4;

    SecondaryPinConnectionField(u32 type, const Matrix3D& transformation);

    RefPointer<ConnectionField> Clone() const override;

protected:
    ConnectionPoint GetFillPoint() const override;
    void LayOutPoints() override;
};

} // namespace VARO
