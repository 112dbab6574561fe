#pragma once

#include "Base/BasicArray.h"
#include "Base/Object.h"
#include "Base/RefPointer.h"
#include "KIVLib/BuildingInstructions/BIAnalysisHost.h"
#include "Connectivity/StorageScene2.h"
#include "KIVLib/BuildingInstructions/BIBrick.h"
#include "KIVLib/BuildingInstructions/BIGenerator.h"
#include "KIVLib/BuildingInstructions/BIStorage.h"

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

    // Step navigation over the generated events, for the guide modes. Camera outputs may be
    // null; event outputs are appended to.
    using CameraOut = RefPointer<StorageScene2::Camera>*;
    virtual BIBrick::EventList& GetTopLevelEvents() = 0;
    virtual BISubstepEventMap& GetSubstepEventMap() = 0;
    virtual BIEvent* PeekEvent(int delta) = 0;
    virtual BIEvent* NextPart(bool enterSubsteps, CameraOut camera) = 0;
    virtual BIEvent* PreviousPart(bool enterSubsteps, CameraOut camera) = 0;
    virtual bool NextStep(BIBrick::EventList& events, CameraOut camera) = 0;
    virtual bool PreviousStep(BIBrick::EventList& events, CameraOut camera) = 0;
    virtual int InsertJumper() = 0;
    virtual bool EnterSubstep() = 0;
    virtual BIEvent* LeaveSubstep(CameraOut camera) = 0;
    virtual bool Rewind() = 0;
    virtual bool FastForward() = 0;
    virtual BIEvent* MoveTo(int index, BIBrick::EventList& undone, BIBrick::EventList& applied) = 0;
    virtual RefPointer<BIEvent> TakeNextEvent(bool stepBack, bool markUsed) = 0;
    virtual bool TruncateEvents() = 0;
    virtual bool ToggleBrick(BIBrick* brick, BIGenerator::ActionList& changes) = 0;
    virtual bool IsAtStart() = 0;
    virtual bool IsAtEnd() = 0;
    virtual int GetPosition() = 0;
    virtual int GetEventCount() = 0;
    virtual BIGenerator* GetCurrentGenerator() = 0;
    virtual void UpdateCurrentStepNumber() = 0;
    virtual void NotifyChanged(bool full) = 0;

    // The substep being generated, null outside any.
    BIBrick* GetCurrentSubstep() const
    {
        const BasicArray<BIBrick*>& path = GetSubstepPath();
        return path.IsEmpty() ? nullptr : path.GetLast();
    }
};

} // namespace VARO
