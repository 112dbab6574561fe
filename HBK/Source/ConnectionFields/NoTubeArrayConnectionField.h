#pragma once

#include "ConnectionFields/ConnectionFieldPlanar.h"

namespace VARO {

// An underside without tubes: stud places only next to the walls and on a checkerboard inside.
class NoTubeArrayConnectionField : public ConnectionFieldPlanar
{
public:
    NoTubeArrayConnectionField(u32 type, const Matrix3D& transformation);

    RefPointer<ConnectionField> Clone() const override;

protected:
    ConnectionPoint GetFillPoint() const override;
    void LayOutPoints() override;
};

} // namespace VARO
