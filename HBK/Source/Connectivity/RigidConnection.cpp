/*
 * Reduces the links between two rigid elements to one joint and keeps a matching physics joint for
 * it. Adding, removing or merging links leads to Update, which combines their joints, replaces the
 * physics joint when its type no longer fits, and then writes the links' attributes to it. Links
 * and rigid elements are held as plain pointers, while the maps of the two ends hold this object.
 * Methods that leave those maps therefore take a reference to themselves first.
 */
#include "Connectivity/RigidConnection.h"

#include "Base/Assertions.h"
#include "Base/RefPointer.h"
#include "Connectivity/PrimitiveElement.h"
#include "Connectivity/PrimitiveJointType.h"
#include "Connectivity/PrimitiveRigidConnection.h"
#include "Connectivity/PrimitiveRigidElement.h"
#include "Connectivity/RigidElement.h"
#include "Connectivity/Scene.h"
#include "PhysicsInterfaces/BaseBrickPhysics.h"
#include "PhysicsInterfaces/PhysicsBallConnection.h"
#include "PhysicsInterfaces/PhysicsFreeConnection.h"
#include "PhysicsInterfaces/PhysicsHingeConnection.h"
#include "PhysicsInterfaces/PhysicsSlideHingeConnection.h"

namespace VARO {

// The ends come from the link, so both its groups must already be in rigid elements. Update runs
// last, as it reads the ends and the list.
RigidConnection::RigidConnection(PrimitiveRigidConnection* first)
    : rigidA(first->GetRigidA()->GetRigidElement()), rigidB(first->GetRigidB()->GetRigidElement())
{
    VARO_ASSERT(rigidA && rigidB && rigidA != rigidB, "a rigid connection joins two different rigid elements");
    Register();
    primitiveRigidConnections.Append(first);
    first->SetRigidConnection(this);
    Update();
}

RigidConnection::~RigidConnection() = default;

void RigidConnection::Register()
{
    rigidA->SetConnection(rigidB, this);
    rigidB->SetConnection(rigidA, this);
}

bool RigidConnection::AddPrimitiveRigidConnection(PrimitiveRigidConnection* connection)
{
    if (!connection->GetRigidConnection())
    {
        primitiveRigidConnections.Append(connection);
        connection->SetRigidConnection(this);
    }
    // A link that is already owned is not appended twice, but the joint is still worked out anew,
    // so a link whose own joint changed can be passed again.
    const u32 formerType = GetPhysicsType();
    Update();
    return GetPhysicsType() != formerType || !connection->GetAttributes().IsEmpty();
}

bool RigidConnection::RemovePrimitiveRigidConnection(PrimitiveRigidConnection* connection)
{
    // Detach takes this object out of both maps, which may hold the last references to it.
    RefPointer<RigidConnection> keep(this);
    connection->SetRigidConnection(nullptr);
    primitiveRigidConnections.Remove(connection);
    if (!primitiveRigidConnections.IsEmpty())
    {
        Update();
        return false;
    }
    Detach();
    return true;
}

// Other must be a different object that joins the same two rigid elements, because EndIn matches
// the links taken over against this object's ends. Its list is emptied before it detaches, so the
// links are left with one owner.
bool RigidConnection::Merge(RigidConnection* other)
{
    RefPointer<RigidConnection> keep(other);
    for (PrimitiveRigidConnection* connection : other->primitiveRigidConnections)
    {
        primitiveRigidConnections.Append(connection);
        connection->SetRigidConnection(this);
    }
    other->primitiveRigidConnections.Clear();
    other->Detach();
    const u32 formerType = GetPhysicsType();
    Update();
    return GetPhysicsType() != formerType;
}

void RigidConnection::SetRigidElements(RigidElement* a, RigidElement* b)
{
    RefPointer<RigidConnection> keep(this);
    // The entry is erased only if it is still this object; another connection may have taken that
    // place in the map.
    if (rigidA && rigidA->FindConnection(rigidB) == this)
        rigidA->EraseConnection(rigidB);
    if (rigidB && rigidB->FindConnection(rigidA) == this)
        rigidB->EraseConnection(rigidA);
    rigidA = a;
    rigidB = b;
    Register();
    // With no physics joint there is nothing to move to other bodies, and the joint is not
    // recomputed here.
    if (GetPhysicsType() == 0)
        return;
    // Update may release the physics joint, hence the check after it. If the type stays the same
    // it keeps the old one, still tied to the former bodies, so Reconnect has to follow.
    Update();
    if (!physicsConnection)
        return;
    const JointFrame& sideA = joint.GetSideA();
    const JointFrame& sideB = joint.GetSideB();
    physicsConnection->Reconnect(rigidA->GetPhysicsElement(), sideA.axis, sideA.secondaryAxis, sideA.point,
                                 rigidB->GetPhysicsElement(), sideB.axis, sideB.secondaryAxis, sideB.point);
    // Sets the attributes again after the reconnection; the earlier handles are removed first, so
    // none is doubled.
    UpdatePhysicsAttributes();
}

// The physics joint goes while the ends are still known. Afterwards both ends are null, so a
// second call finds no map to leave.
void RigidConnection::Detach()
{
    RefPointer<RigidConnection> keep(this);
    ReleasePhysics();
    if (rigidA && rigidA->FindConnection(rigidB) == this)
        rigidA->EraseConnection(rigidB);
    if (rigidB && rigidB->FindConnection(rigidA) == this)
        rigidB->EraseConnection(rigidA);
    rigidA = nullptr;
    rigidB = nullptr;
}

void RigidConnection::Dissolve()
{
    RefPointer<RigidConnection> keep(this);
    // The links live on without this object, so their pointers to it are cleared before it may be
    // freed.
    for (PrimitiveRigidConnection* connection : primitiveRigidConnections)
        connection->SetRigidConnection(nullptr);
    primitiveRigidConnections.Clear();
    Detach();
}

void RigidConnection::ReleasePhysics()
{
    physicsConnection.Reset();
    // The handles belong to the released physics joint and must not be used to remove attributes
    // from the next one.
    attributeHandles.Clear();
}

// A link may run in either direction. For one from a group in R2 to a group in R1, asking for R1
// gives its B end. The B end is returned without a check, so end must be one of the link's two
// rigid elements.
PrimitiveRigidElement* RigidConnection::EndIn(const PrimitiveRigidConnection* link, const RigidElement* end)
{
    PrimitiveRigidElement* a = link->GetRigidA();
    return a->GetRigidElement() == end ? a : link->GetRigidB();
}

void RigidConnection::Update()
{
    // With no links or a missing end the joint falls back to Rigid, which needs no physics joint.
    if (primitiveRigidConnections.IsEmpty() || !rigidA || !rigidB)
    {
        joint.Start(PrimitiveJointType::Rigid, JointFrame{}, JointFrame{});
        ReleasePhysics();
        return;
    }
    const PrimitiveRigidConnection* first = primitiveRigidConnections[0];
    // A rigid first link settles the result alone, so neither its frames nor the other links are
    // read.
    if (first->GetJointType() == PrimitiveJointType::Rigid)
    {
        joint.Start(PrimitiveJointType::Rigid, JointFrame{}, JointFrame{});
    }
    else
    {
        joint.Start(first->GetJointType(), first->GetJointFrame(EndIn(first, rigidA)),
                    first->GetJointFrame(EndIn(first, rigidB)));
        // Each further link is combined in this object's A and B order, whatever its own
        // direction. Once the joint is rigid the remaining links are skipped.
        for (u32 i = 1; i < primitiveRigidConnections.GetSize() && !joint.IsRigid(); ++i)
        {
            const PrimitiveRigidConnection* next = primitiveRigidConnections[i];
            joint.Combine(next->GetJointType(), next->GetJointFrame(EndIn(next, rigidA)),
                          next->GetJointFrame(EndIn(next, rigidB)));
        }
    }
    joint.NormalizeAxes();

    u32 wantedPhysicsType = 0;
    const bool movable = PrimitiveJointType::ToPhysicsConnectionType(joint.GetType(), wantedPhysicsType);
    // The type is 0 while there is no physics joint, so a first one is made here too. A change
    // from hinge to ball releases the hinge before the ball joint is made.
    if (!movable || GetPhysicsType() != wantedPhysicsType)
    {
        ReleasePhysics();
        if (movable)
            MakePhysicsConnection();
    }
    if (physicsConnection)
        UpdatePhysicsAttributes();
}

void RigidConnection::MakePhysicsConnection()
{
    Scene* scene = rigidA->GetScene();
    BaseBrickPhysics* physics = scene ? scene->GetPhysics() : nullptr;
    // The joint stays null and its type 0, so a later Update tries again once the scene has
    // physics.
    if (!physics)
        return;
    BaseBrickPhysicsRigidElement* bodyA = rigidA->GetPhysicsElement();
    BaseBrickPhysicsRigidElement* bodyB = rigidB->GetPhysicsElement();
    const JointFrame& a = joint.GetSideA();
    const JointFrame& b = joint.GetSideB();
    PhysicsConnection* made = nullptr;
    switch (joint.GetType())
    {
    case PrimitiveJointType::Hinge:
        made = physics->CreateHingeConnection(bodyA, a.axis, a.secondaryAxis, a.point, bodyB, b.axis,
                                              b.secondaryAxis, b.point);
        break;
    case PrimitiveJointType::SlideHinge:
        made = physics->CreateSlideHingeConnection(bodyA, a.axis, a.secondaryAxis, a.point, bodyB, b.axis,
                                                   b.secondaryAxis, b.point);
        break;
    case PrimitiveJointType::Ball:
        made = physics->CreateBallConnection(bodyA, a.axis, a.secondaryAxis, a.point, bodyB, b.axis,
                                             b.secondaryAxis, b.point);
        break;
    case PrimitiveJointType::Free:
        made = physics->CreateFreeConnection(bodyA, bodyB);
        break;
    // Any other joint type leaves made null, and this object then has no physics joint.
    default:
        break;
    }
    physicsConnection = InterfacePointer<PhysicsConnection>::Adopt(made);
}

// Removes all former attributes and adds those of every link afresh, so it can be called
// repeatedly without piling them up.
void RigidConnection::UpdatePhysicsAttributes()
{
    if (!physicsConnection)
        return;
    for (u32 handle : attributeHandles)
        physicsConnection->RemoveAttributes(handle);
    attributeHandles.Clear();
    for (const PrimitiveRigidConnection* link : primitiveRigidConnections)
    {
        // The physics joint was made with rigidA first. If the link's A end lies in rigidB, its
        // record has to be turned round.
        const bool swap = link->GetRigidA()->GetRigidElement() != rigidA;
        for (const ConnectionFieldAttributes& record : link->GetAttributes())
        {
            ConnectionFieldAttributes placed;
            // The transformations are passed in the link's own order, not swapped; each places a
            // group in its rigid element.
            ConnectionFieldAttributes::Transform(record, swap, link->GetRigidA()->GetTransformation(),
                                                 link->GetRigidB()->GetTransformation(), placed);
            attributeHandles.Append(physicsConnection->AddAttributes(placed));
        }
    }
}

} // namespace VARO
