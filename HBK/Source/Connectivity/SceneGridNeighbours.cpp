/*
 * Finds which rigid elements need marking when points on a planar field are covered or uncovered.
 * MarkGridNeighboursOfChanged walks an element's connections, keeps those with a planar first
 * field and passes both ends to MarkGridNeighboursChanged, which marks their rigid elements in the
 * scene.
 */
#include "Connectivity/SceneGridNeighbours.h"

#include "ConnectionFields/ConnectionFieldKind.h"
#include "Connectivity/PrimitiveConnection.h"
#include "Connectivity/PrimitiveElement.h"
#include "Connectivity/PrimitiveRigidElement.h"
#include "Connectivity/RigidElement.h"
#include "Connectivity/Scene.h"

namespace VARO {

namespace {

// Null when the element is null or has no group yet, so callers need a single check.
RigidElement* RigidOf(PrimitiveElement* element)
{
    PrimitiveRigidElement* group = element ? element->GetPrimitiveRigidElement() : nullptr;
    return group ? group->GetRigidElement() : nullptr;
}

} // namespace

bool HasPlanarFirstField(const PrimitiveConnection* connection)
{
    for (const PrimitiveConnection::Connection& pair : connection->GetConnections())
    {
        if (pair.fieldA && pair.fieldA->GetKind() == ConnectionFieldKind::Planar)
            return true;
    }
    return false;
}

void MarkGridNeighboursChanged(Scene& scene, PrimitiveElement* a, PrimitiveElement* b)
{
    RigidElement* rigidA = RigidOf(a);
    RigidElement* rigidB = RigidOf(b);
    if (!rigidA || !rigidB || rigidA == rigidB)
        return;
    // One being taken apart is reported removed already.
    for (RigidElement* rigid : {rigidA, rigidB})
    {
        if (!scene.GetRemovedRigidElements().Contains(rigid))
            scene.MarkRigidElementChanged(rigid);
    }
}

// An element whose grid neighbours all share its rigid element marks nothing, not even that rigid
// element.
void MarkGridNeighboursOfChanged(Scene& scene, PrimitiveElement* element)
{
    const auto& connections = element->GetConnections();
    for (u32 index = 0; index < connections.GetSize(); ++index)
    {
        const PrimitiveConnection* connection = connections.GetConnection(index);
        if (!HasPlanarFirstField(connection))
            continue;
        // The element may stand at either end of the connection, so the neighbour is whichever end
        // it is not.
        PrimitiveElement* other =
            connection->GetElementA() == element ? connection->GetElementB() : connection->GetElementA();
        MarkGridNeighboursChanged(scene, element, other);
    }
}

} // namespace VARO
