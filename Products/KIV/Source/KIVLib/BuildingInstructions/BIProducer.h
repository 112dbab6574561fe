#pragma once

#include "Base/BasicArray.h"
#include "Base/Object.h"
#include "Base/RefPointer.h"
#include "Base/String.h"
#include "KIVLib/BuildingInstructions/BIAnalyzer.h"
#include "KIVLib/BuildingInstructions/BIGraph.h"

namespace VARO {

class BIAnalysisHost;

// Runs the fixed list of analysers over each connected group of a brick set and collects the
// substeps they propose.
class BIProducer : public BIFacade
{
public:
    BIProducer(const String& name, BIAnalysisHost& host);
    ~BIProducer() override;

    // Answers how many substeps were made, the groups' own included: with two or more
    // graphs every graph is offered whole.
    u32 Run(const BIGraphArray& graphs, BIAnalyzer::SubstepArray& substeps);
    u32 GetNumberOfSteps() const { return analyzers.GetSize() + 1; }
    bool IsCancelled() const;
    BIAnalysisHost& GetHost() const { return host; }
    int GetType() const override { return ProducerType; }
    String GetName() const override { return name; }
    const BasicArray<RefPointer<BIAnalyzer>>& GetAnalyzers() const { return analyzers; }
    BIAnalyzer* GetSeparationAnalyzer() const { return separationAnalyzer.Get(); }
    BIAnalyzer* GetGroupsAnalyzer() const { return groupsAnalyzer.Get(); }
    BIAnalyzer* GetArticulationAnalyzer() const { return articulationAnalyzer.Get(); }

private:
    BIAnalysisHost& host;
    BasicArray<RefPointer<BIAnalyzer>> analyzers;
    String name;
    RefPointer<BIAnalyzer> separationAnalyzer;
    RefPointer<BIAnalyzer> groupsAnalyzer;
    RefPointer<BIAnalyzer> articulationAnalyzer;
};

} // namespace VARO
