#pragma once

#include "Base/RefPointer.h"
#include "Connectivity/StorageScene2.h"

namespace VARO {

// One design that older files hold as a single brick of two parts, which is read as a brick
// of each part.
class QBZML5BrickSplit
{
public:
    // Whether the brick is of the design that is split.
    static bool IsSplit(const StorageScene2::Brick& brick);

    // Whether a split makes bricks of the design.
    static bool IsHalfDesign(u32 designID);

    // Puts a brick of each half, with the brick's parts of that half's design and its
    // behaviours, in the place of `brick` at the end of the tree's bricks, and returns the
    // first. A part of another design is left with no brick; `brick` keeps its parts until the
    // caller lets them go.
    static RefPointer<StorageScene2::Brick> Split(StorageScene2& target, StorageScene2::Brick& brick);
};

} // namespace VARO
