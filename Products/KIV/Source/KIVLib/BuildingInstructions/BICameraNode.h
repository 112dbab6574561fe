#pragma once

#include "Base/Object.h"
#include "Base/RefPointer.h"
#include "Base/Types.h"
#include "Connectivity/StorageScene2.h"

namespace VARO {

// One camera of one layer of a camera path graph, with the cheapest way found to it so far.
class BICameraNode : public Object
{
public:
    static constexpr u32 Unreached = 0xFFFFFFFFu;

    BICameraNode(u32 layer, StorageScene2::Camera* nodeCamera) : layerIndex(layer), camera(nodeCamera) {}

    u32 layerIndex;
    u32 pathCost = Unreached;
    // A node of the layer before; not counted, the graph holds every node.
    BICameraNode* previous = nullptr;
    RefPointer<StorageScene2::Camera> camera;
};

// Cheapest first; the open set keeps nodes of equal cost in the order they came.
struct BICameraNodeLess
{
    bool operator()(const RefPointer<BICameraNode>& a, const RefPointer<BICameraNode>& b) const
    {
        return a->pathCost < b->pathCost;
    }
};

} // namespace VARO
