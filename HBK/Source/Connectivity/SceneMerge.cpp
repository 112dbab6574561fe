#include "Connectivity/Brick.h"
#include "Connectivity/BrickGroup.h"
#include "Connectivity/HingedElement.h"
#include "Connectivity/PrimitiveElement.h"
#include "Connectivity/RigidConnection.h"
#include "Connectivity/RigidElement.h"
#include "Connectivity/Scene.h"

namespace VARO {

namespace {

// A movable joint whose physics joint lived in the other scene's physics, with its ends.
struct LooseJoint
{
    RefPointer<RigidConnection> connection;
    RigidElement* a = nullptr;
    RigidElement* b = nullptr;
};

bool IsListed(const BasicArray<LooseJoint>& joints, const RigidConnection* connection)
{
    for (const LooseJoint& joint : joints)
    {
        if (joint.connection.Get() == connection)
            return true;
    }
    return false;
}

// The joints of the rigid elements that have a physics joint, each once. Their physics
// joints go before the bodies leave the physics scene they were made in.
BasicArray<LooseJoint> LoosenPhysicsJoints(const BasicArray<RefPointer<RigidElement>>& rigids)
{
    BasicArray<LooseJoint> loose;
    for (const RefPointer<RigidElement>& rigid : rigids)
    {
        const ConnectionMap<RigidElement, RigidConnection>& connections = rigid->GetConnections();
        for (u32 i = 0; i < connections.GetSize(); ++i)
        {
            RigidConnection* connection = connections.GetConnection(i);
            if (connection->GetPhysicsConnection() && !IsListed(loose, connection))
                loose.Append(LooseJoint{RefPointer<RigidConnection>(connection), connection->GetRigidA(),
                                        connection->GetRigidB()});
        }
    }
    // Detaching releases the physics joint and takes the joint out of both ends' maps.
    for (const LooseJoint& joint : loose)
        joint.connection->Detach();
    return loose;
}

// Joins each again and makes its joint and physics joint between the moved bodies.
void RebuildJoints(const BasicArray<LooseJoint>& joints)
{
    for (const LooseJoint& joint : joints)
    {
        joint.connection->SetRigidElements(joint.a, joint.b);
        joint.connection->Update();
    }
}

} // namespace

void Scene::Merge(Scene* other, const ConnectionResult& placement)
{
    if (!other || other == this)
        return;
    EndActiveManipulator();
    // Held until both brackets have ended, as the hinged elements they leave behind.
    BasicArray<RefPointer<HingedElement>> moving;
    UpdateScope update(this);
    PhysicsScene::UpdateScope physicsUpdate(*physicsScene);
    other->EndActiveManipulator();
    UpdateScope otherUpdate(other);
    PhysicsScene::UpdateScope otherPhysicsUpdate(*other->physicsScene);

    moving = std::move(other->hingedElements);
    other->hingedElements.Clear();
    for (const RefPointer<HingedElement>& hinged : moving)
    {
        // A hinged element's scene is fixed when it is made: this scene's own takes over
        // the rigid elements, so that they reach this scene before their joints are made.
        RefPointer<HingedElement> adopted = Make<HingedElement>(this);
        AddHingedElement(adopted.Get());
        const BasicArray<RefPointer<RigidElement>> rigids = hinged->GetRigidElements();
        for (const RefPointer<RigidElement>& rigid : rigids)
            adopted->AddRigidElement(rigid.Get());
        hinged->ReleaseRigidElements();

        const BasicArray<LooseJoint> joints = LoosenPhysicsJoints(rigids);
        for (const RefPointer<RigidElement>& rigid : rigids)
        {
            BaseBrickPhysicsRigidElement* body = rigid->GetPhysicsElement();
            Matrix3D world;
            rigid->GetWorldTransformation(world);
            other->physicsScene->RemoveRigidElement(body);
            physicsScene->AddRigidElement(body, placement.transformation * world);
            MarkRigidElementNew(rigid.Get());
            other->MarkRigidElementRemoved(rigid.Get());
        }
        RebuildJoints(joints);
    }

    AdoptBrickGroups(other->groups);
    other->groups.Clear();

    other->CopyBehaviorsTo(*this);
    other->ClearBehaviors();
    for (const RefPointer<Behavior>& behavior : other->behaviorsInUse)
        RegisterBehavior(behavior.Get());
    other->behaviorsInUse.Clear();
    for (const RefPointer<Brick>& brick : other->bricks)
        bricks.Append(brick);
    other->bricks.Clear();
    for (const RefPointer<PrimitiveElement>& element : other->primitiveElements)
        primitiveElements.Append(element);
    other->primitiveElements.Clear();

    AddPrimitiveConnections(placement.connections);
    other->elementsChanged = true;
    elementsChanged = true;
}

void Scene::AdoptBrickGroups(const BasicArray<RefPointer<BrickGroup>>& adopted)
{
    for (const RefPointer<BrickGroup>& group : adopted)
    {
        if (!group->GetParent())
            AddTopLevelGroup(group.Get());
        if (Scene* former = group->GetScene())
            former->MarkGroupRemoved(group.Get());
        group->SetScene(this);
        MarkGroupAdded(group.Get());
        AdoptBrickGroups(group->GetGroups());
    }
}

} // namespace VARO
