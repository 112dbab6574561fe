#pragma once

#include "KIVLib/BuildingInstructions/BIAnalyzer.h"

namespace VARO {

class BrickGroup;
class PrimitiveElement;

// Proposes the user's brick groups that lie wholly in the graph and hang together there.
class BIAnalyzerGroups : public BIAnalyzer
{
public:
    using BIAnalyzer::BIAnalyzer;

    String GetName() const override { return "Groups"; }
    u32 Analyze(BIGraph& graph, SubstepArray& substeps) override;

private:
    using ElementSet = BasicSet<const PrimitiveElement*>;

    // False when some element of the group or of a group inside it is not in elements.
    bool CollectGroupPrimitives(const BrickGroup* group, const ElementSet& elements,
                                BIBrick::PrimitiveSet& out) const;
};

} // namespace VARO
