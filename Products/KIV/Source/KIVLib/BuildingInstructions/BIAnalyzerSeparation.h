#pragma once

#include "KIVLib/BuildingInstructions/BIAnalyzer.h"

namespace VARO {

// Proposes nothing itself: the producer credits it with the separate pieces of a brick set.
class BIAnalyzerSeparation : public BIAnalyzer
{
public:
    using BIAnalyzer::BIAnalyzer;

    String GetName() const override { return "Separation"; }
    u32 Analyze(BIGraph&, SubstepArray&) override { return 0; }
};

} // namespace VARO
