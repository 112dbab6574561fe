#pragma once

#include "ConnectionFields/ConnectionFieldPlanar.h"

namespace VARO {

// A grid whose points the primitive reader assigns one by one; until then every point
// is filler and the field is full.
class CustomPlanarConnectionField : public ConnectionFieldPlanar
{
public:
    CustomPlanarConnectionField(u32 type, const Matrix3D& transformation);

    RefPointer<ConnectionField> Clone() const override;

protected:
    ConnectionPoint GetFillPoint() const override;
    void LayOutPoints() override;
};

} // namespace VARO
