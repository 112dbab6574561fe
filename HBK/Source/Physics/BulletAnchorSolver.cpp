/*
 * Runs a drag over the elements that anchors bring in: each run steps the kit, checks the
 * connections of those elements and either keeps the new state or goes back to the snapshot. The
 * active elements, their connections and the snapshot are shared by the anchors and must change
 * together, so adding or releasing an element refreshes the other two. An element used by several
 * anchors is counted and let go with its last use. Stop judges and restores the state before it
 * removes the anchors, because removal discards the connections and the snapshot that this needs.
 */
#include "Physics/BulletAnchorSolver.h"

#include "Physics/BulletPhysicsRigidElement.h"
#include "Physics/BulletPhysicsScene.h"
#include "Physics/Kit/KitPart.h"
#include "PhysicsInterfaces/AnchorPhysicsSolverCallback.h"
#include "PhysicsInterfaces/BaseBrickPhysicsConnectionHelper.h"

namespace VARO {

namespace {

// The kit's mass of a body that the simulation moves; none for one it does not.
double DynamicMass(const KitPart& part)
{
    return part.GetControl() == KitControl::Dynamic ? part.GetMass() : 0.0;
}

} // namespace

BulletAnchorSolver::ActiveElement::ActiveElement(BulletAnchorSolver* solver, BulletPhysicsRigidElement* moved)
    : element(moved)
{
    KitPart* part = element->GetPart();
    // An element without a body keeps the zero defaults, and there is no damping to replace.
    if (!part)
        return;
    savedLinearDamping = part->GetLinearDamping();
    savedAngularDamping = part->GetAngularDamping();
    const double mass = DynamicMass(*part);
    // The factor is scaled by mass, so a body of mass 2 gets 20 and one of mass 4 gets 40. A body
    // the simulation does not move gets 0.
    part->SetViscousDamping(solver->linearDampingFactor * mass, solver->angularDampingFactor * mass);
}

BulletAnchorSolver::ActiveElement::~ActiveElement()
{
    if (KitPart* part = element->GetPart())
        part->SetDamping(savedLinearDamping, savedAngularDamping);
}

BulletAnchorSolver::BulletAnchorSolver(BulletPhysicsScene* scene, AnchorPhysicsSolverCallback* callback)
    : BaseBrickPhysicsSimulationSolver(scene, callback), kitScene(scene), anchorCallback(callback),
      worldPart(std::make_unique<KitPart>())
{
    // Holds pass world coordinates as this part's own frame, so it must stay where it was made.
    worldPart->SetControl(KitControl::Static);
}

// Every attached anchor holds the solver, so none is left when it goes.
BulletAnchorSolver::~BulletAnchorSolver() = default;

u32 BulletAnchorSolver::AnswerSolverInterface(const InterfaceId& id, void** out)
{
    if (AnswerInterface<AnchorPhysicsSolver>(id, GetAnchorPart(), out))
        return InterfaceResult::Ok;
    return BaseBrickPhysicsSimulationSolver::AnswerSolverInterface(id, out);
}

AnchorPhysicsSolverAnchor* BulletAnchorSolver::AddAnchor(BaseBrickPhysicsRigidElement* held,
                                                         const Matrix3D& anchorTransformation,
                                                         const Matrix3D& targetTransformation, u32 count,
                                                         BaseBrickPhysicsRigidElement* const* moved)
{
    auto* kitHeld = dynamic_cast<BulletPhysicsRigidElement*>(held);
    // Elements of another scene are refused, since this solver steps and restores only its own.
    // The caller gets null and no anchor is listed.
    if (!kitHeld || kitHeld->GetScene() != kitScene)
        return nullptr;
    RefPointer<Anchor> anchor = Make<Anchor>(this, kitHeld, anchorTransformation, targetTransformation, count, moved);
    anchors.Append(anchor);
    bool added = false;
    for (BaseBrickPhysicsRigidElement* element : anchor->GetElementList())
        if (auto* kitElement = dynamic_cast<BulletPhysicsRigidElement*>(element))
            ActivateElement(kitElement, added);
    // A snapshot covers a fixed set of elements, so it is taken again only when this anchor
    // brought in a new one.
    if (added)
        TakeSnapshot();
    if (anchorCallback)
        anchorCallback->OnAnchorAdded(anchor->GetInterface());
    AnchorPhysicsSolverAnchor* result = anchor->GetInterface();
    // The caller receives a reference of its own, besides the one in the anchor list.
    result->AddRef();
    return result;
}

void BulletAnchorSolver::ActivateElement(BulletPhysicsRigidElement* element, bool& added)
{
    for (const RefPointer<ActiveElement>& active : activeElements)
        if (active->element == element)
        {
            // An element named by a second anchor, or twice by one anchor, is only counted. Its
            // saved damping must not be read again, because the body already carries the drag's
            // damping.
            ++active->useCount;
            return;
        }
    activeElements.Append(Make<ActiveElement>(this, element));
    kitScene->PrepareElementMove(element);
    for (BaseBrickPhysicsConnectionHelper* connection : element->GetConnections())
        if (!connections.Contains(connection))
            connections.Append(connection);
    added = true;
}

void BulletAnchorSolver::ReleaseElement(BulletPhysicsRigidElement* element, bool& erased)
{
    for (u32 i = 0; i < activeElements.GetSize(); ++i)
    {
        ActiveElement& active = *activeElements[i];
        if (active.element != element)
            continue;
        if (KitPart* part = element->GetPart())
            part->Freeze(false);
        if (--active.useCount == 0)
        {
            kitScene->FreezeElement(element);
            // This drops the list's reference to the entry, whose destructor puts the saved
            // damping back. The entry must not be used after it.
            activeElements.Erase(i);
            erased = true;
        }
        return;
    }
}

void BulletAnchorSolver::RebuildConnections()
{
    // The list is built anew because a connection of the released element may also belong to one
    // that is still active. Each connection is listed once.
    connections.Clear();
    for (const RefPointer<ActiveElement>& active : activeElements)
        for (BaseBrickPhysicsConnectionHelper* connection : active->element->GetConnections())
            if (!connections.Contains(connection))
                connections.Append(connection);
}

void BulletAnchorSolver::TakeSnapshot()
{
    // With no active element the snapshot stays null, which StepSimulation takes as nothing to do.
    snapshot.Reset();
    BasicArray<BaseBrickPhysicsRigidElement*> moved;
    for (const RefPointer<ActiveElement>& active : activeElements)
        moved.Append(active->element);
    if (!moved.IsEmpty())
        snapshot = InterfacePointer<PhysicsSnapshot>::Adopt(
            kitScene->CreateSnapshot(moved.GetData(), moved.GetSize()));
}

u32 BulletAnchorSolver::FindAnchor(const Anchor* anchor) const
{
    for (u32 i = 0; i < anchors.GetSize(); ++i)
        if (anchors[i].Get() == anchor)
            return i;
    return BasicArray<RefPointer<Anchor>>::npos;
}

void BulletAnchorSolver::RemoveAnchor(Anchor* anchor)
{
    if (FindAnchor(anchor) == BasicArray<RefPointer<Anchor>>::npos)
        return;
    // Both may lose their last reference on the way.
    const RefPointer<Anchor> keepAnchor(anchor);
    const RefPointer<BulletAnchorSolver> keepSolver(this);
    bool erased = false;
    for (BaseBrickPhysicsRigidElement* element : anchor->GetElementList())
        if (auto* kitElement = dynamic_cast<BulletPhysicsRigidElement*>(element))
            ReleaseElement(kitElement, erased);
    if (erased)
    {
        // This must follow the releases, as both calls read the elements that are still active.
        RebuildConnections();
        TakeSnapshot();
    }
    // The holds go while the anchor still knows its solver, because the pull needs it to
    // unsubscribe.
    anchor->RemoveAllHolds();
    if (anchorCallback)
        anchorCallback->OnAnchorRemoved(anchor->GetInterface());
    // The index is looked up again, since the callback may have changed the list.
    anchors.Erase(FindAnchor(anchor));
    anchor->Detach();
}

u32 BulletAnchorSolver::CheckConnections(const Tolerances& tolerances)
{
    // The first nonzero result ends the search and is returned; later connections are not asked.
    for (BaseBrickPhysicsConnectionHelper* connection : connections)
        if (const u32 result = connection->Check(tolerances))
            return result;
    return JointCheck::Fulfilled;
}

bool BulletAnchorSolver::ConnectionsHold(const Tolerances& tolerances)
{
    return CheckConnections(tolerances) == JointCheck::Fulfilled;
}

u32 BulletAnchorSolver::StepSimulation(float /*timeStep*/)
{
    lastStepCount = 0;
    if (!snapshot)
        return SolverStatus::Running;
    // Tears are counted over the whole run, not for each step. A good step, a tear and two good
    // steps make four kit steps, which is also the most a run can take.
    u32 retries = 0;
    for (u32 step = 0; step < stepsPerRun;)
    {
        kitScene->StepPhysics(stepTime);
        ++lastStepCount;
        const u32 result = CheckConnections(stepTolerances);
        // Only a state with every connection in place and shallow contacts becomes the one to
        // return to. A result between Fulfilled and Failed is not captured, yet it counts as a
        // step.
        if (result == JointCheck::Fulfilled && kitScene->AreContactsShallow())
            snapshot->Capture();
        if (result == JointCheck::Failed)
        {
            // The restore comes before the anchors are updated, so they measure the state that was
            // kept and not the torn one.
            kitScene->RestoreSnapshot(snapshot.Get());
            // The second tear ends the run before the anchors hear of it, so their holds are
            // weakened once at most in a run.
            if (++retries == 2)
                break;
        }
        // An anchor may remove itself from here.
        const BasicArray<RefPointer<Anchor>> updated = anchors;
        for (const RefPointer<Anchor>& anchor : updated)
            anchor->Update(result);
        if (result != JointCheck::Failed)
            ++step;
    }
    for (const RefPointer<ActiveElement>& active : activeElements)
        active->element->TakeBodyPose();
    return SolverStatus::Running;
}

void BulletAnchorSolver::Stop(bool* /*accept*/)
{
    // This has to come first: once the anchors are gone the connection list is empty and any state
    // would pass.
    if (snapshot && !ConnectionsHold(stateTolerances))
        kitScene->RestoreSnapshot(snapshot.Get());
    // Each removal erases its own entry, so the first one is taken until none is left; an index
    // would go stale.
    while (!anchors.IsEmpty())
        anchors[0]->Remove();
    snapshot.Reset();
}

void BulletAnchorSolver::OnElementRemoved(BaseBrickPhysicsRigidElement* element)
{
    // The answer is collected before stopping, because stopping empties the lists that these loops
    // walk.
    bool involved = false;
    for (const RefPointer<ActiveElement>& active : activeElements)
        involved |= active->element == element;
    // The held element need not be among the elements moved with it, so the anchors are asked as
    // well.
    for (const RefPointer<Anchor>& anchor : anchors)
        involved |= anchor->GetElement() == element;
    if (involved)
        kitScene->StopSolver(false);
}

void BulletAnchorSolver::OnConnectionRemoved(BaseBrickPhysicsConnectionHelper* connection)
{
    if (connections.Contains(connection))
        kitScene->StopSolver(false);
}

void BulletAnchorSolver::Pause()
{
    kitScene->StopSolver(false);
}

} // namespace VARO
