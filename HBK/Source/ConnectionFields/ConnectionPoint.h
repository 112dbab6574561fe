#pragma once

#include "Base/Types.h"

namespace VARO {

// One point of a planar grid.
struct ConnectionPoint
{
    // Stud points (knob arrays and the stud types of custom grids).
    static constexpr u32 StudFlag = 0x80000000u;
    // Written by ApplyPointMarks.
    static constexpr u32 MarkAFlag = 0x100u;
    // Written by SetPointsMarked.
    static constexpr u32 MarkBFlag = 0x200u;
    static constexpr u32 SubIndexMask = 0x3u;

    // The point of another field this one is linked to; that field answers
    // ConnectionFieldPlanar::GetMateOwner. Every placed brick copies its grids' points, so
    // a point carries no more than it must.
    ConnectionPoint* mate = nullptr;
    u32 flags = 0;
    u8 type = 0;
    // Remaining capacity.
    u8 free = 0;
    // Capacity when free; 0 for filler points.
    u8 capacity = 0;
    u8 markIndex = 0;

    // Point types with a fixed role in every grid.
    static constexpr u8 StudType = 0;
    static constexpr u8 KinetraStudType = 1;
    // Takes up a grid position without capacity and ignores almost every other type.
    static constexpr u8 FillerType = 29;

    static ConnectionPoint Make(u8 type, u8 capacity, u32 flags = 0)
    {
        ConnectionPoint point;
        point.type = type;
        point.free = capacity;
        point.capacity = capacity;
        point.flags = flags;
        return point;
    }

    static ConnectionPoint MakeFiller() { return Make(FillerType, 0); }

    bool IsFull() const { return free == 0 && capacity != 0; }
    u32 GetSubIndex() const { return flags & SubIndexMask; }
};

static_assert(sizeof(ConnectionPoint) == 16, "a grid point stays two words");

} // namespace VARO
