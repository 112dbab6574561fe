/*
 * Generates the building events of a scene as a tree of lists and then steps through them.
 * substepEvents maps a substep to its list, with the null key for the top level. substepPath and
 * generators are stacks that grow and shrink together as substeps are entered and left, and
 * currentGenerator holds the cursor that stepping moves. Initialize has to come first, then
 * GenerateAll, then the stepping methods; SaveToStorage closes the open levels, writes the tree
 * out and clears the state.
 */
#include "KIVLib/BuildingInstructions/BGAutomaticApplication.h"

#include "Connectivity/Scene.h"
#include "KIVLib/BuildingInstructions/BGAutomaticScene.h"
#include "KIVLib/BuildingInstructions/BI.h"
#include "KIVLib/BuildingInstructions/BIBrickRepository.h"
#include "KIVLib/BuildingInstructions/BIBrickSubstep.h"
#include "KIVLib/BuildingInstructions/BICameraChangeFinder.h"
#include "KIVLib/BuildingInstructions/BICameraPosition.h"
#include "KIVLib/BuildingInstructions/BIEventBrick.h"
#include "KIVLib/BuildingInstructions/BIEventJumper.h"
#include "KIVLib/BuildingInstructions/BIEventStep.h"
#include "KIVLib/BuildingInstructions/BIGeneratorConstructive.h"
#include "KIVLib/BuildingInstructions/BIGraph.h"
#include "KIVLib/BuildingInstructions/BIProducer.h"
#include "KIVLib/BuildingInstructions/BIStorage.h"
#include "KIVLib/BuildingInstructions/BISubstepFilterProgram.h"

#include <algorithm>
#include <vector>

namespace VARO {

namespace {

constexpr u32 kCameraTargetSize = 128;
constexpr u32 kCameraGroupSize = 4;
constexpr float kCameraVisibilityThreshold = 0.2f;
// A position no list reaches, so that counting runs through everything.
constexpr u32 kBeyondEveryList = 10000000;
// Substep lists nested deeper than this are taken for a loop.
constexpr u32 kMaximumNesting = 256;

bool IsStepMarker(const BIEvent* event)
{
    return event && event->GetKind() == BIEvent::StepKind;
}

// Null for a missing event, for an event without a brick and for one whose brick is a primitive,
// so the result also answers whether there is a list to enter.
BIBrickSubstep* SubstepOf(const BIEvent* event)
{
    BIBrick* brick = event ? event->GetBrick() : nullptr;
    return brick && brick->IsSubstep() ? static_cast<BIBrickSubstep*>(brick) : nullptr;
}

bool IsPrimitiveEvent(const BIEvent* event)
{
    BIBrick* brick = event ? event->GetBrick() : nullptr;
    return brick && brick->IsPrimitive();
}

// Empty, or only the unknown marker.
bool IsEmptyResult(const BIEvent::EventList& list)
{
    return list.IsEmpty() || (list.GetSize() == 1 && list[0]->GetKind() == BIEvent::UnknownKind);
}

BIEvent::EventList EventsOf(const BIGenerator& generator)
{
    BIEvent::EventList list;
    generator.CopyEvents(list);
    return list;
}

} // namespace

BGAutomaticApplication::BGAutomaticApplication(Render* renderer) : render(renderer) {}

BGAutomaticApplication::~BGAutomaticApplication() = default;

void BGAutomaticApplication::FinalRelease()
{
    // Observers and scene are let go before the base class finishes the release, so the object is
    // no longer wired to either when it goes.
    DetachAllObservers();
    SceneObserver::Disconnect();
    Object::FinalRelease();
}

// Makes an empty repository when asked before Initialize. Do not keep the reference across
// Initialize, which puts another repository in its place.
BIBrickRepository& BGAutomaticApplication::GetRepository()
{
    if (!repository)
        repository = Make<BIBrickRepository>();
    return *repository;
}

bool BGAutomaticApplication::Initialize(Scene* model, BIStorage* storage)
{
    cancelled = false;
    scene = model;
    assemblyCount = model ? model->GetHingedElements().GetSize() : 0;
    // GenerateSubstep hands the generator true while its depth is below this value. With one
    // assembly that holds for depth 0 alone; with none or several it also holds for depth 1, where
    // GenerateNested starts.
    splitDepth = assemblyCount == 1 ? 1 : 2;
    // A repository of its own: one handed out with an earlier instruction is never rebuilt.
    repository = Make<BIBrickRepository>();
    producer = Make<BIProducer>(String(), *this);
    // The filter program is bound to the repository made just above, so the two have to be
    // replaced together and in this order.
    filterProgram = Make<BISubstepFilterProgram>(*repository);
    if (model)
    {
        repository->Build(*model);
        BI::BuildElementConnectivity(*model);
        SceneObserver::Connect(model);
    }
    else
    {
        SceneObserver::Disconnect();
    }
    substepEvents.Clear();
    if (storage && !storage->IsEmpty())
    {
        // The stored events are read into this repository's bricks, not the storage's own.
        RefPointer<BIStorage> reading = Make<BIStorage>();
        reading->GetEvents() = storage->GetEvents();
        reading->SetRepository(repository.Get());
        // A stored instruction that cannot be mapped completely is dropped as a whole, and
        // GenerateEveryBrick then generates from scratch.
        if (!reading->BuildEventMap(substepEvents))
            substepEvents.Clear();
    }
    return true;
}

// Tests the member instead of calling GetCameraChangeFinder, so that no finder is created merely
// to be finished.
int BGAutomaticApplication::GenerateAll()
{
    const int generated = GenerateEveryBrick();
    // A generation that stopped early may have left bricks with the main thread; they are
    // measured before anyone can let go of them.
    if (cameraChangeFinder)
        cameraChangeFinder->FinishGrouping();
    return generated;
}

// Returns -1 on failure or cancellation. With nothing unused, with a single primitive or after a
// replay that was not cancelled it returns 0; otherwise it returns the generator's own result.
int BGAutomaticApplication::GenerateEveryBrick()
{
    if (!scene || !producer)
        return -1;
    const u32 bricks = scene->GetBricks().GetSize();
    SizeProgress(bricks, producer->GetNumberOfSteps() * assemblyCount, progressQuantum, progressTotal);
    progressCount = 0;
    if (!substepEvents.Contains(nullptr))
        substepEvents[nullptr] = EventList();

    generators.Clear();
    substepPath.Clear();
    elementTransformations.Clear();
    for (const RefPointer<PrimitiveElement>& element : scene->GetPrimitiveElements())
        elementTransformations.Append({element.Get(), Matrix3D::GetIdentity()});

    BIBrick::PrimitiveSet unused;
    repository->CollectUnusedPrimitives(unused);
    if (unused.IsEmpty())
    {
        // The generator is not put on the stack here, so generators stays empty and SaveToStorage
        // will leave the storage empty.
        ResetGenerator();
        return 0;
    }
    if (unused.GetSize() == 1)
    {
        BIBrickPrimitive* only = *unused.begin();
        ResetGenerator();
        EventList list;
        list.Append(Make<BIEventStep>(nullptr));
        list.Append(Make<BIEventBrick>(only));
        substepEvents[nullptr] = list;
        currentGenerator->SetEvents(list);
        // For a primitive Expand only extends substepPath, which is why the generator is appended
        // by hand to keep both stacks at the same height.
        Expand(only);
        generators.Append(currentGenerator);
        return 0;
    }
    // The null entry was filled by Initialize from a storage. Its events are replayed instead of
    // generated, and the nested lists are already in the map, so GenerateNested is not needed.
    if (!substepEvents[nullptr].IsEmpty())
    {
        const EventList stored = substepEvents[nullptr];
        BIBrick::PrimitiveSet primitives;
        BIEvent::ApplyToBricks(stored, primitives);
        return ReplaySubstep(stored, repository->FindSubstepContaining(primitives));
    }
    BIBrick* whole = repository->FindSubstepContaining(unused);
    const int result = whole && whole->IsSubstep() ? GenerateSubstep(static_cast<BIBrickSubstep*>(whole), 0) : -1;
    if (cancelled || result < 0 || !currentGenerator)
        return -1;
    EventList top = EventsOf(*currentGenerator);
    if (IsEmptyResult(top))
        return -1;
    // GenerateSubstep has already stored this list under the whole substep. It is stored again
    // under null because navigation, counting and saving start from that key.
    substepEvents[nullptr] = top;
    GenerateNested(nullptr, 1);
    return result;
}

// Makes the brick the innermost level and returns a negative value if that fails. A known list is
// replayed; a missing one, or one holding just the unknown marker, is generated.
int BGAutomaticApplication::Expand(BIBrick* brick)
{
    if (!brick)
        return -1;
    if (brick->IsPrimitive())
    {
        substepPath.Append(brick);
        return 0;
    }
    BIBrickSubstep* substep = static_cast<BIBrickSubstep*>(brick);
    // A substep entered from inside itself would be entered again and again.
    if (substepPath.Contains(brick))
        return -1;
    auto stored = substepEvents.Find(substep);
    // The replay works on a copy because ReplaySubstep writes its result back under the same key.
    if (stored != substepEvents.end() && !IsEmptyResult(stored->second))
        return ReplaySubstep(EventList(stored->second), substep);
    return GenerateSubstep(substep, 0);
}

int BGAutomaticApplication::GenerateSubstep(BIBrickSubstep* substep, u32 depth)
{
    RefPointer<BIGenerator> generator = Make<BIGeneratorConstructive>(*this);
    // Both stacks are extended before generating, since the generator works with this object and
    // GetSubstepPath must already end in the substep being generated.
    substepPath.Append(substep);
    generators.Append(generator);
    const int result = generator->GenerateSubstep(substep, depth < splitDepth);
    // A cancelled run leaves its levels on the stacks; GenerateEveryBrick clears both at its next
    // start.
    if (cancelled)
        return -1;
    if (result == -1)
    {
        substepPath.RemoveLast();
        generators.RemoveLast();
        return -1;
    }
    // Set only after success, so a failed substep leaves the previous generator current and
    // popping the two stacks is enough to undo the attempt.
    currentGenerator = generator;
    EventList list = EventsOf(*generator);
    if (!IsEmptyResult(list))
        substepEvents[substep] = list;
    return result;
}

// Generates the lists of the substeps below key, depth first. Each new level is popped as soon as
// its list is stored, so the stacks end as they began unless the run is cancelled.
void BGAutomaticApplication::GenerateNested(BIBrickSubstep* key, u32 depth)
{
    if (depth > kMaximumNesting)
        return;
    // A copy: generating adds entries to the map.
    const EventList list = substepEvents[key];
    for (const RefPointer<BIEvent>& event : list)
    {
        BIBrickSubstep* substep = SubstepOf(event.Get());
        if (!substep || substep == key)
            continue;
        if (!substepEvents.Contains(substep))
        {
            const int result = GenerateSubstep(substep, depth);
            if (cancelled)
                return;
            if (result >= 0)
            {
                substepEvents[substep] = EventsOf(*currentGenerator);
                PopLevel();
            }
        }
        // For a substep that failed, this call creates an empty entry through the map's index
        // operator. The substep is then not tried again in this pass, while Expand still treats
        // the empty list as missing and generates it on entry.
        GenerateNested(substep, depth + 1);
        if (cancelled)
            return;
    }
}

void BGAutomaticApplication::KeepEventsOf(BIBrickSubstep* key, const EventList& list)
{
    // A list that reaches its own substep would make that substep a part of itself.
    if (key && Reaches(list, key))
        return;
    substepEvents[key] = list;
}

// Follows the nested lists with a stack of its own and looks at a substep's list once, so loops
// among other substeps still end. With key A and a list holding B, whose own list holds A, B is
// opened first and A is then found. The stacked pointers point into the map, so nothing may change
// the map during the walk.
bool BGAutomaticApplication::Reaches(const EventList& list, const BIBrickSubstep* key) const
{
    BasicSet<const BIBrickSubstep*> seen;
    std::vector<const EventList*> open{&list};
    while (!open.empty())
    {
        const EventList* walked = open.back();
        open.pop_back();
        for (const RefPointer<BIEvent>& event : *walked)
        {
            BIBrickSubstep* substep = SubstepOf(event.Get());
            if (!substep)
                continue;
            if (substep == key)
                return true;
            if (!seen.Insert(substep).second)
                continue;
            if (const EventList* nested = substepEvents.Lookup(substep))
                open.push_back(nested);
        }
    }
    return false;
}

// Tolerates empty stacks; after the last level is gone currentGenerator is null, which the callers
// have to expect.
void BGAutomaticApplication::PopLevel()
{
    if (!substepPath.IsEmpty())
        substepPath.RemoveLast();
    if (!generators.IsEmpty())
        generators.RemoveLast();
    currentGenerator = generators.IsEmpty() ? nullptr : generators.GetLast();
}

int BGAutomaticApplication::ReplaySubstep(const EventList& list, BIBrick* substep)
{
    RefPointer<BIGenerator> generator = Make<BIGeneratorConstructive>(*this);
    Notify(&BGAutomaticApplicationObserver::OnProgress, 0.33f);
    substepPath.Append(substep);
    generators.Append(generator);
    generator->GenerateAll(list);
    Notify(&BGAutomaticApplicationObserver::OnProgress, 0.66f);
    if (cancelled)
        return -1;
    currentGenerator = generator;
    EventList replayed = EventsOf(*generator);
    // A null substep stores the replay as the top-level list. A primitive has no list, and the
    // cast below would be wrong for it, so it is left out.
    if (!IsEmptyResult(replayed) && (!substep || substep->IsSubstep()))
        KeepEventsOf(static_cast<BIBrickSubstep*>(substep), replayed);
    Notify(&BGAutomaticApplicationObserver::OnProgress, 1.0f);
    return 0;
}

void BGAutomaticApplication::ApplyTopLevelEvents()
{
    if (!currentGenerator || !substepEvents.Contains(nullptr))
        return;
    BasicSet<BIBrickSubstep*> merged;
    MergeStepEvents(nullptr, merged);
    // The merged top-level list goes into whichever generator is current, so call this while the
    // top level is the current one.
    currentGenerator->SetEvents(substepEvents[nullptr]);
}

// Reduces a run of adjacent step markers to its first one, in this list and in those below. The
// set of merged keys stops loops and repeated work. For markers with camera A, no camera and
// camera C before a brick, the first marker remains and ends up with camera C.
void BGAutomaticApplication::MergeStepEvents(BIBrickSubstep* key, BasicSet<BIBrickSubstep*>& merged)
{
    if (!merged.Insert(key).second)
        return;
    // The input is a copy because the recursion below may add entries to the map.
    const EventList input = substepEvents[key];
    EventList kept;
    BIEventStep* lastKeptMarker = nullptr;
    for (u32 i = 0; i < input.GetSize(); ++i)
    {
        BIEvent* event = input[i].Get();
        if (i > 0 && IsStepMarker(event) && IsStepMarker(input[i - 1].Get()))
        {
            // The camera nearest the bricks is the one the step is seen through.
            StorageScene2::Camera* camera = static_cast<BIEventStep*>(event)->GetCamera();
            // The event itself is changed, so other lists sharing this marker see the new camera
            // too.
            if (camera && lastKeptMarker)
                lastKeptMarker->SetCamera(camera);
            continue;
        }
        kept.Append(input[i]);
        if (IsStepMarker(event))
            lastKeptMarker = static_cast<BIEventStep*>(event);
        if (BIBrickSubstep* substep = SubstepOf(event))
            MergeStepEvents(substep, merged);
    }
    substepEvents[key] = kept;
}

bool BGAutomaticApplication::SaveToStorage(BIStorage& storage)
{
    if (!generators.IsEmpty())
    {
        while (generators.GetSize() > 1)
        {
            // The stack height is compared because LeaveSubstep may return null although it did
            // close a level; a height that stays the same means no progress, and the loop must
            // end.
            const u32 before = generators.GetSize();
            LeaveSubstep(nullptr);
            if (generators.GetSize() == before)
                break;
        }
        ClearCollisionScene();
        // Changes made while stepping live in the root generator, so its list replaces the mapped
        // one before the tree is written.
        substepEvents[nullptr] = EventsOf(*GetRootGenerator());
        storage.Clear();
        storage.SetFromEvents(substepEvents[nullptr], substepEvents);
        // The stored events name this repository's bricks.
        storage.SetRepository(repository.Get());
    }
    else
    {
        storage.Clear();
    }
    Clear();
    return true;
}

// The repository is left in place, since the bricks named by a storage just saved belong to it.
// The producer is gone afterwards, so GenerateAll returns -1 until Initialize has run again.
bool BGAutomaticApplication::Clear()
{
    SceneObserver::Disconnect();
    program = nullptr;
    producer = nullptr;
    currentGenerator = nullptr;
    substepPath.Clear();
    generators.Clear();
    substepEvents.Clear();
    return true;
}

void BGAutomaticApplication::SetViewSize(float width, float height)
{
    viewWidth = width;
    viewHeight = height;
}

void BGAutomaticApplication::SetProgram(const RefPointer<BIFilter>& newProgram)
{
    program = newProgram;
    // Drops the rejections of the current level only; generators further out keep theirs until
    // they are current and stepped.
    if (currentGenerator)
        currentGenerator->ClearRejected();
}

void BGAutomaticApplication::ResetGenerator()
{
    currentGenerator = Make<BIGeneratorConstructive>(*this);
}

BIGenerator* BGAutomaticApplication::GetRootGenerator() const
{
    return generators.IsEmpty() ? nullptr : generators[0].Get();
}

BIGenerator* BGAutomaticApplication::GetParentGenerator() const
{
    return generators.GetSize() < 2 ? nullptr : generators[generators.GetSize() - 2].Get();
}

void BGAutomaticApplication::ClearCollisionScene()
{
    if (BIPlacementScene* collision = GetCollisionScene())
        collision->Clear();
}

void BGAutomaticApplication::RebuildCollisionScenes()
{
    // The set is not emptied between levels, so an inner scene also holds what the outer levels
    // have placed. If level 0 has placed A and B and level 1 has placed C, the scenes receive A, B
    // and A, B, C.
    BIBrick::BrickSet placed;
    for (const RefPointer<BIGenerator>& generator : generators)
    {
        EventList applied;
        generator->CollectAppliedBrickEvents(applied);
        BIEvent::CollectBricks(applied, placed);
        if (BIPlacementScene* collision = generator->GetScene())
        {
            collision->Clear();
            collision->AddBricks(placed, true);
        }
    }
}

Matrix3D BGAutomaticApplication::GetElementTransformation(const PrimitiveElement* element) const
{
    // Searches from the end, so the latest entry wins when an element has several. An unknown
    // element gets the identity.
    for (u32 i = elementTransformations.GetSize(); i > 0; --i)
    {
        if (elementTransformations[i - 1].first == element)
            return elementTransformations[i - 1].second;
    }
    return Matrix3D::GetIdentity();
}

void BGAutomaticApplication::SizeProgress(u32 bricks, u32 analyserSteps, u32& quantum, u32& total)
{
    // A scene without assemblies has no analyser steps to share among.
    quantum = analyserSteps > 0 ? static_cast<u32>(bricks * 0.05) / analyserSteps + 1 : 1;
    total = quantum * analyserSteps + bricks;
}

Vector3 BGAutomaticApplication::GetCameraDirection(u32 index)
{
    return BICameraPosition::GetCameraDirection(index);
}

bool BGAutomaticApplication::ProduceSubsteps(BIBrickSubstep* substep)
{
    if (!producer || !substep)
        return false;
    BIGraphArray graphs;
    BIGraph::BuildGraphs(graphs, substep->GetPrimitives());
    BIAnalyzer::SubstepArray produced;
    producer->Run(graphs, produced);
    // A cancelled run registers none of the substeps it found, so the repository does not receive
    // a partial result.
    if (cancelled)
        return false;
    for (BIBrickSubstep* made : produced)
        GetRepository().AddSubstep(RefPointer<BIBrickSubstep>(made));
    return true;
}

void BGAutomaticApplication::ApplySubstepFilters(BIBrick::BrickSet& bricks)
{
    if (filterProgram)
        filterProgram->Apply(bricks);
}

BICameraEventRecorder* BGAutomaticApplication::GetCameraChangeFinder()
{
    if (!cameraChangeFinder)
        cameraChangeFinder = Make<BICameraChangeFinder>(render, kCameraTargetSize, kCameraTargetSize,
                                                        kCameraGroupSize, kCameraVisibilityThreshold,
                                                        BICameraPosition::MakeStandardPositions());
    // Passed on with every request, because SetViewSize only stores the numbers and the finder
    // outlives a change of view.
    cameraChangeFinder->SetViewSize(viewWidth, viewHeight);
    return cameraChangeFinder.Get();
}

BIPlacementScene* BGAutomaticApplication::GetCollisionScene()
{
    return currentGenerator ? currentGenerator->GetScene() : nullptr;
}

RefPointer<Object> BGAutomaticApplication::CreateCollisionScene()
{
    return Make<BGAutomaticScene>(scene);
}

void BGAutomaticApplication::CollectPlacedPrimitives(BIBrick::PrimitiveSet& out, bool all)
{
    if (generators.IsEmpty())
        return;
    // Inside a substep the outer lists also contain the event of that substep, which would count
    // all its primitives as placed. They are taken out, and the innermost generator's events then
    // put back the ones it has placed. With A outside and a substep of 1, 2 and 3 of which 1 is
    // placed, the result is A and 1.
    if (substepPath.GetSize() > 1)
    {
        for (const RefPointer<BIGenerator>& generator : generators)
        {
            EventList list = EventsOf(*generator);
            BIEvent::ApplyToBricks(list, out);
        }
        if (BIBrick* last = substepPath.GetLast())
        {
            for (BIBrickPrimitive* primitive : last->GetPrimitives())
                out.Erase(primitive);
        }
    }
    EventList top;
    if (all)
        generators.GetLast()->CollectBrickEvents(top);
    else
        generators.GetLast()->CollectAppliedBrickEvents(top);
    BIEvent::ApplyToBricks(top, out);
}

void BGAutomaticApplication::AdvanceProgress()
{
    ++progressCount;
    NotifyProgress();
}

void BGAutomaticApplication::StepAnalysisProgress()
{
    // One analyser step counts as a whole quantum while AdvanceProgress adds 1, matching the two
    // terms of the total in SizeProgress.
    progressCount += progressQuantum;
    NotifyProgress();
}

void BGAutomaticApplication::NotifyProgress()
{
    const float fraction = progressTotal > 0 ? static_cast<float>(progressCount) / static_cast<float>(progressTotal)
                                             : 0.0f;
    Notify(&BGAutomaticApplicationObserver::OnProgress, fraction);
}

// Step navigation.

BIBrick::EventList& BGAutomaticApplication::GetTopLevelEvents()
{
    return substepEvents[nullptr];
}

BIEvent* BGAutomaticApplication::PeekEvent(int delta)
{
    return static_cast<const BGAutomaticApplication*>(this)->PeekEvent(delta);
}

// The delta is relative to the cursor: 0 is the last applied event and 1 the next one. With the
// cursor at 3, delta 0 gives the event at index 2 and delta 1 the one at index 3.
BIEvent* BGAutomaticApplication::PeekEvent(int delta) const
{
    return currentGenerator ? currentGenerator->GetEvent(delta) : nullptr;
}

StorageScene2::Camera* BGAutomaticApplication::FindCameraOfCurrentStep() const
{
    if (!currentGenerator)
        return nullptr;
    // Walks back from the last applied event past markers without a camera. A null event means the
    // front of the list was passed, which is what ends the loop.
    for (int delta = 0;; --delta)
    {
        BIEvent* event = PeekEvent(delta);
        if (!event)
            return nullptr;
        if (IsStepMarker(event))
        {
            if (StorageScene2::Camera* camera = static_cast<BIEventStep*>(event)->GetCamera())
                return camera;
        }
    }
}

void BGAutomaticApplication::WriteCameraOfCurrentStep(CameraOut camera) const
{
    // Writes null when no applied marker has a camera, whereas the forward methods leave the
    // output alone when a marker they pass has none.
    if (camera)
        *camera = FindCameraOfCurrentStep();
}

BIEvent* BGAutomaticApplication::NextPart(bool enterSubsteps, CameraOut camera)
{
    for (;;)
    {
        // A set flag uses up one call: it is cleared and nothing is stepped.
        if (sceneMoved)
        {
            sceneMoved = false;
            return nullptr;
        }
        if (!currentGenerator)
            return nullptr;
        currentGenerator->ClearRejected();
        // NextEvent() of this class only looks ahead, while currentGenerator->NextEvent() moves
        // the cursor. Looking first matters here, because a substep has to be entered before its
        // event is passed.
        if (enterSubsteps && SubstepOf(NextEvent()))
        {
            if (!EnterSubstep())
                return nullptr;
            continue;
        }
        BIEvent* event = currentGenerator->NextEvent();
        // At the end of an entered list the caller receives the outer event that LeaveSubstep
        // passes, or null if it passes none.
        if (!event)
            return enterSubsteps && substepPath.GetSize() >= 2 ? LeaveSubstep(camera) : nullptr;
        if (!IsStepMarker(event))
            return event;
        StorageScene2::Camera* markerCamera = static_cast<BIEventStep*>(event)->GetCamera();
        if (camera && markerCamera)
            *camera = markerCamera;
    }
}

// Returns true for a plain step back within one list. False means that nothing was stepped or that
// the level changed, and undone is then null.
bool BGAutomaticApplication::StepBackOnePart(bool enterSubsteps, CameraOut camera, BIEvent*& undone)
{
    undone = nullptr;
    if (sceneMoved)
    {
        sceneMoved = false;
        return false;
    }
    if (!currentGenerator)
        return false;
    currentGenerator->ClearRejected();
    undone = currentGenerator->PreviousEvent();
    if (!enterSubsteps)
        return true;
    // After the step back the event just undone is the next one. If it is a substep, its list is
    // opened at the end, so that going back continues with its last part.
    BIEvent* justUndone = NextEvent();
    if (SubstepOf(justUndone))
    {
        undone = nullptr;
        if (EnterSubstep())
        {
            FastForward();
            WriteCameraOfCurrentStep(camera);
        }
        return false;
    }
    if (substepPath.GetSize() >= 2 && currentGenerator->GetCursor() == 0)
    {
        undone = nullptr;
        LeaveSubstep(camera);
        // LeaveSubstep may have moved the outer cursor past the substep's event; this step puts it
        // back in front, as the whole substep is now undone.
        if (currentGenerator)
            currentGenerator->PreviousEvent();
        return false;
    }
    return true;
}

BIEvent* BGAutomaticApplication::PreviousPart(bool enterSubsteps, CameraOut camera)
{
    BIEvent* result = nullptr;
    if (!StepBackOnePart(enterSubsteps, camera, result))
        return nullptr;
    // Markers in front of the undone part are undone as well, so the cursor does not rest behind a
    // marker and NextPart meets their cameras again.
    BIEvent* ignored = nullptr;
    while (IsStepMarker(LastAppliedEvent()))
        StepBackOnePart(enterSubsteps, camera, ignored);
    WriteCameraOfCurrentStep(camera);
    return result;
}

bool BGAutomaticApplication::NextStep(EventList& events, CameraOut camera)
{
    if (!currentGenerator)
        return false;
    while (IsStepMarker(NextEvent()))
    {
        BIEvent* marker = currentGenerator->NextEvent();
        StorageScene2::Camera* markerCamera = static_cast<BIEventStep*>(marker)->GetCamera();
        if (camera && markerCamera)
            *camera = markerCamera;
    }
    BIEvent* next = NextEvent();
    if (!next)
    {
        // The end of an entered list is a step of its own: the finished substep's outer event is
        // handed over as one part.
        BIEvent* left = LeaveSubstep(camera);
        if (!left)
            return false;
        events.Append(RefPointer<BIEvent>(left));
        return true;
    }
    if (SubstepOf(next))
    {
        if (EnterSubstep() && NextStep(events, camera))
            return true;
        events.Clear();
        return false;
    }
    // The run ends at a marker, a substep or the end of the list. For marker, a, b, marker, c the
    // first call returns a and b and leaves the cursor at 3; the second returns c.
    while (IsPrimitiveEvent(NextEvent()))
        events.Append(RefPointer<BIEvent>(currentGenerator->NextEvent()));
    return !events.IsEmpty();
}

bool BGAutomaticApplication::PreviousStep(EventList& events, CameraOut camera)
{
    if (!currentGenerator)
        return false;
    while (IsStepMarker(LastAppliedEvent()))
    {
        currentGenerator->PreviousEvent();
        camera = nullptr;
    }
    if (SubstepOf(LastAppliedEvent()))
    {
        // The substep is undone as one event and reopened at its end, so that the following calls
        // go back through its own steps.
        currentGenerator->PreviousEvent();
        if (EnterSubstep())
            FastForward();
    }
    else
    {
        for (BIEvent* last = LastAppliedEvent(); last && last->GetBrick(); last = LastAppliedEvent())
            events.Append(RefPointer<BIEvent>(currentGenerator->PreviousEvent()));
    }
    while (IsStepMarker(LastAppliedEvent()))
        currentGenerator->PreviousEvent();
    if (!LastAppliedEvent())
    {
        if (!LeaveSubstep(nullptr))
            return false;
        // LeaveSubstep has passed the substep's event in the outer list, so one step back puts the
        // cursor before it.
        currentGenerator->PreviousEvent();
        return true;
    }
    WriteCameraOfCurrentStep(camera);
    return !events.IsEmpty();
}

int BGAutomaticApplication::InsertJumper()
{
    currentGenerator->InsertEventAtCursor(Make<BIEventJumper>(2).Get());
    NotifyChanged(true);
    return 0;
}

bool BGAutomaticApplication::EnterSubstep()
{
    BIEvent* next = NextEvent();
    if (!next || (!SubstepOf(next) && !IsStepMarker(next)))
        return false;
    // One marker in front of the substep is passed. It stays passed even if no substep follows and
    // the call returns false.
    if (IsStepMarker(next))
    {
        currentGenerator->NextEvent();
        next = NextEvent();
    }
    // A single brick has no list of its own to enter.
    BIBrickSubstep* substep = SubstepOf(next);
    if (!substep || Expand(substep) < 0)
        return false;
    // Generating or replaying may leave the cursor elsewhere, and an entered list has to start at
    // its first event.
    return Rewind();
}

// Closes the innermost level and moves the outer cursor past what it built. Null means that
// nothing was closed, that the list was empty, or that the outer list did not continue with the
// brick built.
BIEvent* BGAutomaticApplication::LeaveSubstep(CameraOut camera)
{
    if (substepPath.GetSize() <= 1 || !substepPath.GetLast() || generators.GetSize() <= 1)
        return nullptr;
    // This reference keeps the generator alive: PopLevel drops the ones in the stack and in
    // currentGenerator, but the list is still read further down.
    RefPointer<BIGenerator> child = currentGenerator;
    int position = 0;
    child->RemoveUnknownEvent(position);
    EventList brickEvents;
    child->CollectBrickEvents(brickEvents);
    BIBrick* done = nullptr;
    // What was built is derived from the events, not from the substep entered, since the list may
    // have been changed while it was open. A single event names its brick directly; several are
    // matched by their primitives.
    if (brickEvents.GetSize() == 1)
    {
        done = brickEvents[0]->GetBrick();
    }
    else if (!brickEvents.IsEmpty())
    {
        BIBrick::PrimitiveSet primitives;
        BIEvent::ApplyToBricks(brickEvents, primitives);
        done = repository->FindSubstepContaining(primitives);
    }
    BIBrick* last = substepPath.GetLast();
    PopLevel();
    WriteCameraOfCurrentStep(camera);
    if (brickEvents.IsEmpty())
        return nullptr;
    BIBrick::BrickSet passing;
    passing.Insert(done);
    BIEvent* passed = currentGenerator->NextEventIfIn(passing);
    if (!passed)
    {
        BIBrick::BrickSet entered;
        entered.Insert(last);
        // The built brick is not next in the outer list, so the cursor is moved past the entered
        // substep instead, if that one is next.
        currentGenerator->NextEventIfIn(entered);
        return nullptr;
    }
    if (done && done->IsSubstep())
    {
        child->RemoveUnknownEvent(position);
        KeepEventsOf(static_cast<BIBrickSubstep*>(done), EventsOf(*child));
    }
    return passed;
}

bool BGAutomaticApplication::Rewind()
{
    return currentGenerator->Rewind();
}

bool BGAutomaticApplication::FastForward()
{
    return currentGenerator ? currentGenerator->ForwardToEnd() : false;
}

BIEvent* BGAutomaticApplication::MoveTo(int index, EventList& undone, EventList& applied)
{
    if (!currentGenerator)
        return nullptr;
    // The index is that of the event to be applied last, so a cursor of index + 1 is already right
    // and gives -1. From cursor 5 to index 2 the difference is -3 and two events are undone; from
    // cursor 2 to index 4 it is 2 and three are applied.
    const int difference = index - static_cast<int>(currentGenerator->GetCursor());
    if (difference != -1)
    {
        currentGenerator->ClearRejected();
        for (int i = difference; i < -1; ++i)
            undone.Append(RefPointer<BIEvent>(currentGenerator->PreviousEvent()));
        for (int i = 0; i <= difference; ++i)
            applied.Append(RefPointer<BIEvent>(currentGenerator->NextEvent()));
    }
    return LastAppliedEvent();
}

RefPointer<BIEvent> BGAutomaticApplication::TakeNextEvent(bool stepBack, bool markUsed)
{
    if (!currentGenerator)
        return nullptr;
    if (stepBack)
    {
        BIEvent* last = LastAppliedEvent();
        if (!last || last->GetKind() == BIEvent::UnknownKind || !PreviousPart(false, nullptr))
            return nullptr;
    }
    RefPointer<BIEvent> taken = currentGenerator->TakeNextEvent();
    if (!taken)
        return nullptr;
    int position = 0;
    // The old unknown marker goes before a new one is added, so repeated calls do not pile up
    // markers.
    currentGenerator->RemoveUnknownEvent(position);
    currentGenerator->AddUnknownEvent();
    if (markUsed && SubstepOf(taken.Get()))
        repository->MarkUsed(taken->GetBrick());
    return taken;
}

bool BGAutomaticApplication::TruncateEvents()
{
    currentGenerator->TruncateAfterCursor();
    return true;
}

bool BGAutomaticApplication::ToggleBrick(BIBrick* brick, BIGenerator::ActionList& changes)
{
    return currentGenerator->PlaceBrick(brick, changes);
}

bool BGAutomaticApplication::IsAtStart()
{
    // The level test comes first: inside an entered substep this is false even with the cursor at
    // the front of its list.
    return generators.GetSize() <= 1 && currentGenerator->IsAtStart();
}

bool BGAutomaticApplication::IsAtEnd()
{
    return !sceneMoved && generators.GetSize() < 2 && currentGenerator->IsAtEnd();
}

int BGAutomaticApplication::GetPosition()
{
    return currentGenerator ? static_cast<int>(currentGenerator->GetCursor()) : 0;
}

int BGAutomaticApplication::GetEventCount()
{
    return currentGenerator ? static_cast<int>(currentGenerator->GetCompleteEventCount()) : 0;
}

bool BGAutomaticApplication::HasEnteredSubassembly() const
{
    const u32 depth = generators.GetSize();
    // With two or more assemblies, reaching depth 2 does not count as entering. Marked at level 1,
    // depth 2 gives true for one assembly and false for three, while depth 3 gives true for both.
    return depth >= 2 && depth > markedGeneratorLevel && (depth != 2 || assemblyCount < 2);
}

bool BGAutomaticApplication::HasLeftSubassembly() const
{
    const u32 depth = generators.GetSize();
    // The counterpart: with several assemblies, returning to depth 1 does not count as leaving,
    // but returning from level 3 to depth 2 does.
    return depth < markedGeneratorLevel && (depth != 1 || assemblyCount < 2);
}

bool BGAutomaticApplication::IsCurrentList(const EventList& list) const
{
    if (!currentGenerator || currentGenerator->GetEventCount() != list.GetSize())
        return false;
    for (u32 i = 0; i < list.GetSize(); ++i)
    {
        // Compares the event objects, because the generator holds a copy of the mapped list. The
        // subtraction turns index i into a delta: with the cursor at 3, index 2 becomes 0, the
        // last applied event.
        if (currentGenerator->GetEvent(static_cast<int>(i + 1) - static_cast<int>(currentGenerator->GetCursor())) !=
            list[i].Get())
            return false;
    }
    return true;
}

// Counts the steps before a position in the current list, or all of them if no list reaches it.
// For marker, a, marker, S, marker, b, where S holds marker, x, marker, y, the result is 5: a, x,
// y, attaching S, and b.
u32 BGAutomaticApplication::CountSteps(const EventList& top, u32 position, bool& reached) const
{
    // An explicit stack of the lists being walked: a substep's list is counted where its
    // event stands, and a deep instruction must not exhaust the thread's stack.
    struct Walk
    {
        const EventList* list;
        u32 index = 0;
        s64 count = 0;
        bool primitiveSeen = false;
        bool afterMarker = false;
    };
    std::vector<Walk> walks{{&top}};
    std::vector<const EventList*> open{&top};
    s64 returned = 0;
    bool returning = false;
    for (;;)
    {
        if (returning)
        {
            walks.pop_back();
            open.pop_back();
            if (walks.empty())
                return static_cast<u32>(std::max<s64>(returned, 0));
            Walk& parent = walks.back();
            returning = reached;
            // Once the position is found, the outer counts are only added up; the events behind it
            // and the attaching step no longer count.
            if (reached)
            {
                returned += parent.count;
                continue;
            }
            // The extra 1 is the step that attaches the finished substep, counted only if this
            // list already had a primitive before it.
            parent.count += returned + (parent.primitiveSeen ? 1 : 0);
            ++parent.index;
            continue;
        }
        Walk& walk = walks.back();
        const EventList& list = *walk.list;
        if (walk.index >= list.GetSize())
        {
            // A cursor behind the last event equals the list size, which the test inside the list
            // cannot meet.
            if (position == list.GetSize() && IsCurrentList(list))
                reached = true;
            returned = walk.count;
            returning = true;
            continue;
        }
        const u32 i = walk.index;
        BIEvent* event = list[i].Get();
        if (i == position && IsCurrentList(list))
        {
            reached = true;
            returned = walk.count;
            returning = true;
            continue;
        }
        if (!walk.primitiveSeen && IsPrimitiveEvent(event))
        {
            ++walk.count;
            walk.primitiveSeen = true;
        }
        BIBrickSubstep* substep = SubstepOf(event);
        // The marker before a substep was counted as a new step, but the substep's own list counts
        // its first step itself, so that one is taken back.
        if (walk.afterMarker && substep)
            --walk.count;
        // A marker at index 0 is not counted, because the first primitive already counts the first
        // step.
        walk.afterMarker = i > 0 && IsStepMarker(event);
        if (walk.afterMarker)
            ++walk.count;
        auto nested = substep ? substepEvents.Find(substep) : substepEvents.end();
        const bool loops = nested != substepEvents.end() &&
                           std::find(open.begin(), open.end(), &nested->second) != open.end();
        if (nested != substepEvents.end() && !loops && walks.size() < kMaximumNesting)
        {
            open.push_back(&nested->second);
            // This may move the vector's contents and invalidate the walk reference, hence the
            // immediate continue. The index is advanced later, when the nested list returns.
            walks.push_back({&nested->second});
            continue;
        }
        ++walk.index;
    }
}

void BGAutomaticApplication::UpdateCurrentStepNumber()
{
    auto top = substepEvents.Find(nullptr);
    bool reached = false;
    currentStepNumber = top != substepEvents.end() ? CountSteps(top->second, static_cast<u32>(GetPosition()), reached)
                                                   : 0;
}

void BGAutomaticApplication::NotifyChanged(bool full)
{
    UpdateCurrentStepNumber();
    if (full)
    {
        auto top = substepEvents.Find(nullptr);
        bool reached = false;
        // The total does not depend on the cursor, so it is recounted only for a full change,
        // while the current number is updated each time.
        stepCount = top != substepEvents.end() ? CountSteps(top->second, kBeyondEveryList, reached) : 0;
    }
    // Without a collision scene the observers are not told, but the numbers above are already up
    // to date.
    if (!GetCollisionScene())
        return;
    Notify(&BGAutomaticApplicationObserver::OnStepsUpdated);
    const bool atBoundary = full || IsStepMarker(LastAppliedEvent()) || IsStepMarker(NextEvent());
    Notify(&BGAutomaticApplicationObserver::OnPositionChanged, atBoundary);
}

} // namespace VARO
