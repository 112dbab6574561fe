/*
 * Finds rows of primitives whose connections run along a common axis and proposes them as
 * substeps. Analyze starts from each node in turn, reduces every connection direction to an axis
 * index with GetAxisIndex, and lets CollectAlongAxis flood outwards over the connections on that
 * axis. The axis table and the visited map last for one Analyze call and are shared by all its
 * floods.
 */
#include "KIVLib/BuildingInstructions/BIAnalyzerDirection.h"

#include "KIVLib/BuildingInstructions/BIBrickPrimitive.h"
#include "KIVLib/BuildingInstructions/BIGraph.h"

#include <cmath>

namespace VARO {

namespace {

bool WithinAxisTolerance(const Vector3& a, const Vector3& b)
{
    return std::fabs(a.x - b.x) < 0.1f && std::fabs(a.y - b.y) < 0.1f && std::fabs(a.z - b.z) < 0.1f;
}

const BasicArray<Vector3>* DirectionsTowards(BIBrickPrimitive* from, BIBrickPrimitive* to)
{
    const RefPointer<BIBrick::Connection>* connection = from->GetConnections().Lookup(to);
    return connection && *connection ? &(*connection)->GetDirections() : nullptr;
}

} // namespace

u32 BIAnalyzerDirection::GetAxisIndex(BasicArray<Vector3>& axes, const Vector3& direction)
{
    // The first match wins and entries are only appended, so an index stays valid while the table
    // grows. With (0, 1, 0) at index 0, the direction (0, -0.95, 0.05) flips to (0, 0.95, -0.05)
    // and also gets 0.
    for (u32 i = 0; i < axes.GetSize(); ++i)
    {
        if (WithinAxisTolerance(axes[i], direction) || WithinAxisTolerance(axes[i], -direction))
            return i;
    }
    axes.Append(direction);
    return axes.GetSize() - 1;
}

u32 BIAnalyzerDirection::Analyze(BIGraph& graph, SubstepArray& substeps)
{
    const BIBrick::PrimitiveSet nodes = graph.GetNodes();
    if (nodes.GetSize() <= 2)
        return 0;
    BasicArray<Vector3> axes;
    Visited visited;
    // A row may cover at most half of the nodes: with 9 nodes, 4 is the limit.
    const u32 half = nodes.GetSize() / 2;
    u32 count = 0;
    for (BIBrickPrimitive* primitive : nodes)
    {
        BIBrick::PrimitiveSet neighbours;
        graph.CollectBrickNeighbours(primitive, neighbours);
        for (BIBrickPrimitive* neighbour : neighbours)
        {
            const BasicArray<Vector3>* directions = DirectionsTowards(primitive, neighbour);
            if (!directions)
                continue;
            for (const Vector3& direction : *directions)
            {
                if (IsCancelled())
                    return count;
                const u32 axis = GetAxisIndex(axes, direction);
                BIBrick::PrimitiveSet row;
                // If an earlier flood took this primitive on this axis, the row comes back empty
                // and is turned down, so a row is not proposed again from its other members.
                CollectAlongAxis(graph, primitive, axis, axes, visited, row);
                if (row.GetSize() >= minimumSize && row.GetSize() <= half &&
                    CreateSubstep(row, substeps, 2, 0))
                    ++count;
            }
        }
    }
    return count;
}

void BIAnalyzerDirection::CollectAlongAxis(BIGraph& graph, BIBrickPrimitive* start, u32 axis,
                                           BasicArray<Vector3>& axes, Visited& visited,
                                           BIBrick::PrimitiveSet& out) const
{
    BasicArray<BIBrickPrimitive*> pending;
    pending.Append(start);
    while (!pending.IsEmpty())
    {
        BIBrickPrimitive* primitive = pending.GetLast();
        pending.RemoveLast();
        // Visits are recorded per primitive and axis, so a brick where rows cross can belong to
        // one on each axis.
        if (!visited[primitive->GetSerial()].Insert(axis).second)
            continue;
        out.Insert(primitive);
        const BIBrick::PrimitiveSet& neighbours = graph.GetNeighbours(primitive);
        // Pushed in reverse because the stack pops its last entry first; neighbours are then taken
        // in set order.
        for (auto it = neighbours.end(); it != neighbours.begin();)
        {
            --it;
            const BasicArray<Vector3>* directions = DirectionsTowards(primitive, *it);
            if (!directions)
                continue;
            for (const Vector3& direction : *directions)
            {
                if (GetAxisIndex(axes, direction) == axis)
                {
                    pending.Append(*it);
                    break;
                }
            }
        }
    }
}

} // namespace VARO
