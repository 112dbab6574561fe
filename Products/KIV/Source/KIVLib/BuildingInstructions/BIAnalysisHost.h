#pragma once

namespace VARO {

class BIBrickRepository;

// What the producer and its analysers need from whoever runs an analysis: the repository
// the substeps are registered with, whether to stop, and where progress goes.
class BIAnalysisHost
{
public:
    virtual ~BIAnalysisHost() = default;

    virtual BIBrickRepository& GetRepository() = 0;
    virtual bool IsCancelled() const = 0;
    virtual void StepAnalysisProgress() {}
};

} // namespace VARO
