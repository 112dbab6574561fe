/*
 * Selects one connection of a primitive element at a time as a turnable joint, unlocking a
 * connection in lock state 2 while it is selected. Create tries the first connection through
 * Refresh and falls back on Search, which walks on to the next one that can be turned. Refresh
 * either takes the rigid connection that already exists or lifts the lock and splits the structure
 * to get one; Restore undoes that split. The flag unlocked says whether there is a weld to put
 * back, and changed collects structure edits until they are announced.
 */
#include "Connectivity/PrimitiveConnectionManipulator.h"

#include "Connectivity/PrimitiveConnection.h"
#include "Connectivity/PrimitiveElement.h"
#include "Connectivity/PrimitiveRigidConnection.h"
#include "Connectivity/PrimitiveRigidElement.h"
#include "Connectivity/RigidConnection.h"
#include "Connectivity/RigidConnectionManipulator.h"
#include "Connectivity/RigidElement.h"
#include "PhysicsInterfaces/PhysicsConnection.h"

namespace VARO {

namespace {

// The marker of a connection the scene holds rigid because of its design.
constexpr u32 ForcedRigid = 2;

} // namespace

PrimitiveConnectionManipulator::PrimitiveConnectionManipulator(Scene* owner, PrimitiveElement* target,
                                                               PrimitiveConnection* first)
    : ConnectionManipulator(owner), element(target), current(first)
{
}

RefPointer<PrimitiveConnectionManipulator> PrimitiveConnectionManipulator::Create(PrimitiveElement* element)
{
    Scene* scene = element ? element->GetScene() : nullptr;
    if (!scene)
        return nullptr;
    // The previous manipulator ends even if this element then proves to have no connection to
    // turn.
    scene->EndActiveManipulator();
    if (element->GetConnections().IsEmpty())
        return nullptr;
    // Held from the start: the refusing paths below simply let it go.
    RefPointer<PrimitiveConnectionManipulator> manipulator(
        new PrimitiveConnectionManipulator(scene, element, element->GetConnections().GetConnection(0)));
    manipulator->BecomeActive();
    if (manipulator->Refresh())
    {
        manipulator->AnnounceChanges();
        return manipulator;
    }
    if (manipulator->Search(nullptr))
        return manipulator;
    scene->EndActiveManipulator();
    return nullptr;
}

bool PrimitiveConnectionManipulator::Search(bool* selectionChanged)
{
    // Taken before Restore, which drops the selection, so that the comparison below still knows
    // the old joint.
    RigidConnection* before = rigidConnection;
    const auto& map = element->GetConnections();
    if (map.GetSize() != 1 && !map.IsEmpty())
    {
        // Has to come before the walk: Restore locks and welds whatever current points to, and the
        // walk moves current on.
        Restore();
        // Refresh reads current, which the walk has just set.
        TryConnectionsAfter(map, current, [this](PrimitiveConnection*) { return Refresh(); });
    }
    AnnounceChanges();
    if (selectionChanged)
        *selectionChanged = rigidConnection != before;
    return rigidConnection != nullptr;
}

bool PrimitiveConnectionManipulator::Refresh()
{
    if (!current || !RigidConnectionManipulator::HasManipulableField(current))
        return false;
    RigidElement* side = element->GetPrimitiveRigidElement()->GetRigidElement();
    if (PrimitiveRigidConnection* link = current->GetPrimitiveRigidConnection())
    {
        RigidConnection* joint = link->GetRigidConnection();
        // A free joint has nothing to turn about, so it is refused like a missing one.
        if (!joint || joint->GetPhysicsType() == PhysicsConnectionType::Free)
            return false;
        SetConnection(joint, side);
        return true;
    }
    if (current->GetLockState() != ForcedRigid)
        return false;

    savedLockState = ForcedRigid;
    // The lock goes first, since a joint is held as it stands while its lock state is non-zero;
    // only then can ComputeJointAxes bring back the type the pairs allow.
    current->SetLockState(0);
    current->ComputeJointAxes();
    changed = true;
    BaseBrickPhysicsScene* physics = scene->GetPhysicsScene();
    {
        PhysicsScene::UpdateScope physicsUpdate(*physics);
        BasicArray<PrimitiveRigidElement*> primitiveRigids;
        primitiveRigids.AppendUnique(current->GetElementA()->GetPrimitiveRigidElement());
        primitiveRigids.AppendUnique(current->GetElementB()->GetPrimitiveRigidElement());
        BasicArray<RigidElement*> rigids;
        BasicArray<HingedElement*> hingeds;
        scene->SplitStructure(primitiveRigids, rigids, hingeds);
    }
    scene->MarkElementsChanged();

    // Read again because the link was null on the way here; only the split can have supplied one.
    PrimitiveRigidConnection* link = current->GetPrimitiveRigidConnection();
    if (link && link->GetRigidConnection())
    {
        SetConnection(link->GetRigidConnection(), element->GetPrimitiveRigidElement()->GetRigidElement());
        unlocked = true;
        return true;
    }
    // The split gave no joint to turn, so lock and weld return at once. The flag unlocked is still
    // false, which keeps Restore from welding a second time.
    PutLockBack();
    PhysicsScene::UpdateScope physicsUpdate(*physics);
    Reweld();
    return false;
}

void PrimitiveConnectionManipulator::PutLockBack()
{
    if (current->GetLockState() == savedLockState)
        return;
    current->SetLockState(savedLockState);
    if (savedLockState != 0)
        current->ForceRigid();
    else
        current->ComputeJointAxes();
}

void PrimitiveConnectionManipulator::Reweld()
{
    scene->WeldPrimitiveConnection(current);
    scene->MarkElementsChanged();
}

void PrimitiveConnectionManipulator::Restore()
{
    if (rigidConnection)
        ClearSelection();
    // A connection that was a joint already only loses its selection; its structure was never
    // altered.
    if (!unlocked)
        return;
    {
        PhysicsScene::UpdateScope physicsUpdate(*scene->GetPhysicsScene());
        // The connection leaves its joint before it is locked and welded, so that it is not held
        // as a hinge and as part of a rigid group together.
        if (PrimitiveRigidConnection* link = current->GetPrimitiveRigidConnection())
            link->RemovePrimitiveConnection(current);
        unlocked = false;
        PutLockBack();
        Reweld();
    }
    changed = true;
}

void PrimitiveConnectionManipulator::AnnounceChanges()
{
    if (!changed)
        return;
    changed = false;
    scene->NotifyRigidElementChanges();
}

void PrimitiveConnectionManipulator::End()
{
    if (!scene || !element)
        return;
    Restore();
    LeaveActive();
    // Announced here, and still marked pending for whoever asks.
    if (changed)
        scene->NotifyRigidElementChanges();
    element = nullptr;
    current = nullptr;
}

void PrimitiveConnectionManipulator::Reset()
{
    scene = nullptr;
    ClearSelection();
    element = nullptr;
    current = nullptr;
}

} // namespace VARO
