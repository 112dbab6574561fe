/*
 * Holds a physics scene's elements, connection helpers and snapshots, and delays rebuilding until
 * the outermost bracket closes. User updates and internal changes share updateDepth; when it falls
 * to zero, Flush builds the dirty elements, then the pending connections, and reports both lists
 * to the solver. Removals inside a bulk bracket are only noted in sets, and DropBulkRemoved later
 * takes them out of the lists together. At most one solver is active: SetActiveSolver starts it,
 * RunSolver steps it and FinishActiveSolver ends it, with its callback told along the way.
 */
#include "PhysicsInterfaces/BaseBrickPhysicsScene.h"

#include "Base/Assertions.h"
#include "Base/RefPointer.h"
#include "PhysicsInterfaces/BaseBrickPhysicsAnimatingSolver.h"
#include "PhysicsInterfaces/BaseBrickPhysicsConnectionHelper.h"
#include "PhysicsInterfaces/BaseBrickPhysicsRigidElement.h"
#include "PhysicsInterfaces/BaseBrickPhysicsSnapshot.h"
#include "PhysicsInterfaces/PhysicsProgressCallback.h"

namespace VARO {

namespace {

// Solvers count through their Object part; these name it, since their interface parts
// answer AddRef and Release as well.
void RetainSolver(BaseBrickPhysicsSimulationSolver* solver)
{
    static_cast<Object*>(solver)->AddRef();
}

void ReleaseSolver(BaseBrickPhysicsSimulationSolver* solver)
{
    static_cast<Object*>(solver)->Release();
}

// Keeps the entries not in dropped, in their order.
template <typename T>
void DropListed(BasicArray<T*>& list, const std::unordered_set<const T*>& dropped)
{
    // The set makes this one pass over the list however many entries leave, where a separate
    // Remove for each would search the list again every time. Entries are compared by address only
    // and not dereferenced, so their objects may already be gone.
    if (dropped.empty() || list.IsEmpty())
        return;
    u32 kept = 0;
    for (u32 i = 0; i < list.GetSize(); ++i)
    {
        if (dropped.count(list[i]) == 0)
            list[kept++] = list[i];
    }
    list.Resize(kept);
}

} // namespace

BaseBrickPhysicsScene::BaseBrickPhysicsScene(BaseBrickPhysics* creator) : physics(creator) {}

BaseBrickPhysicsScene::~BaseBrickPhysicsScene()
{
    // The member is cleared before the reference is dropped, so code run by the solver's
    // destruction finds no active solver.
    if (activeSolver)
        ReleaseSolver(std::exchange(activeSolver, nullptr));
    // Snapshots can outlive the scene, so they are told to let go of it.
    for (BaseBrickPhysicsSnapshot* snapshot : snapshots)
        snapshot->ForgetScene();
}

u32 BaseBrickPhysicsScene::QueryInterface(const InterfaceId& id, void** out)
{
    if (AnswerInterface<PhysicsScene>(id, this, out))
        return InterfaceResult::Ok;
    return RefuseInterface(out);
}

u32 BaseBrickPhysicsScene::AddRef()
{
    return references.Increment();
}

u32 BaseBrickPhysicsScene::Release()
{
    const u32 remaining = references.Decrement();
    if (remaining == 0)
        delete this;
    return remaining;
}

bool BaseBrickPhysicsScene::BeginUpdate()
{
    // Only the outermost user update pauses the solver; nested ones find the depth above zero.
    // BeginChange does not pause it at all.
    if (userUpdateDepth == 0 && activeSolver)
        activeSolver->Pause();
    for (BaseBrickPhysicsSnapshot* snapshot : snapshots)
        snapshot->Clear();
    ++userUpdateDepth;
    ++updateDepth;
    return true;
}

bool BaseBrickPhysicsScene::EndUpdate()
{
    VARO_ASSERT(userUpdateDepth > 0 && updateDepth > 0, "EndUpdate without BeginUpdate");
    --userUpdateDepth;
    --updateDepth;
    // The shared depth decides, not the user depth: an EndUpdate inside an open BeginChange leaves
    // the flush to the matching EndChange.
    if (updateDepth == 0)
        Flush(true);
    return true;
}

bool BaseBrickPhysicsScene::EndUpdate(PhysicsProgressCallback* progress)
{
    // The depth is still 1 here if this call closes the outermost bracket. When progress asks to
    // stop, neither depth has been lowered and no flush has run, so the bracket is still open and
    // the caller has to end it again.
    if (progress && updateDepth == 1 && !BuildDirtyElements(*progress))
        return false;
    return EndUpdate();
}

bool BaseBrickPhysicsScene::BuildDirtyElements(PhysicsProgressCallback& progress)
{
    // Fixed at the start so that the reported total does not move. Elements marked during these
    // builds are appended behind it and left to Flush. With three elements, a stop after the
    // second reports 2 of 3, erases two entries and leaves one.
    const u32 count = dirtyElements.GetSize();
    for (u32 i = 0; i < count; ++i)
    {
        dirtyElements[i]->Build();
        if (!progress.Progress(i + 1, count))
        {
            // Listed once more should they be marked again.
            dirtyElements.Erase(0, i + 1);
            return false;
        }
    }
    return true;
}

bool BaseBrickPhysicsScene::BeginChange()
{
    ++updateDepth;
    return true;
}

bool BaseBrickPhysicsScene::EndChange(bool notifySolver)
{
    VARO_ASSERT(updateDepth > 0, "EndChange without BeginChange");
    --updateDepth;
    // The caller's notifySolver counts only if this call closes the outermost bracket. Inside a
    // user update it has no effect, and the closing EndUpdate flushes with true.
    if (updateDepth == 0)
        Flush(notifySolver);
    return true;
}

void BaseBrickPhysicsScene::Flush(bool notifySolver)
{
    // Elements and helpers removed in bulk may still be listed, and must not be built.
    DropBulkRemoved();
    // Building may mark further elements; index so that they are built too. Elements built
    // ahead by a build that asked for progress stay listed for the solver but are not dirty.
    for (u32 i = 0; i < dirtyElements.GetSize(); ++i)
    {
        if (dirtyElements[i]->IsDirty())
            dirtyElements[i]->Build();
    }
    // Connections come after all elements, so that a constraint is built against bodies that are
    // already up to date.
    for (u32 i = 0; i < dirtyHelpers.GetSize(); ++i)
    {
        dirtyHelpers[i]->SetPending(false);
        dirtyHelpers[i]->BuildConstraint();
    }
    // The solver is told before the lists are cleared, since they are what it is handed.
    if (activeSolver && notifySolver)
        activeSolver->OnStructureChanged(dirtyElements, dirtyHelpers);
    dirtyElements.Clear();
    dirtyHelpers.Clear();
}

void BaseBrickPhysicsScene::AddRigidElement(BaseBrickPhysicsRigidElement* element,
                                            const Matrix3D& transformation)
{
    // A new element may have the address of one removed in bulk.
    DropBulkRemoved();
    elements.Append(element);
    // Attaching marks the element dirty in this scene, but its body is not built until a flush.
    // The solver is told afterwards, when the element already has its scene and pose.
    element->Attach(this, transformation);
    if (activeSolver)
        activeSolver->OnElementAdded(element, transformation);
}

void BaseBrickPhysicsScene::RemoveRigidElement(BaseBrickPhysicsRigidElement* element)
{
    // Told first, while the element still has its body and its scene.
    if (activeSolver)
        activeSolver->OnElementRemoved(element);
    element->Detach();
    if (bulkRemovalDepth > 0)
    {
        // The element stays in the lists for now; its dirty flag is already cleared by Detach, so
        // Flush would not take it for one to build.
        bulkRemovedElements.insert(element);
        return;
    }
    dirtyElements.Remove(element);
    elements.Remove(element);
}

void BaseBrickPhysicsScene::ApplySnapshot(PhysicsSnapshot* snapshot)
{
    DropBulkRemoved();
    RestoreSnapshot(snapshot);
}

AnimatePhysicsSolver*
BaseBrickPhysicsScene::CreateAnimatingSolver(BaseBrickPhysicsRigidElement* const* fallingElements,
                                             u32 elementCount, const Vector3* gravity)
{
    // A running solver is ended as not accepted, with its callback told, before the new one is
    // created.
    StopSolver(false);
    BasicArray<BaseBrickPhysicsRigidElement*> falling;
    falling.Insert(0, fallingElements, fallingElements + elementCount);
    auto* solver = new BaseBrickPhysicsAnimatingSolver(this, std::move(falling));
    solver->SetGravity(gravity);
    SetActiveSolver(solver);
    AnimatePhysicsSolver* part = solver->GetAnimatePart();
    // This reference belongs to the caller, who must release it; the scene holds its own through
    // SetActiveSolver.
    part->AddRef();
    return part;
}

void BaseBrickPhysicsScene::SetActiveSolver(BaseBrickPhysicsSimulationSolver* solver)
{
    if (solver != activeSolver)
    {
        // The new solver is retained before the old one is released. Setting the solver that is
        // already active skips the exchange and leaves its count alone, but still starts it again.
        RetainSolver(solver);
        BaseBrickPhysicsSimulationSolver* old = std::exchange(activeSolver, solver);
        if (old)
            ReleaseSolver(old);
    }
    stepCount = 0;
    solver->Start();
    if (PhysicsSolverCallback* callback = solver->GetSolverCallbackInterface())
        callback->OnStart(solver->GetPhysicsSolverPart());
}

u32 BaseBrickPhysicsScene::RunSolver(float timeStep)
{
    if (!activeSolver)
        return SolverStatus::NoSolver;
    const u32 result = activeSolver->StepSimulation(timeStep);
    // The solver's acceptance is not final: FinishActiveSolver returns what the callback and Stop
    // made of it, so an accepted step can still come back as Rejected.
    if (result == SolverStatus::Accepted)
        return FinishActiveSolver(true) ? SolverStatus::Accepted : SolverStatus::Rejected;
    if (result == SolverStatus::Rejected)
    {
        FinishActiveSolver(false);
        return SolverStatus::Rejected;
    }
    if (PhysicsSolverCallback* callback = activeSolver->GetSolverCallbackInterface())
        callback->OnStep(timeStep);
    return SolverStatus::Running;
}

bool BaseBrickPhysicsScene::StopSolver(bool accept)
{
    if (!activeSolver)
        return true;
    // The solver and its callback may look at the lists.
    DropBulkRemoved();
    return FinishActiveSolver(accept);
}

bool BaseBrickPhysicsScene::FinishActiveSolver(bool accept)
{
    BaseBrickPhysicsSimulationSolver* solver = activeSolver;
    PhysicsSolverCallback* callback = solver->GetSolverCallbackInterface();
    // The flag goes by address to the callback first and then to the solver, so either may change
    // it; the value returned is the one left at the end.
    if (callback)
        callback->OnStopping(&accept);
    solver->Stop(&accept);
    // Our reference goes now, the extra one after the callback heard the end.
    RetainSolver(solver);
    // Cleared before OnStopped, so a callback that asks for the active solver there gets null. The
    // extra reference keeps the solver, from which the callback was obtained, alive until that
    // call is over.
    activeSolver = nullptr;
    ReleaseSolver(solver);
    stepCount = 0;
    if (callback)
        callback->OnStopped(&accept);
    ReleaseSolver(solver);
    return accept;
}

PhysicsSolver* BaseBrickPhysicsScene::GetActiveSolver()
{
    return activeSolver ? activeSolver->GetPhysicsSolverPart() : nullptr;
}

void BaseBrickPhysicsScene::StepPhysics(float /*timeStep*/)
{
    ++stepCount;
}

void BaseBrickPhysicsScene::MarkElementDirty(BaseBrickPhysicsRigidElement* element)
{
    dirtyElements.Append(element);
}

void BaseBrickPhysicsScene::MarkHelperDirty(BaseBrickPhysicsConnectionHelper* helper)
{
    dirtyHelpers.Append(helper);
}

void BaseBrickPhysicsScene::RegisterHelper(BaseBrickPhysicsConnectionHelper* helper)
{
    // A helper that was detached and connected again within one bulk bracket is still in the
    // removal set. Without this step its new entry would be dropped along with the old one.
    DropBulkRemoved();
    helpers.Append(helper);
    // A pending helper is already in the dirty list, and a second entry would build its constraint
    // twice.
    if (helper->IsPending())
        return;
    MarkHelperDirty(helper);
    helper->SetPending(true);
}

void BaseBrickPhysicsScene::UnregisterHelper(BaseBrickPhysicsConnectionHelper* helper)
{
    // The solver hears of it while the helper still has both elements, because Detach clears them
    // only after this call.
    if (activeSolver)
        activeSolver->OnConnectionRemoved(helper);
    if (bulkRemovalDepth > 0)
    {
        bulkRemovedHelpers.insert(helper);
        return;
    }
    if (helper->IsPending())
        dirtyHelpers.Remove(helper);
    helpers.Remove(helper);
}

void BaseBrickPhysicsScene::BeginBulkRemoval()
{
    ++bulkRemovalDepth;
}

void BaseBrickPhysicsScene::EndBulkRemoval()
{
    VARO_ASSERT(bulkRemovalDepth > 0, "EndBulkRemoval without BeginBulkRemoval");
    // Bulk brackets nest: after two begins the first end lowers the depth to 1 and drops nothing,
    // the second reaches 0 and cleans the lists.
    if (--bulkRemovalDepth == 0)
        DropBulkRemoved();
}

void BaseBrickPhysicsScene::DropBulkRemoved()
{
    DropListed(elements, bulkRemovedElements);
    DropListed(dirtyElements, bulkRemovedElements);
    DropListed(helpers, bulkRemovedHelpers);
    DropListed(dirtyHelpers, bulkRemovedHelpers);
    // Emptied at once, because an address left here could later belong to a new object, which the
    // next pass would then drop.
    bulkRemovedElements.clear();
    bulkRemovedHelpers.clear();
}

void BaseBrickPhysicsScene::AddSnapshot(BaseBrickPhysicsSnapshot* snapshot)
{
    snapshots.Append(snapshot);
}

void BaseBrickPhysicsScene::RemoveSnapshot(BaseBrickPhysicsSnapshot* snapshot)
{
    snapshots.Remove(snapshot);
}

} // namespace VARO
