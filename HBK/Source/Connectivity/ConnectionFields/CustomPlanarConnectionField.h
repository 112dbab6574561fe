#pragma once

#include "Connectivity/ConnectionFields/ConnectionFieldPlanar.h"

namespace VARO {

// A grid whose points the primitive reader assigns one by one; until then every point
// is filler and the field is full.
class CustomPlanarConnectionField : public ConnectionFieldPlanar
{
public:
    // Point types from which a custom grid snaps on the coarse lattice.
    static constexpr u8 FirstCoarseType = 30;

    CustomPlanarConnectionField(u32 type, const Matrix3D& transformation);

    RefPointer<ConnectionField> Clone() const override;

    // Replaces the whole point at index: free and capacity become capacity, the stud flag
    // is added for the stud types, the free count follows the change of type, and a
    // coarse type makes the field coarse. False when index or type is out of range.
    bool AssignPoint(u32 index, u8 type, u8 capacity, u32 flags, u8 markIndex);

protected:
    ConnectionPoint GetFillPoint() const override;
    void LayOutPoints() override;

private:
    static bool IsStudType(u8 type);
};

} // namespace VARO
