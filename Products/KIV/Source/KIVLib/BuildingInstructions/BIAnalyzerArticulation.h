#pragma once

#include "KIVLib/BuildingInstructions/BIAnalyzer.h"

namespace VARO {

// Proposes the piece of the model that hangs at one brick, when it is large enough.
class BIAnalyzerArticulation : public BIAnalyzer
{
public:
    using BIAnalyzer::BIAnalyzer;

    String GetName() const override { return "Articulation"; }
    u32 Analyze(BIGraph& graph, SubstepArray& substeps) override;
};

} // namespace VARO
