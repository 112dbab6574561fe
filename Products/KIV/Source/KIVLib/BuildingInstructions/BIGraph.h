#pragma once

#include "Base/BasicArray.h"
#include "Base/BasicMap.h"
#include "Base/BasicSet.h"
#include "Base/Object.h"
#include "Base/RefPointer.h"
#include "Base/Types.h"
#include "KIVLib/BuildingInstructions/BIBrick.h"
#include "KIVLib/BuildingInstructions/BIBrickPrimitive.h"

namespace VARO {

class BIGraph;

using BIGraphArray = BasicArray<RefPointer<BIGraph>>;

// One connected group of the instruction primitives present in the scene, which the
// strategies ask whether taking something away would split it.
class BIGraph : public Object
{
public:
    using PrimitiveSet = BIBrick::PrimitiveSet;

    // Orders graphs by when they were made, so that sets of graphs repeat from run to run.
    struct CreationLess
    {
        bool operator()(const BIGraph* a, const BIGraph* b) const
        {
            return a->GetCreationId() < b->GetCreationId();
        }
    };
    using GraphSet = BasicSet<BIGraph*, CreationLess>;

    BIGraph(const PrimitiveSet& set, BIGraphArray* owner);

    void AddPrimitive(BIBrickPrimitive* primitive);
    void RemovePrimitive(BIBrickPrimitive* primitive);
    // Empty for a primitive that is no node.
    const PrimitiveSet& GetNeighbours(BIBrickPrimitive* primitive) const;
    BIBrickPrimitive* GetFirstNeighbour(BIBrickPrimitive* primitive) const;
    void CollectBrickNeighbours(const BIBrick* brick, PrimitiveSet& out) const;
    bool IsContainedIn(const PrimitiveSet& set) const;
    bool IsArticulationPoint(BIBrickPrimitive* primitive) const;
    // Whether taking the set's nodes away leaves the rest in more than one piece.
    bool IsSplitBy(const PrimitiveSet& set) const;
    // Whether the set hangs together through its own members; an empty set does.
    bool IsConnectedSet(const PrimitiveSet& set) const;
    // The members of set reachable from primitive through members of set, not counting
    // those already visited; visited takes up every one counted.
    u32 CountReachableWithin(BIBrickPrimitive* primitive, PrimitiveSet& visited,
                             const PrimitiveSet& set) const;
    // For an articulation point, the largest piece it cuts off that holds at most half of
    // the nodes, with the point itself, inserted into out; answers out's size, 0 otherwise.
    u32 CollectDetachablePiece(BIBrickPrimitive* primitive, PrimitiveSet& out);

    const PrimitiveSet& GetNodes() const { return nodes; }
    bool Contains(BIBrickPrimitive* primitive) const { return nodes.Contains(primitive); }
    u64 GetCreationId() const { return creationId; }
    BIGraphArray* GetOwner() const { return owner; }

    static void BuildGraphs(BIGraphArray& graphs, const PrimitiveSet& set);
    static BIGraph* FindGraphContaining(const BIGraphArray& graphs, BIBrickPrimitive* primitive);
    static BIGraph* FindGraphContainingBrick(const BIGraphArray& graphs, const BIBrick* brick);
    static void AddBrickToGraphs(BIGraphArray& graphs, BIBrickPrimitive* primitive);
    static void RemovePrimitiveFromGraphs(BIGraphArray& graphs, BIBrickPrimitive* primitive);
    static bool IsArticulationPointInGraphs(const BIGraphArray& graphs, BIBrickPrimitive* primitive);
    static bool IsSplitByInGraphs(const BIGraphArray& graphs, const PrimitiveSet& set);

private:
    void Link(BIBrickPrimitive* a, BIBrickPrimitive* b);
    // Whether the nodes next to what is taken away stay joined without it: a search from each
    // of them, in turns, until all have met or one has run out. Only the pieces near what is
    // taken are walked, unless it cuts the graph, when the smaller pieces are.
    bool IsCutBy(const PrimitiveSet& taken, const BasicArray<BIBrickPrimitive*>& border) const;
    // The nodes reachable from start without entering blocked.
    void CollectReachable(BIBrickPrimitive* start, const PrimitiveSet& blocked, PrimitiveSet& reached) const;
    static void RemoveGraph(BIGraphArray& graphs, const BIGraph* graph);

    BIGraphArray* owner;
    BasicMap<BIBrickPrimitive*, PrimitiveSet, BIBrickSerialLess> adjacency;
    PrimitiveSet nodes;
    u64 creationId;
};

} // namespace VARO
