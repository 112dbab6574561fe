/*
 * Runs one scene load on a worker thread. StartLoad keeps the job's pointers, Run fills the scene
 * and the results, and OnThreadEnd lets go of the job again. During the load the scene calls back
 * into this object, which can turn down a created brick and answers each progress report with
 * whether to go on. The counts, maps and lazy load data stay after the thread ends, while the two
 * brick lists do not, so Run copies their sizes into the counts first.
 */
#include "ModelIO/ModelLoaderProgressBarThread.h"

#include "Base/Assertions.h"
#include "Base/Preferences.h"
#include "Base/SceneHeapScope.h"
#include "Base/TraceHook.h"
#include "Base/ValueText.h"
#include "Connectivity/Brick.h"
#include "Connectivity/BrickConnect.h"
#include "ModelIO/ModelLoadServices.h"
#include "ModelIO/SnapshotDumpWriter.h"
#include "Connectivity/Part.h"

namespace VARO {

namespace {

bool IsDeveloperMode()
{
    const RefPointer<Preferences> preferences = Preferences::Get();
    String text;
    // A missing preference store, an unset preference and text that does not convert to a bool all
    // count as off.
    if (!preferences || !preferences->GetPreference(String("DEVELOPERMODE"), text))
        return false;
    bool value = false;
    return FromString(value, text) && value;
}

} // namespace

ModelLoaderProgressBarThread::~ModelLoaderProgressBarThread()
{
    // Members go before the thread base: the thread must not be using them.
    WaitUntilFinished();
}

bool ModelLoaderProgressBarThread::StartLoad(Scene* target, StorageScene2* stored,
                                             ModelLoadServices* loadServices,
                                             BasicArray<RefPointer<Part>>* flexible)
{
    // Its results are read after the one run; a second start would overwrite the job a
    // running thread uses, or results already handed on.
    VARO_ASSERT(GetThreadId() == 0, "a load thread is started for a second load");
    // Checked before any member changes, so a refused call leaves the object as it was.
    if (!target || !stored)
        return false;
    InstallSnapshotDumpWriter();
    scene = target;
    storedTree = stored;
    services = loadServices;
    flexibleParts = flexible;
    // A scene without a creator leaves the database null, and the load is still started with it.
    BrickConnect* creator = scene->GetBrickConnect();
    brickDatabase = creator ? creator->GetBrickDatabase() : nullptr;
    physics = scene->GetPhysics();
    SetProgress(0);
    return Start(0);
}

void ModelLoaderProgressBarThread::OnThreadStart()
{
    if (physics)
        physics->OnStartup();
}

bool ModelLoaderProgressBarThread::Run()
{
    // Declared first so that it lasts through the whole run, including the clearing after an
    // abort.
    const SceneHeapScope sceneHeap;
    // Passing this object as the callback means OnBrickLoaded can append to missingBricks while
    // the call is running.
    const bool loaded = scene->LoadFromStorageScene(*storedTree, maps, unplaceableBricks, missingBricks,
                                                    brickDatabase, this, nullptr);
    if (loaded)
    {
        if (flexibleParts)
        {
            for (const RefPointer<Brick>& brick : scene->GetBricks())
            {
                for (const RefPointer<Part>& part : brick->GetParts())
                {
                    // A part with one element is skipped; one with two or more goes to the
                    // caller's list.
                    if (part->GetElements().GetSize() >= 2)
                        flexibleParts->Append(part);
                }
            }
        }
        // Only the first stored instruction is loaded, and only now, because it needs the maps
        // that the scene load filled.
        if (services && services->HasBuildingInstruction() && !storedTree->buildingInstructions.IsEmpty())
            services->LoadBuildingInstruction(storedTree->buildingInstructions[0], maps, scene);
        lazyLoadData.CollectDesignsAndMaterials(*scene);
    }
    // The whole struct is copied first, as it would otherwise overwrite the two counts set below.
    loadCounts = storedTree->loadCounts;
    loadCounts.unplaceableBricks = unplaceableBricks.GetSize();
    loadCounts.missingBricks = missingBricks.GetSize();
    if (IsDeveloperMode())
        TraceStatistics();
    // Tested apart from the load's result: an abort that arrives after the last brick still
    // empties the scene and the caller's list.
    if (IsAborted())
    {
        if (services && services->HasBuildingInstruction())
            services->ClearBuildingInstruction();
        scene->Clear();
        if (flexibleParts)
            flexibleParts->Clear();
        // The maps name bricks the clearing released.
        maps.Clear();
        return false;
    }
    return true;
}

void ModelLoaderProgressBarThread::TraceStatistics()
{
    Trace(String("------------------------Statistics for load of model------------------------"));
    for (const RefPointer<StorageScene2::Brick>& brick : unplaceableBricks)
    {
        String line("Cannot place brick: ");
        line.Append(brick->designID);
        Trace(line);
    }
    for (const RefPointer<StorageScene2::Brick>& brick : missingBricks)
    {
        String line("Cannot find brick: ");
        if (services)
            line += services->GetModelBrickDescription(brickDatabase, *brick);
        else
            line.Append(brick->designID);
        Trace(line);
    }
    Trace(String("----------------------------------------------------------------------------"));
}

bool ModelLoaderProgressBarThread::OnBrickCreated(const StorageScene2::Brick* stored, Brick* created)
{
    return OnBrickLoaded(*stored, *created);
}

bool ModelLoaderProgressBarThread::OnBrickLoaded(const StorageScene2::Brick& stored, Brick& created)
{
    // Without the application's palette every brick the database makes is kept.
    if (!services || services->AssignPaletteBrick(stored, created, brickDatabase))
        return true;
    // The list holds pointers to non-const bricks, hence the cast.
    missingBricks.Append(RefPointer<StorageScene2::Brick>(const_cast<StorageScene2::Brick*>(&stored)));
    return false;
}

bool ModelLoaderProgressBarThread::OnProgress(u32 percent)
{
    SetProgress(percent);
    // An abort request reaches the running load through this return value.
    return !IsAborted();
}

void ModelLoaderProgressBarThread::OnThreadEnd()
{
    // The physics object is told before its pointer is dropped, on the same object that
    // OnThreadStart used.
    if (physics)
        physics->OnShutdown();
    scene = nullptr;
    storedTree = nullptr;
    services = nullptr;
    flexibleParts = nullptr;
    brickDatabase = nullptr;
    physics = nullptr;
    unplaceableBricks.Clear();
    missingBricks.Clear();
}

} // namespace VARO
