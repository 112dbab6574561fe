#include "KIVLib/BuildingInstructions/BIAnalyzerArticulation.h"

#include "KIVLib/BuildingInstructions/BIGraph.h"

namespace VARO {

u32 BIAnalyzerArticulation::Analyze(BIGraph& graph, SubstepArray& substeps)
{
    u32 count = 0;
    // A copy: the graph's node set must not be walked while the search caches its answers.
    const BIBrick::PrimitiveSet nodes = graph.GetNodes();
    for (BIBrickPrimitive* primitive : nodes)
    {
        if (IsCancelled())
            return count;
        BIBrick::PrimitiveSet piece;
        if (graph.CollectDetachablePiece(primitive, piece) >= minimumSize &&
            CreateSubstep(piece, substeps, 2, 0))
            ++count;
    }
    return count;
}

} // namespace VARO
