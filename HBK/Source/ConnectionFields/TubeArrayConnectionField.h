#pragma once

#include "ConnectionFields/ConnectionFieldPlanar.h"

namespace VARO {

// The underside of a brick: places for the studs below, between tubes, framed by walls.
class TubeArrayConnectionField : public ConnectionFieldPlanar
{
public:
    TubeArrayConnectionField(u32 type, const Matrix3D& transformation);

    RefPointer<ConnectionField> Clone() const override;

protected:
    ConnectionPoint GetFillPoint() const override;
    void LayOutPoints() override;
};

} // namespace VARO
