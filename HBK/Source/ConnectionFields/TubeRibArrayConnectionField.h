#pragma once

#include "ConnectionFields/ConnectionFieldPlanar.h"

namespace VARO {

// An underside with ribs: only every other even position holds a tube place, the rest are walls.
class TubeRibArrayConnectionField : public ConnectionFieldPlanar
{
public:
    TubeRibArrayConnectionField(u32 type, const Matrix3D& transformation);

    RefPointer<ConnectionField> Clone() const override;

protected:
    ConnectionPoint GetFillPoint() const override;
    void LayOutPoints() override;

private:
    static ConnectionPoint GetInteriorPoint(u32 x, u32 z);
};

} // namespace VARO
