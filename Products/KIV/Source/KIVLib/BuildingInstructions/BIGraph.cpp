/*
 * Keeps the connected groups of a changing set of primitives as graphs and answers whether a
 * removal would break one apart. A BIGraph holds its nodes and a two-way neighbour map drawn from
 * the primitives' connections. The static functions work on an array of graphs: BuildGraphs fills
 * it, and AddBrickToGraphs and RemovePrimitiveFromGraphs merge or split entries so that each stays
 * in one piece. AddPrimitive and RemovePrimitive on a single graph don't check this, so a change
 * that could join or split groups has to go through the static functions. The split questions
 * share the search in IsCutBy.
 */
#include "KIVLib/BuildingInstructions/BIGraph.h"

#include "KIVLib/BuildingInstructions/BIBrickPrimitive.h"

#include <atomic>
#include <deque>
#include <unordered_map>
#include <vector>

namespace VARO {

namespace {

// Ids start at 1 and rise with each graph made. The counter is atomic, so graphs made on different
// threads still get distinct ids.
u64 NextGraphCreationId()
{
    static std::atomic<u64> counter{0};
    return ++counter;
}

// GetNeighbours returns a reference, so its empty answer has to be an object that outlives the
// call.
const BIBrick::PrimitiveSet& NoNeighbours()
{
    static const BIBrick::PrimitiveSet empty;
    return empty;
}

} // namespace

// Takes over only connections whose two ends both lie in the set. The set is expected to be
// connected already; the constructor does not test it.
BIGraph::BIGraph(const PrimitiveSet& set, BIGraphArray* graphOwner)
    : owner(graphOwner), nodes(set), creationId(NextGraphCreationId())
{
    for (BIBrickPrimitive* node : nodes)
    {
        // Creates the entry even for a node without neighbours, so that each node has one in the
        // map.
        adjacency[node];
        for (const auto& entry : node->GetConnections())
        {
            if (nodes.Contains(entry.first) && entry.first != node)
                Link(node, entry.first);
        }
    }
}

// Links are stored from both sides, which RemovePrimitive relies on to find the entries pointing
// back. Linking a pair twice is harmless because the neighbours are sets.
void BIGraph::Link(BIBrickPrimitive* a, BIBrickPrimitive* b)
{
    adjacency[a].Insert(b);
    adjacency[b].Insert(a);
}

void BIGraph::AddPrimitive(BIBrickPrimitive* primitive)
{
    nodes.Insert(primitive);
    adjacency[primitive];
    for (const auto& entry : primitive->GetConnections())
    {
        if (nodes.Contains(entry.first) && entry.first != primitive)
            Link(primitive, entry.first);
    }
}

// The back links go first, because erasing the primitive's own entry destroys the neighbour list
// being walked. The graph is not split here even if the removal cuts it.
void BIGraph::RemovePrimitive(BIBrickPrimitive* primitive)
{
    if (const PrimitiveSet* neighbours = adjacency.Lookup(primitive))
    {
        for (BIBrickPrimitive* neighbour : *neighbours)
        {
            if (PrimitiveSet* back = adjacency.Lookup(neighbour))
                back->Erase(primitive);
        }
    }
    adjacency.Erase(primitive);
    nodes.Erase(primitive);
}

const BIGraph::PrimitiveSet& BIGraph::GetNeighbours(BIBrickPrimitive* primitive) const
{
    const PrimitiveSet* neighbours = adjacency.Lookup(primitive);
    return neighbours ? *neighbours : NoNeighbours();
}

BIBrickPrimitive* BIGraph::GetFirstNeighbour(BIBrickPrimitive* primitive) const
{
    const PrimitiveSet& neighbours = GetNeighbours(primitive);
    return neighbours.IsEmpty() ? nullptr : *neighbours.begin();
}

// Adds to out without clearing it. Primitives of the brick that are joined to each other are
// neighbours too, so out can contain parts of the brick itself.
void BIGraph::CollectBrickNeighbours(const BIBrick* brick, PrimitiveSet& out) const
{
    PrimitiveSet own;
    brick->CollectPrimitives(own);
    for (BIBrickPrimitive* primitive : own)
    {
        for (BIBrickPrimitive* neighbour : GetNeighbours(primitive))
            out.Insert(neighbour);
    }
}

bool BIGraph::IsContainedIn(const PrimitiveSet& set) const
{
    for (BIBrickPrimitive* node : nodes)
    {
        if (!node->IsSubsetOf(set))
            return false;
    }
    return true;
}

// Fewer than two neighbours can't be separated from each other. In a chain a-b-c, taking b leaves
// a and c with nowhere to go, so b is one; in a triangle a still reaches c, so b is not.
bool BIGraph::IsArticulationPoint(BIBrickPrimitive* primitive) const
{
    const PrimitiveSet& neighbours = GetNeighbours(primitive);
    if (neighbours.GetSize() < 2)
        return false;
    PrimitiveSet taken;
    taken.Insert(primitive);
    BasicArray<BIBrickPrimitive*> border;
    for (BIBrickPrimitive* neighbour : neighbours)
        border.Append(neighbour);
    return IsCutBy(taken, border);
}

// The border nodes must be distinct and outside taken. A node listed twice would start two
// searches, and one could run dry without the graph being cut. Both callers draw the border from
// sets.
bool BIGraph::IsCutBy(const PrimitiveSet& taken, const BasicArray<BIBrickPrimitive*>& border) const
{
    // Every border node starts a search of its own; searches that meet become one, keeping
    // both frontiers, and the walk ends when one is left or one runs out.
    const u32 count = border.GetSize();
    if (count < 2)
        return false;
    // A union-find forest: joined[i] is the parent of search i, and a search that is its own
    // parent is still running on its own account.
    std::vector<u32> joined(count);
    std::vector<std::deque<BIBrickPrimitive*>> frontiers(count);
    std::unordered_map<BIBrickPrimitive*, u32> searchOf;
    for (u32 i = 0; i < count; ++i)
    {
        joined[i] = i;
        frontiers[i].push_back(border[i]);
        searchOf.emplace(border[i], i);
    }
    const auto root = [&joined](u32 search) {
        // Shortens the path while climbing, so that repeated lookups after many merges stay cheap.
        while (joined[search] != search)
            search = joined[search] = joined[joined[search]];
        return search;
    };
    u32 searches = count;
    while (true)
    {
        for (u32 i = 0; i < count; ++i)
        {
            if (root(i) != i)
                continue;
            // This search has walked its whole piece without meeting the others, and at least one
            // other is still separate, so the piece is cut off.
            if (frontiers[i].empty())
                return true;
            BIBrickPrimitive* current = frontiers[i].front();
            frontiers[i].pop_front();
            for (BIBrickPrimitive* next : GetNeighbours(current))
            {
                if (taken.Contains(next))
                    continue;
                // The emplace both tests and marks the node. If it was already known, the stored
                // search may have been merged since, so its root is compared and not the stored
                // number.
                const auto [entry, added] = searchOf.emplace(next, i);
                if (added)
                {
                    frontiers[i].push_back(next);
                    continue;
                }
                const u32 other = root(entry->second);
                const u32 own = root(i);
                if (other == own)
                    continue;
                // The other search is hung below the current one and never the reverse, so i stays
                // a root while its neighbours are being visited. The waiting nodes move along, as
                // their unexplored neighbours still matter.
                joined[other] = own;
                for (BIBrickPrimitive* waiting : frontiers[other])
                    frontiers[own].push_back(waiting);
                frontiers[other].clear();
                if (--searches == 1)
                    return false;
            }
        }
    }
}

// The reached set doubles as the visited marks, so nodes in it on entry are not walked through. A
// node can be pending more than once before it is visited, hence the second test when it is taken
// off the stack.
void BIGraph::CollectReachable(BIBrickPrimitive* start, const PrimitiveSet& blocked,
                               PrimitiveSet& reached) const
{
    BasicArray<BIBrickPrimitive*> pending;
    pending.Append(start);
    while (!pending.IsEmpty())
    {
        BIBrickPrimitive* primitive = pending.GetLast();
        pending.RemoveLast();
        if (blocked.Contains(primitive) || !reached.Insert(primitive).second)
            continue;
        for (BIBrickPrimitive* neighbour : GetNeighbours(primitive))
        {
            if (!reached.Contains(neighbour) && !blocked.Contains(neighbour))
                pending.Append(neighbour);
        }
    }
}

bool BIGraph::IsSplitBy(const PrimitiveSet& set) const
{
    if (set.GetSize() == 1)
        return IsArticulationPoint(*set.begin());
    // The graph hangs together, so the rest does when the nodes next to the set stay joined.
    PrimitiveSet seen;
    // A node next to several members of the set goes into the border once, as IsCutBy requires. If
    // the set covers the whole graph the border is empty and the answer is false.
    BasicArray<BIBrickPrimitive*> border;
    for (BIBrickPrimitive* member : set)
    {
        for (BIBrickPrimitive* neighbour : GetNeighbours(member))
        {
            if (!set.Contains(neighbour) && seen.Insert(neighbour).second)
                border.Append(neighbour);
        }
    }
    return IsCutBy(set, border);
}

// Because visited carries over between calls, calling this for each member of a set in turn gives
// the size of each separate piece once and 0 for members already counted.
u32 BIGraph::CountReachableWithin(BIBrickPrimitive* primitive, PrimitiveSet& visited,
                                  const PrimitiveSet& set) const
{
    if (!set.Contains(primitive) || visited.Contains(primitive))
        return 0;
    u32 count = 0;
    BasicArray<BIBrickPrimitive*> pending;
    pending.Append(primitive);
    while (!pending.IsEmpty())
    {
        BIBrickPrimitive* current = pending.GetLast();
        pending.RemoveLast();
        if (!visited.Insert(current).second)
            continue;
        ++count;
        for (BIBrickPrimitive* neighbour : GetNeighbours(current))
        {
            if (!visited.Contains(neighbour) && set.Contains(neighbour))
                pending.Append(neighbour);
        }
    }
    return count;
}

bool BIGraph::IsConnectedSet(const PrimitiveSet& set) const
{
    if (set.IsEmpty())
        return true;
    PrimitiveSet visited;
    // One walk from any member suffices: if it counts 3 of 4 members, the fourth can't be reached
    // and the set is not connected.
    return CountReachableWithin(*set.begin(), visited, set) == set.GetSize();
}

u32 BIGraph::CollectDetachablePiece(BIBrickPrimitive* primitive, PrimitiveSet& out)
{
    if (!IsArticulationPoint(primitive))
        return 0;
    PrimitiveSet blocked;
    blocked.Insert(primitive);
    // The limit is compared with the piece including the point itself. In a chain of 7 cut at the
    // third node, half is 3 and the pieces hold 3 and 5 nodes, so the first is taken. In a chain
    // of 3 cut in the middle, half is 1, both pieces hold 2, and nothing is added to out.
    const u32 half = nodes.GetSize() / 2;
    PrimitiveSet best;
    for (BIBrickPrimitive* neighbour : GetNeighbours(primitive))
    {
        PrimitiveSet piece;
        CollectReachable(neighbour, blocked, piece);
        piece.Insert(primitive);
        if (piece.GetSize() > half)
            continue;
        if (piece.GetSize() > best.GetSize())
            best = piece;
    }
    for (BIBrickPrimitive* member : best)
        out.Insert(member);
    return out.GetSize();
}

// Works on a copy of the set and takes out one connected group per pass. The graphs are appended,
// so entries already in the array stay.
void BIGraph::BuildGraphs(BIGraphArray& graphs, const PrimitiveSet& set)
{
    PrimitiveSet remaining = set;
    while (!remaining.IsEmpty())
    {
        PrimitiveSet group;
        (*remaining.begin())->CollectConnected(group, remaining);
        graphs.Append(Make<BIGraph>(group, &graphs));
        for (BIBrickPrimitive* member : group)
            remaining.Erase(member);
    }
}

BIGraph* BIGraph::FindGraphContaining(const BIGraphArray& graphs, BIBrickPrimitive* primitive)
{
    for (const RefPointer<BIGraph>& graph : graphs)
    {
        if (graph->Contains(primitive))
            return graph.Get();
    }
    return nullptr;
}

// A substep is looked up by its first primitive alone; if its parts lie in several graphs, the
// others are not reported.
BIGraph* BIGraph::FindGraphContainingBrick(const BIGraphArray& graphs, const BIBrick* brick)
{
    if (!brick)
        return nullptr;
    if (brick->IsPrimitive())
        return FindGraphContaining(graphs, static_cast<BIBrickPrimitive*>(const_cast<BIBrick*>(brick)));
    const PrimitiveSet& primitives = brick->GetPrimitives();
    return primitives.IsEmpty() ? nullptr : FindGraphContaining(graphs, *primitives.begin());
}

void BIGraph::RemoveGraph(BIGraphArray& graphs, const BIGraph* graph)
{
    for (u32 i = 0; i < graphs.GetSize(); ++i)
    {
        if (graphs[i].Get() == graph)
        {
            graphs.Erase(i);
            return;
        }
    }
}

// The primitive may touch no graph, one, or several. One graph simply grows and keeps its creation
// id; in the other cases a new graph is made, so joining graphs of 5 and 3 nodes gives a single
// new one of 9.
void BIGraph::AddBrickToGraphs(BIGraphArray& graphs, BIBrickPrimitive* primitive)
{
    GraphSet found;
    for (const auto& entry : primitive->GetConnections())
    {
        if (BIGraph* graph = FindGraphContaining(graphs, entry.first))
            found.Insert(graph);
    }
    if (found.GetSize() == 1)
    {
        (*found.begin())->AddPrimitive(primitive);
        return;
    }
    PrimitiveSet merged;
    merged.Insert(primitive);
    // The nodes are copied before any graph leaves the array, since removal can destroy the graph
    // that holds them.
    for (BIGraph* graph : found)
    {
        for (BIBrickPrimitive* node : graph->GetNodes())
            merged.Insert(node);
    }
    for (BIGraph* graph : found)
        RemoveGraph(graphs, graph);
    graphs.Append(Make<BIGraph>(merged, &graphs));
}

// A primitive in no graph is ignored, and a graph losing its last node disappears. A primitive
// that cuts nothing is taken out in place, so the graph keeps its identity; otherwise each piece
// becomes a graph of its own.
void BIGraph::RemovePrimitiveFromGraphs(BIGraphArray& graphs, BIBrickPrimitive* primitive)
{
    // Held while the graph leaves the array, which may drop the last reference.
    RefPointer<BIGraph> graph(FindGraphContaining(graphs, primitive));
    if (!graph)
        return;
    if (graph->GetNodes().GetSize() == 1)
    {
        RemoveGraph(graphs, graph.Get());
        return;
    }
    if (!graph->IsArticulationPoint(primitive))
    {
        graph->RemovePrimitive(primitive);
        return;
    }
    PrimitiveSet blocked;
    blocked.Insert(primitive);
    // Removing a piece also removes its links to the primitive, so the next first neighbour
    // belongs to another piece and the loop ends when none is left. The piece has to be collected
    // before its members go, because the walk follows the links that removal erases.
    while (BIBrickPrimitive* neighbour = graph->GetFirstNeighbour(primitive))
    {
        PrimitiveSet piece;
        graph->CollectReachable(neighbour, blocked, piece);
        for (BIBrickPrimitive* member : piece)
            graph->RemovePrimitive(member);
        graphs.Append(Make<BIGraph>(piece, &graphs));
    }
    graph->RemovePrimitive(primitive);
    RemoveGraph(graphs, graph.Get());
}

bool BIGraph::IsArticulationPointInGraphs(const BIGraphArray& graphs, BIBrickPrimitive* primitive)
{
    BIGraph* graph = FindGraphContaining(graphs, primitive);
    return graph && graph->IsArticulationPoint(primitive);
}

// Judges only the graph that holds the first member of the set. Members lying in other graphs have
// no neighbours in this one and so don't affect the answer.
bool BIGraph::IsSplitByInGraphs(const BIGraphArray& graphs, const PrimitiveSet& set)
{
    if (set.IsEmpty())
        return false;
    BIGraph* graph = FindGraphContaining(graphs, *set.begin());
    return graph && graph->IsSplitBy(set);
}

} // namespace VARO
