#pragma once

#include "Base/BasicArray.h"
#include "Base/BasicSet.h"
#include "Base/Geometry/Matrix3D.h"
#include "Base/Geometry/Vector2.h"
#include "Base/Notifier.h"
#include "Base/Pair.h"
#include "Base/RefPointer.h"
#include "Connectivity/SceneObserver.h"
#include "KIVLib/BuildingInstructions/BGApplication.h"
#include "KIVLib/BuildingInstructions/BGAutomaticApplicationObserver.h"
#include "KIVLib/BuildingInstructions/BIFilter.h"
#include "KIVLib/BuildingInstructions/BIProducer.h"

#include <atomic>

namespace VARO {

class BIAnalyzer;
class BIBrickRepository;
class BICameraChangeFinder;
class BISubstepFilterProgram;
class PrimitiveElement;
class Render;

// Hosts the instruction engine for one model: it generates the whole model's building order
// and every substep's own, keeps them by substep, and walks them for the guide modes. A
// generation may run on a worker thread; Cancel may come from any thread.
class BGAutomaticApplication : public BGApplication,
                               public SceneObserver,
                               public Notifier<BGAutomaticApplicationObserver>
{
public:
    using EventList = BIEvent::EventList;

    explicit BGAutomaticApplication(Render* render);
    ~BGAutomaticApplication() override;
    void FinalRelease() override;

    // Takes the scene and the instruction stored for it (may be null), which a generation
    // replays rather than generates anew.
    bool Initialize(Scene* scene, BIStorage* storage);
    // 0 or more on success, -1 when cancelled or when nothing could be generated.
    int GenerateAll();
    // Drops the empty steps of every list before they are shown or saved.
    void ApplyTopLevelEvents();
    // Writes the instruction into the storage, then clears.
    bool SaveToStorage(BIStorage& storage);
    bool Clear();
    void SetViewSize(float width, float height);
    // The view size the cameras are framed for.
    Vector2 GetViewSize() const { return Vector2(viewWidth, viewHeight); }
    void SetProgram(const RefPointer<BIFilter>& program);

    void ResetGenerator();
    BIGenerator* GetRootGenerator() const;
    BIGenerator* GetParentGenerator() const;
    bool HasGenerator() const { return !generators.IsEmpty(); }
    bool IsInSubstep() const { return generators.GetSize() > 1; }
    u32 GetGeneratorDepth() const { return generators.GetSize(); }
    void ClearCollisionScene();
    void RebuildCollisionScenes();
    void Cancel() { cancelled = true; }
    Matrix3D GetElementTransformation(const PrimitiveElement* element) const;
    static Vector3 GetCameraDirection(u32 index);
    // Units per analyser step and of the whole generation: every brick counts one, and the
    // analysers' steps share a twentieth of that.
    static void SizeProgress(u32 bricks, u32 analyserSteps, u32& quantum, u32& total);

    void MarkGeneratorLevel() { markedGeneratorLevel = generators.GetSize(); }
    bool HasEnteredSubassembly() const;
    bool HasLeftSubassembly() const;
    u32 GetStepCount() const { return stepCount; }
    u32 GetCurrentStepNumber() const { return currentStepNumber; }
    u32 GetAssemblyCount() const { return assemblyCount; }
    u32 GetProgressTotal() const { return progressTotal; }
    u32 GetProgressQuantum() const { return progressQuantum; }
    bool IsSceneMoved() const { return sceneMoved; }

    // The engine's side.
    BIBrickRepository& GetRepository() override;
    bool IsCancelled() const override { return cancelled; }
    void StepAnalysisProgress() override;
    const BasicArray<BIBrick*>& GetSubstepPath() const override { return substepPath; }
    bool ProduceSubsteps(BIBrickSubstep* substep) override;
    void ApplySubstepFilters(BIBrick::BrickSet& bricks) override;
    BIFilter* GetProgram() override { return program.Get(); }
    BIProducer* GetProducer() override { return producer.Get(); }
    BICameraEventRecorder* GetCameraChangeFinder() override;
    Scene* GetScene() override { return scene; }
    BIPlacementScene* GetCollisionScene() override;
    RefPointer<Object> CreateCollisionScene() override;
    void CollectPlacedPrimitives(BIBrick::PrimitiveSet& out, bool all) override;
    void ClearAnalyzers() override { analyzers.Clear(); }
    void AddAnalyzer(BIAnalyzer* analyzer) override { analyzers.Insert(analyzer); }
    bool HasAnalyzer(BIAnalyzer* analyzer) const override { return analyzers.Contains(analyzer); }
    void AdvanceProgress() override;
    void SaveProgress() override { savedProgressCount = progressCount; }
    void RestoreProgress() override { progressCount = savedProgressCount; }

    // The guide modes' side.
    EventList& GetTopLevelEvents() override;
    BISubstepEventMap& GetSubstepEventMap() override { return substepEvents; }
    BIEvent* PeekEvent(int delta) override;
    BIEvent* NextPart(bool enterSubsteps, CameraOut camera) override;
    BIEvent* PreviousPart(bool enterSubsteps, CameraOut camera) override;
    bool NextStep(EventList& events, CameraOut camera) override;
    bool PreviousStep(EventList& events, CameraOut camera) override;
    int InsertJumper() override;
    bool EnterSubstep() override;
    BIEvent* LeaveSubstep(CameraOut camera) override;
    bool Rewind() override;
    bool FastForward() override;
    BIEvent* MoveTo(int index, EventList& undone, EventList& applied) override;
    RefPointer<BIEvent> TakeNextEvent(bool stepBack, bool markUsed) override;
    bool TruncateEvents() override;
    bool ToggleBrick(BIBrick* brick, BIGenerator::ActionList& changes) override;
    bool IsAtStart() override;
    bool IsAtEnd() override;
    int GetPosition() override;
    int GetEventCount() override;
    BIGenerator* GetCurrentGenerator() override { return currentGenerator.Get(); }
    void UpdateCurrentStepNumber() override;
    void NotifyChanged(bool full) override;

    void OnElementsMoved() override { sceneMoved = true; }
    void OnElementsChanged() override {}

private:
    int GenerateEveryBrick();
    int Expand(BIBrick* brick);
    int GenerateSubstep(BIBrickSubstep* substep, u32 depth);
    void GenerateNested(BIBrickSubstep* key, u32 depth);
    int ReplaySubstep(const EventList& list, BIBrick* substep);
    void MergeStepEvents(BIBrickSubstep* key, BasicSet<BIBrickSubstep*>& merged);
    // Keeps the list as the substep's own, unless it would lead back into that substep.
    void KeepEventsOf(BIBrickSubstep* key, const EventList& list);
    bool Reaches(const EventList& list, const BIBrickSubstep* key) const;
    void PopLevel();
    void NotifyProgress();
    // Steps 1 to 3 of a part backwards; false when the move ended there.
    bool StepBackOnePart(bool enterSubsteps, CameraOut camera, BIEvent*& undone);
    StorageScene2::Camera* FindCameraOfCurrentStep() const;
    void WriteCameraOfCurrentStep(CameraOut camera) const;
    BIEvent* LastAppliedEvent() const { return PeekEvent(0); }
    BIEvent* NextEvent() const { return PeekEvent(1); }
    BIEvent* PeekEvent(int delta) const;
    bool IsCurrentList(const EventList& list) const;
    u32 CountSteps(const EventList& list, u32 position, bool& reached) const;

    Render* render;
    Scene* scene = nullptr;
    BasicSet<BIAnalyzer*> analyzers;
    RefPointer<BIFilter> program;
    RefPointer<BIBrickRepository> repository;
    RefPointer<BIGenerator> currentGenerator;
    RefPointer<BIProducer> producer;
    RefPointer<BICameraChangeFinder> cameraChangeFinder;
    float viewWidth = 0.0f;
    float viewHeight = 0.0f;
    BasicArray<Pair<PrimitiveElement*, Matrix3D>> elementTransformations;
    BasicArray<BIBrick*> substepPath;
    BasicArray<RefPointer<BIGenerator>> generators;
    BISubstepEventMap substepEvents;
    bool sceneMoved = false;
    RefPointer<BISubstepFilterProgram> filterProgram;
    u32 stepCount = 0;
    u32 currentStepNumber = 0;
    u32 assemblyCount = 0;
    u32 markedGeneratorLevel = 0;
    u32 splitDepth = 2;
    u32 progressTotal = 0;
    u32 progressCount = 0;
    u32 savedProgressCount = 0;
    std::atomic<bool> cancelled{false};
    u32 progressQuantum = 1;
};

} // namespace VARO
