/*
 * Sets up the analysers with fixed arguments and runs them over one graph after another, gathering
 * their proposals in a single substep array. The constructor fills the list in the order in which
 * Run walks it, and three analysers are also held apart so that the getters can hand them out. The
 * host is held by reference and must outlive the producer; Run asks it about cancelling and tells
 * it of progress.
 */
#include "KIVLib/BuildingInstructions/BIProducer.h"

#include "KIVLib/BuildingInstructions/BGAnalyzerMannek.h"
#include "KIVLib/BuildingInstructions/BGAnalyzerSkeleton.h"
#include "KIVLib/BuildingInstructions/BIAnalysisHost.h"
#include "KIVLib/BuildingInstructions/BIAnalyzerArticulation.h"
#include "KIVLib/BuildingInstructions/BIAnalyzerDirection.h"
#include "KIVLib/BuildingInstructions/BIAnalyzerGroups.h"
#include "KIVLib/BuildingInstructions/BIAnalyzerRigid.h"
#include "KIVLib/BuildingInstructions/BIAnalyzerSeparation.h"

namespace VARO {

BIProducer::BIProducer(const String& producerName, BIAnalysisHost& analysisHost)
    : host(analysisHost), name(producerName)
{
    separationAnalyzer = Make<BIAnalyzerSeparation>(this, 1.0f);
    groupsAnalyzer = Make<BIAnalyzerGroups>(this, 1.0f, 2u);
    articulationAnalyzer = Make<BIAnalyzerArticulation>(this, 0.1f, 4u);
    analyzers.Append(groupsAnalyzer);
    analyzers.Append(Make<BIAnalyzerDirection>(this, 0.8f, 2u));
    analyzers.Append(Make<BIAnalyzerRigid>(this, 0.6f, 3u));
    analyzers.Append(Make<BIAnalyzerArticulation>(this, 0.5f, 11u));
    analyzers.Append(Make<BIAnalyzerArticulation>(this, 0.3f, 7u));
    analyzers.Append(articulationAnalyzer);
    analyzers.Append(Make<BGAnalyzerMannek>(this, 1.0f));
    analyzers.Append(Make<BGAnalyzerSkeleton>(this, 1.0f));
    // This analyser is not in the list, so the loop below does not reach it.
    separationAnalyzer->SetParent(this);
    for (const RefPointer<BIAnalyzer>& analyzer : analyzers)
        analyzer->SetParent(this);
}

BIProducer::~BIProducer() = default;

bool BIProducer::IsCancelled() const
{
    return host.IsCancelled();
}

u32 BIProducer::Run(const BIGraphArray& graphs, BIAnalyzer::SubstepArray& substeps)
{
    host.StepAnalysisProgress();
    u32 count = 0;
    for (const RefPointer<BIGraph>& graph : graphs)
    {
        if (IsCancelled())
            break;
        // A lone graph would only propose the whole set again.
        if (graphs.GetSize() >= 2 && separationAnalyzer->CreateSubstep(graph->GetNodes(), substeps, 2, 0))
            ++count;
        if (IsCancelled())
            break;
        for (const RefPointer<BIAnalyzer>& analyzer : analyzers)
        {
            if (IsCancelled())
                break;
            count += analyzer->Analyze(*graph, substeps);
            // One graph and 8 analysers make 1 + 8 = 9 progress steps, the number GetNumberOfSteps
            // gives.
            host.StepAnalysisProgress();
        }
    }
    return count;
}

} // namespace VARO
