/*
 * Finds the cheapest way through a sequence of camera layers, taking one camera from each, by a
 * shortest-path search over an ordered open set. AddLayer and SetPriority build the graph;
 * FindPath then runs the search, follows the previous links back from the cheapest node of the
 * last layer and turns the result round. Priorities decide the costs, so they must be set before
 * FindPath, which also drops them together with the layers.
 */
#include "KIVLib/BuildingInstructions/BICameraGraph.h"

#include "Base/BasicSet.h"

namespace VARO {

namespace {

constexpr BICameraGraph::Priority kPreferred = 1;
// Entering the path at a camera looking from below costs as much as turning to one.
constexpr u32 kStartBelowCost = 6;

using CameraOpenSet = BasicMultiset<RefPointer<BICameraNode>, BICameraNodeLess>;

// By identity: other nodes of the same cost, even of the same camera, stay.
void EraseNode(CameraOpenSet& open, const BICameraNode* node)
{
    for (auto entry = open.begin(); entry != open.end(); ++entry)
        if (entry->Get() == node)
        {
            open.Erase(entry);
            return;
        }
}

} // namespace

void BICameraGraph::AddLayer(const CameraArray& cameras)
{
    layers.Append(Layer());
    Layer& layer = layers.GetLast();
    const u32 layerIndex = layers.GetSize() - 1;
    for (const RefPointer<StorageScene2::Camera>& camera : cameras)
    {
        layer.Append(Make<BICameraNode>(layerIndex, camera.Get()));
        // A priority set before the layer was added is kept, as is that of a camera already seen
        // in an earlier layer.
        if (!priorities.Contains(camera.Get()))
            priorities.Insert(camera.Get(), kPreferred);
    }
}

void BICameraGraph::SetPriority(StorageScene2::Camera* camera, Priority priority)
{
    priorities[camera] = priority;
}

BICameraGraph::Priority BICameraGraph::GetPriority(StorageScene2::Camera* camera)
{
    return priorities[camera];
}

// From a camera below, rising to one above costs 3 and staying put costs 4, so the path leaves a
// low view as soon as a layer offers a high one, unless later layers outweigh it.
u32 BICameraGraph::GetTransitionCost(StorageScene2::Camera* from, StorageScene2::Camera* to)
{
    const bool fromAbove = GetPriority(from) == kPreferred;
    const bool toAbove = GetPriority(to) == kPreferred;
    const bool same = from == to;
    if (fromAbove && toAbove)
        return same ? 1 : 2;
    if (!fromAbove && toAbove)
        return 3;
    if (!fromAbove && !toAbove)
        return same ? 4 : 5;
    return 6;
}

u32 BICameraGraph::GetStartCost(StorageScene2::Camera* camera)
{
    return GetPriority(camera) == kPreferred ? 0 : kStartBelowCost;
}

void BICameraGraph::FindPath(CameraArray& out)
{
    out.Clear();
    if (!layers.IsEmpty())
    {
        SearchCheapestPaths();
        CameraArray reversed;
        for (const BICameraNode* node = FindCheapestLastNode(); node; node = node->previous)
            reversed.Append(node->camera);
        // A path broken by an empty layer does not reach the first one.
        if (reversed.GetSize() == layers.GetSize())
            for (u32 i = reversed.GetSize(); i > 0; --i)
                out.Append(reversed[i - 1]);
    }
    Clear();
}

void BICameraGraph::SearchCheapestPaths()
{
    CameraOpenSet open;
    for (const RefPointer<BICameraNode>& node : layers[0])
    {
        node->pathCost = GetStartCost(node->camera.Get());
        open.Insert(node);
    }
    while (!open.IsEmpty())
    {
        const RefPointer<BICameraNode> current = *open.begin();
        open.Erase(open.begin());
        const u32 nextLayer = current->layerIndex + 1;
        if (nextLayer >= layers.GetSize())
            continue;
        for (const RefPointer<BICameraNode>& next : layers[nextLayer])
        {
            const u32 cost = current->pathCost + GetTransitionCost(current->camera.Get(), next->camera.Get());
            // On equal cost the way found first stays. An unreached node holds the largest u32, so
            // a first real cost replaces it.
            if (cost >= next->pathCost)
                continue;
            // The node must leave the set before its cost changes, since the set is ordered by
            // that cost and would otherwise hold it in the wrong place.
            EraseNode(open, next.Get());
            next->pathCost = cost;
            next->previous = current.Get();
            open.Insert(next);
        }
    }
}

BICameraNode* BICameraGraph::FindCheapestLastNode() const
{
    BICameraNode* cheapest = nullptr;
    // Nodes behind an empty layer are still unreached and are passed over, so the result can be
    // null even when the last layer has cameras.
    for (const RefPointer<BICameraNode>& node : layers.GetLast())
        if (node->pathCost != BICameraNode::Unreached && (!cheapest || node->pathCost < cheapest->pathCost))
            cheapest = node.Get();
    return cheapest;
}

void BICameraGraph::Clear()
{
    layers.Clear();
    priorities.Clear();
}

} // namespace VARO
