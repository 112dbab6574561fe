/*
 * Decides whether an element, a whole brick or rigid elements that already stand somewhere fit
 * their surroundings, and collects the connections they would make. Each entry point picks the
 * elements near a bounding sphere and passes them to TestFieldConnections, which pairs up the
 * fields and gives up at the first blocked pair. For a brick, a physics test follows once the
 * fields of all its elements have passed, and its internal connections are added last.
 */
#include "Base/TimeSampler.h"
#include "Base/TimeSamplerScope.h"
#include "ConnectionFields/ConnectionResult.h"
#include "Connectivity/Brick.h"
#include "Connectivity/CanConnectPhysicsCollisionCallback.h"
#include "Connectivity/Part.h"
#include "Connectivity/PrimitiveElement.h"
#include "Connectivity/PrimitiveRigidElement.h"
#include "Connectivity/RigidElement.h"
#include "Connectivity/Scene.h"
#include "Connectivity/ScenePrimitiveSpherePicker.h"

#include <vector>

namespace VARO {

namespace {

// The centre is moved but the radius is taken over as it is, so the sphere fits as long as the
// transformation does not scale.
Sphere PlacedSphere(PrimitiveElement* element, const Matrix3D& transformation)
{
    return Sphere(element->GetBoundingSphere().center * transformation, element->GetBoundingSphere().radius);
}

} // namespace

TimeSampler& Scene::GetCanConnectSampler()
{
    static TimeSampler sampler(String("Scene::CanConnect"), false);
    return sampler;
}

bool Scene::TestFieldConnections(PrimitiveElement* element, const Matrix3D& transformation,
                                 const PlacedElements& candidates,
                                 BasicArray<PrimitiveConnectionInfo>& connections)
{
    // Room is added on top of the present size because callers may gather the connections of
    // several elements in one array.
    connections.Reserve(connections.GetSize() + ConnectionResult::ReservedConnections);
    if (element->GetFields().IsEmpty())
        return true;
    // The candidates' fields in the world, placed once for all of the element's fields; a
    // candidate already connected to the element has none to test.
    std::vector<Matrix3D> otherFieldWorlds;
    // Running offsets into otherFieldWorlds, with one extra entry so that entry c + 1 less entry c
    // is the field count of candidate c. Candidates with 2, 0 and 3 placed fields give 0, 2, 2, 5,
    // and the last one owns the matrices 2 to 4.
    std::vector<u32> firstOtherField(candidates.GetSize() + 1, 0);
    for (u32 c = 0; c < candidates.GetSize(); ++c)
    {
        // Set before the skip below, so that a candidate already connected gets an empty range
        // instead of a stale offset.
        firstOtherField[c] = static_cast<u32>(otherFieldWorlds.size());
        PrimitiveElement* other = candidates[c].first;
        if (element->FindConnection(other))
            continue;
        for (const RefPointer<ConnectionField>& otherField : other->GetFields())
            otherFieldWorlds.push_back(candidates[c].second * otherField->GetTransformation());
    }
    firstOtherField[candidates.GetSize()] = static_cast<u32>(otherFieldWorlds.size());

    for (const RefPointer<ConnectionField>& field : element->GetFields())
    {
        const Matrix3D fieldWorld = transformation * field->GetTransformation();
        for (u32 c = 0; c < candidates.GetSize(); ++c)
        {
            PrimitiveElement* other = candidates[c].first;
            const u32 placedFields = firstOtherField[c + 1] - firstOtherField[c];
            for (u32 k = 0; k < placedFields; ++k)
            {
                ConnectionField* otherField = other->GetFields()[k].Get();
                const Matrix3D& otherWorld = otherFieldWorlds[firstOtherField[c] + k];
                PrimitiveConnectionInfo info{element, other, field.Get(), otherField, {}};
                const u32 answer = field->TestConnection(fieldWorld, otherField, otherWorld, info.indices);
                // An answer that is neither connected nor blocked is passed over. On a blocked
                // pair the connections found so far stay in the array, so a caller must not use
                // them after false.
                if (VARO::ConnectionResult::IsConnected(answer))
                    connections.Append(info);
                else if (answer == VARO::ConnectionResult::Blocked)
                    return false;
            }
        }
    }
    return true;
}

bool Scene::CanConnect(PrimitiveElement* element, const Matrix3D& transformation, ConnectionResult& result)
{
    TimeSamplerScope timed(GetCanConnectSampler());
    result.transformation = transformation;
    result.connections.Clear();
    PlacedElements candidates;
    PrimitiveSpherePicker picker(PlacedSphere(element, transformation), &candidates);
    Pick(picker);
    if (TestFieldConnections(element, transformation, candidates, result.connections))
        return true;
    result.Refuse();
    return false;
}

bool Scene::TestInsertWithConnections(Brick* brick, const Matrix3D& transformation, ConnectionResult& result)
{
    result.transformation = transformation;
    result.connections.Clear();
    // Filled side by side: placements[i] belongs to tested[i], and both go to the physics scene in
    // a single call.
    BasicArray<BaseBrickPhysicsPrimitiveElement*> tested;
    BasicArray<Matrix3D> placements;
    for (const RefPointer<Part>& part : brick->GetParts())
    {
        for (const RefPointer<PrimitiveElement>& element : part->GetElements())
        {
            if (!element)
                continue;
            Matrix3D current;
            element->GetTransformation(current);
            const Matrix3D placed = transformation * current;
            PlacedElements candidates;
            PrimitiveSpherePicker picker(PlacedSphere(element.Get(), placed), &candidates);
            Pick(picker);
            if (!TestFieldConnections(element.Get(), placed, candidates, result.connections))
            {
                result.Refuse();
                return false;
            }
            if (collisionTestEnabled && element->GetPhysicsElement())
            {
                tested.Append(element->GetPhysicsElement());
                placements.Append(placed);
            }
        }
    }
    if (collisionTestEnabled)
    {
        // The callback is given the connections to the surroundings, so this test has to come
        // after the field tests of all elements.
        CanConnectPhysicsCollisionCallback collisions(&result.connections);
        if (physicsScene->TestInsertPrimitiveElements(tested.GetSize(), tested.GetData(),
                                                      placements.GetData(), &collisions,
                                                      nullptr) != PlacementTest::Free)
        {
            result.Refuse();
            return false;
        }
    }
    // Added after the collision test, so the callback above works without the connections inside
    // the brick.
    BasicArray<PrimitiveConnectionInfo> internal;
    brick->GetInternalConnections(internal);
    for (const PrimitiveConnectionInfo& info : internal)
        result.connections.Append(info);
    return true;
}

bool Scene::GetConnectionsAt(const BasicArray<RigidElement*>& rigidElements, ConnectionResult& result)
{
    BasicArray<RigidElement*> excluded;
    // One slot that is overwritten for each rigid element, so that an element is not tested
    // against its own rigid element.
    excluded.Append(nullptr);
    // Collected apart from the result, which therefore keeps its old contents when a blocked pair
    // ends the search early.
    BasicArray<PrimitiveConnectionInfo> found;
    for (RigidElement* rigid : rigidElements)
    {
        Matrix3D rigidWorld;
        rigid->GetWorldTransformation(rigidWorld);
        excluded[0] = rigid;
        for (const RefPointer<PrimitiveRigidElement>& group : rigid->GetPrimitiveRigidElements())
        {
            for (const RefPointer<PrimitiveElement>& element : group->GetPrimitiveElements())
            {
                const Matrix3D placed =
                    rigidWorld * group->GetTransformation() * element->GetStoredTransformation();
                PlacedElements candidates;
                PrimitiveSpherePicker picker(PlacedSphere(element.Get(), placed), &candidates);
                PickExcluding(picker, excluded);
                if (!TestFieldConnections(element.Get(), placed, candidates, found))
                    return false;
            }
        }
    }
    // The elements were tested where they stand, so there is no further move to report.
    result.transformation.SetIdentity();
    result.connections = std::move(found);
    return true;
}

} // namespace VARO
