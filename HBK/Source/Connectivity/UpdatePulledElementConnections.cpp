/*
 * Selects which of an element's connections its scene should recheck. A connection to another part
 * is listed whatever its fields; one within the same part needs at least one ordinary field pair.
 */
#include "Connectivity/UpdatePulledElementConnections.h"

#include "Connectivity/PrimitiveConnection.h"
#include "Connectivity/PrimitiveElement.h"
#include "Connectivity/Scene.h"

namespace VARO {

namespace {

// Field types from here on are the joints that hold a flexible part together.
constexpr u32 FlexJointTypeBoundUpdatePulledElementConnections = 499500;

bool HasOrdinaryPair(const PrimitiveConnection* connection)
{
    for (const PrimitiveConnection::Connection& pair : connection->GetConnections())
    {
        // Type 499499 still counts as ordinary, 499500 does not; a pair without fieldA is passed
        // over.
        if (pair.fieldA && pair.fieldA->GetType() < FlexJointTypeBoundUpdatePulledElementConnections)
            return true;
    }
    return false;
}

} // namespace

void UpdatePulledElementConnections(PrimitiveElement* element)
{
    Scene* scene = element ? element->GetScene() : nullptr;
    if (!scene)
        return;
    const auto& connections = element->GetConnections();
    // Collected before the scene is called, since dropping connections there could change the set
    // being walked.
    BasicArray<PrimitiveConnection*> listed;
    for (u32 i = 0; i < connections.GetSize(); ++i)
    {
        const PrimitiveElement* other = connections.GetKey(i);
        PrimitiveConnection* connection = connections.GetConnection(i);
        if (!connection)
            continue;
        if (other->GetPart() != element->GetPart() || HasOrdinaryPair(connection))
            listed.AppendUnique(connection);
    }
    scene->UpdatePrimitiveConnections(listed);
}

} // namespace VARO
