/*
 * Sorts the bricks around a figure's core into roles by fixed design numbers and main groups, then
 * lets the role decide how much of each neighbour's surroundings joins the set. The role tests
 * override the base class's virtual ones; the Collect helpers that grow the set are inherited.
 */
#include "KIVLib/BuildingInstructions/BGAnalyzerSkeleton.h"

#include "KIVLib/BuildingInstructions/BIBrickPrimitive.h"
#include "KIVLib/BuildingInstructions/BIGraph.h"

#include <initializer_list>

namespace VARO {

namespace {

bool ContainsAnyDesign(BIBrick* brick, std::initializer_list<u32> designs)
{
    for (u32 design : designs)
    {
        if (brick->ContainsElementOfBrick(design))
            return true;
    }
    return false;
}

} // namespace

void BGAnalyzerSkeleton::CollectAttached(BIGraph& graph, BIBrickPrimitive* core, BIBrickPrimitive* neighbour,
                                         BIBrick::PrimitiveSet& set)
{
    // The first matching role wins, so the order matters: the design lists for skeleton parts are
    // tried before groups 252 and 251, and CollectBounded takes what no test claims.
    if (IsCoreNeighbourB(neighbour))
        CollectWithGroup252Neighbours(graph, neighbour, set);
    else if (IsSkeletonBodyPart(neighbour))
    {
        set.Insert(neighbour);
        const BIBrick::PrimitiveSet around = graph.GetNeighbours(neighbour);
        for (BIBrickPrimitive* next : around)
        {
            // Here the body part stands in for the core: a group 251 neighbour is grown with it as
            // the core argument, not with the figure's own core.
            if (IsMainGroup251(next))
                CollectGroup251Cluster(graph, next, neighbour, set);
            else
                CollectBounded(graph, next, set);
        }
    }
    else if (IsCoreNeighbourA(neighbour))
        CollectWithGroup250Chain(graph, neighbour, set);
    else if (IsMainGroup252(neighbour))
        CollectBoundedOrSingle(graph, neighbour, set);
    else if (IsMainGroup251(neighbour))
        CollectGroup251Cluster(graph, neighbour, core, set);
    else
        CollectBounded(graph, neighbour, set);
}

bool BGAnalyzerSkeleton::IsFigurePart(BIBrick* brick) const
{
    return IsCoreNeighbourA(brick) || IsCore(brick) || IsCoreNeighbourB(brick) || IsMainGroup250(brick) ||
           IsMainGroup251(brick) || IsMainGroup252(brick) || IsSkeletonBodyPart(brick);
}

bool BGAnalyzerSkeleton::IsCoreNeighbourA(BIBrick* brick) const
{
    return brick->HasMainGroup(245) || ContainsAnyDesign(brick, {85946, 30529});
}

bool BGAnalyzerSkeleton::IsCore(BIBrick* brick) const
{
    return ContainsAnyDesign(brick, {30375, 6260, 60115, 54275, 53988});
}

bool BGAnalyzerSkeleton::IsCoreNeighbourB(BIBrick* brick) const
{
    return ContainsAnyDesign(brick, {6266, 30530, 30376, 53984, 54276});
}

bool BGAnalyzerSkeleton::IsSkeletonBodyPart(BIBrick* brick)
{
    return ContainsAnyDesign(brick, {6265, 30377, 59230, 53989});
}

} // namespace VARO
