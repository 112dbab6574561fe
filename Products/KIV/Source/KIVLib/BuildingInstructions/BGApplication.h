#pragma once

#include "Base/BasicArray.h"
#include "Base/Object.h"
#include "Base/RefPointer.h"
#include "KIVLib/BuildingInstructions/BIAnalysisHost.h"
#include "KIVLib/BuildingInstructions/BIBrick.h"

namespace VARO {

class BICameraEventRecorder;
class BIFilter;
class BIPlacementScene;
class BIProducer;
class Scene;

// What the instruction engine's generators, producer and analysers need of the application
// that runs them: the substeps being generated, the program and producer, the scene and
// the camera changes, cancellation and progress.
class BGApplication : public BIAnalysisHost
{
public:
    // The substeps entered, outermost first; the last is the one being generated.
    virtual const BasicArray<BIBrick*>& GetSubstepPath() const = 0;
    // Lets the producer's analysers register the substeps they find inside the substep.
    virtual bool ProduceSubsteps(BIBrickSubstep* substep) = 0;
    // Removes the substeps the substep filters reject.
    virtual void ApplySubstepFilters(BIBrick::BrickSet& bricks) = 0;
    virtual BIFilter* GetProgram() = 0;
    // Null when the application has none.
    virtual BIProducer* GetProducer() = 0;
    // Null when no camera changes are looked for.
    virtual BICameraEventRecorder* GetCameraChangeFinder() = 0;
    virtual Scene* GetScene() = 0;
    // The current generator's collision scene; null without one.
    virtual BIPlacementScene* GetCollisionScene() = 0;
    // A new collision scene over the model scene for a generator of its own; the object
    // answered is a BIPlacementScene.
    virtual RefPointer<Object> CreateCollisionScene() = 0;
    // The primitives of the applied events of every generator entered, with all also the
    // pending ones.
    virtual void CollectPlacedPrimitives(BIBrick::PrimitiveSet& out, bool all) = 0;

    // Analysers whose substeps a generation leaves out for now.
    virtual void ClearAnalyzers() = 0;
    virtual void AddAnalyzer(BIAnalyzer* analyzer) = 0;
    virtual bool HasAnalyzer(BIAnalyzer* analyzer) const = 0;

    virtual void AdvanceProgress() = 0;
    virtual void SaveProgress() = 0;
    virtual void RestoreProgress() = 0;

    // The substep being generated, null outside any.
    BIBrick* GetCurrentSubstep() const
    {
        const BasicArray<BIBrick*>& path = GetSubstepPath();
        return path.IsEmpty() ? nullptr : path.GetLast();
    }
};

} // namespace VARO
