#pragma once

#include "KIVLib/BuildingInstructions/BIAnalyzer.h"

namespace VARO {

// Proposes the bricks held rigidly together: each rigid sub-body, and each whole rigid body
// whose sub-bodies all lie in the graph.
class BIAnalyzerRigid : public BIAnalyzer
{
public:
    using BIAnalyzer::BIAnalyzer;

    String GetName() const override { return "Rigid"; }
    u32 Analyze(BIGraph& graph, SubstepArray& substeps) override;
};

} // namespace VARO
