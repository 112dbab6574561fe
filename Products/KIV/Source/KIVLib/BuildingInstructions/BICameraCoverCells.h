#pragma once

#include "Base/Types.h"
#include "KIVLib/BuildingInstructions/BICameraOcclusionMeshes.h"

#include <vector>

namespace VARO {

class BIBrickPrimitive;
class SingleMesh;

// The occluders of one run where their meshes land in one camera's picture, by cells of
// the picture: a brick is then drawn against the occluders that land near it, found
// without looking at all the others. Filled once, then only asked.
class BICameraCoverCells
{
public:
    using Extent = BICameraOcclusionMeshes::Extent;

    struct Occluder
    {
        BIBrickPrimitive* primitive = nullptr;
        SingleMesh* mesh = nullptr;
        Extent extent;
        // Left the set; it never comes back into it.
        bool gone = false;
    };

    // set: what the occluders were taken from; size: how many it held.
    BICameraCoverCells(const void* set, u32 size);

    // Whether the cells were filled from this set when it was at least as large.
    bool IsOf(const void* set, u32 size) const { return set == source && size <= sourceSize; }
    void Add(BIBrickPrimitive* primitive, SingleMesh* mesh, const Extent& extent);
    // Sorts the added occluders into their cells; to be called once, after the last Add.
    void Finish();
    // Each added occluder not gone, once, whose rectangle may reach the given one (grown by
    // the margins), and every one without a bounded rectangle; null when the rectangle
    // cannot be looked up, in which case every occluder must be looked at.
    const std::vector<Occluder*>* FindReaching(const Extent& covered, float marginX, float marginY);

private:
    // The cells' range, along either side, from low to high.
    void CellRange(float low, float high, u32& first, u32& last) const;

    const void* source;
    u32 sourceSize;
    u32 side = 1;
    std::vector<Occluder> occluders;
    // Occluders that land anywhere (no bounded rectangle, or one not a number).
    std::vector<u32> everywhere;
    std::vector<u32> cellStart;
    std::vector<u32> cellItems;
    std::vector<u32> seen;
    u32 lookup = 0;
    std::vector<Occluder*> found;
};

} // namespace VARO
