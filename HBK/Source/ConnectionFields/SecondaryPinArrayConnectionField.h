#pragma once

#include "ConnectionFields/ConnectionFieldPlanar.h"

namespace VARO {

// An array of secondary pins on a checkerboard of tube places.
class SecondaryPinArrayConnectionField : public ConnectionFieldPlanar
{
public:
    SecondaryPinArrayConnectionField(u32 type, const Matrix3D& transformation);

    RefPointer<ConnectionField> Clone() const override;

protected:
    ConnectionPoint GetFillPoint() const override;
    void LayOutPoints() override;
};

} // namespace VARO
