#include "Base/TimeSampler.h"
#include "Base/TimeSamplerScope.h"
#include "Connectivity/Brick.h"
#include "Connectivity/CanConnectPhysicsCollisionCallback.h"
#include "ConnectionFields/ConnectionResult.h"
#include "Connectivity/Part.h"
#include "Connectivity/PrimitiveElement.h"
#include "Connectivity/PrimitiveRigidElement.h"
#include "Connectivity/RigidElement.h"
#include "Connectivity/Scene.h"
#include "Connectivity/ScenePrimitiveSpherePicker.h"

namespace VARO {

namespace {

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
    connections.Reserve(connections.GetSize() + ConnectionResult::ReservedConnections);
    for (const RefPointer<ConnectionField>& field : element->GetFields())
    {
        const Matrix3D fieldWorld = transformation * field->GetTransformation();
        for (const Pair<PrimitiveElement*, Matrix3D>& candidate : candidates)
        {
            PrimitiveElement* other = candidate.first;
            if (element->FindConnection(other))
                continue;
            for (const RefPointer<ConnectionField>& otherField : other->GetFields())
            {
                PrimitiveConnectionInfo info{element, other, field.Get(), otherField.Get(), {}};
                const u32 answer =
                    field->TestConnection(fieldWorld, otherField.Get(),
                                          candidate.second * otherField->GetTransformation(), info.indices);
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
        CanConnectPhysicsCollisionCallback collisions(&result.connections);
        if (physicsScene->TestInsertPrimitiveElements(tested.GetSize(), tested.GetData(), placements.GetData(),
                                                      &collisions, nullptr) != PlacementTest::Free)
        {
            result.Refuse();
            return false;
        }
    }
    BasicArray<PrimitiveConnectionInfo> internal;
    brick->GetInternalConnections(internal);
    for (const PrimitiveConnectionInfo& info : internal)
        result.connections.Append(info);
    return true;
}

bool Scene::GetConnectionsAt(const BasicArray<RigidElement*>& rigidElements, ConnectionResult& result)
{
    BasicArray<RigidElement*> excluded;
    excluded.Append(nullptr);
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
    result.transformation.SetIdentity();
    result.connections = std::move(found);
    return true;
}

} // namespace VARO
