/*
 * Chooses which connection of a rigid element the hinge tools turn. Create ends the scene's active
 * manipulator, makes a new one active and selects the element's first connection if IsOffered
 * accepts it; otherwise Search looks for another one that passes the same test. End and Reset both
 * clear the selection and forget the element, but only End also calls LeaveActive.
 */
#include "Connectivity/RigidConnectionManipulator.h"

#include "Connectivity/PrimitiveConnection.h"
#include "Connectivity/PrimitiveRigidConnection.h"
#include "Connectivity/RigidConnection.h"
#include "Connectivity/RigidElement.h"
#include "PhysicsInterfaces/PhysicsConnection.h"

namespace VARO {

namespace {

// Field types from here up are never offered to the hinge tools.
constexpr u32 FirstHiddenFieldType = 999000;

} // namespace

bool RigidConnectionManipulator::HasManipulableField(const PrimitiveConnection* connection)
{
    for (const PrimitiveConnection::Connection& pair : connection->GetConnections())
    {
        // Pairs without a first field are passed over. Type 998999 still counts, 999000 does not.
        if (pair.fieldA && pair.fieldA->GetType() < FirstHiddenFieldType)
            return true;
    }
    return false;
}

bool RigidConnectionManipulator::IsOffered(RigidConnection* connection)
{
    // Without a physics joint there is nothing to turn.
    if (!connection || !connection->GetPhysicsConnection() ||
        connection->GetPhysicsType() == PhysicsConnectionType::Free)
        return false;
    for (PrimitiveRigidConnection* link : connection->GetPrimitiveRigidConnections())
    {
        for (PrimitiveConnection* primitive : link->GetPrimitiveConnections())
        {
            if (HasManipulableField(primitive))
                return true;
        }
    }
    return false;
}

RigidConnectionManipulator::RigidConnectionManipulator(Scene* owner, RigidElement* target,
                                                       RigidConnection* first)
    : ConnectionManipulator(owner), element(target), current(first)
{
}

RefPointer<RigidConnectionManipulator> RigidConnectionManipulator::Create(RigidElement* rigid)
{
    Scene* scene = rigid ? rigid->GetScene() : nullptr;
    if (!scene)
        return nullptr;
    // Comes before the check for connections, so asking for an element without any still ends the
    // manipulator that was active.
    scene->EndActiveManipulator();
    if (rigid->GetConnections().IsEmpty())
        return nullptr;
    // Held from the start: the refusing paths below simply let it go.
    RefPointer<RigidConnectionManipulator> manipulator(
        new RigidConnectionManipulator(scene, rigid, rigid->GetConnections().GetConnection(0)));
    manipulator->BecomeActive();
    if (IsOffered(manipulator->current))
    {
        manipulator->SetConnection(manipulator->current, rigid);
        return manipulator;
    }
    if (manipulator->Search(nullptr))
        return manipulator;
    // The refused manipulator has already become active, so it has to be ended before null goes
    // back to the caller.
    scene->EndActiveManipulator();
    return nullptr;
}

bool RigidConnectionManipulator::Search(bool* selectionChanged)
{
    // Kept for the comparison at the end, since the search clears and replaces the selection.
    RigidConnection* before = rigidConnection;
    const auto& map = element->GetConnections();
    // With a single connection there is no other to move to, so the selection stays as it is.
    if (map.GetSize() != 1 && !map.IsEmpty())
    {
        ClearSelection();
        TryConnectionsAfter(map, current, [this](RigidConnection* connection) {
            if (!IsOffered(connection))
                return false;
            SetConnection(connection, element);
            return true;
        });
    }
    if (selectionChanged)
        *selectionChanged = rigidConnection != before;
    return rigidConnection != nullptr;
}

void RigidConnectionManipulator::End()
{
    // A second End finds no element and an End after Reset finds no scene; both return here.
    if (!scene || !element)
        return;
    LeaveActive();
    ClearSelection();
    element = nullptr;
    current = nullptr;
}

void RigidConnectionManipulator::Reset()
{
    // The scene is let go first, so ClearSelection already runs without one.
    scene = nullptr;
    ClearSelection();
    element = nullptr;
    current = nullptr;
}

} // namespace VARO
