/*
 * Folds newly made connections into the scene's structure, where primitive elements form primitive
 * rigid elements, these form rigid elements, and hinged elements own the rigid elements. Control
 * runs from AddPrimitiveConnections through JoinPrimitiveRigidElements and JoinRigidElements to
 * ResolveRigidConnections, each stage lifting connections one level up. Two pending lists are
 * shared along the way, and merges add to them the connections that have to be looked at again.
 * UpdateStructure stands apart and tells observers what has changed.
 */
#include "BrickDatabase/BrickDatabase.h"
#include "BrickDatabase/Primitive.h"
#include "Connectivity/BrickConnect.h"
#include "ConnectionFields/ConnectionFieldKind.h"
#include "Connectivity/HingedElement.h"
#include "Connectivity/PrimitiveConnection.h"
#include "Connectivity/PrimitiveElement.h"
#include "Connectivity/PrimitiveJointType.h"
#include "Connectivity/PrimitiveRigidConnection.h"
#include "Connectivity/PrimitiveRigidElement.h"
#include "Connectivity/RigidConnection.h"
#include "Connectivity/RigidElement.h"
#include "Connectivity/Scene.h"
#include "Connectivity/SceneGridNeighbours.h"
#include "PhysicsInterfaces/PhysicsConnection.h"

namespace VARO {

namespace {

// The marker of a connection the scene holds rigid because of its design.
constexpr u32 ForcedRigidSceneStructureUpdate = 2;
// How far apart two joint lines may lie and still count as one line.
constexpr float LoopTolerance = 0.01f;

// A joint's axis line in the world, and whether it is a ball (a point, not a line).
struct WorldJoint
{
    // Has no effect on the collinearity test when the joint is a ball.
    Vector3 axis;
    Vector3 point;
    bool ball = false;
};

// Takes the joint's frame as seen from one of its two bodies and moves it into the world. The side
// must be an end of the connection, because anything other than end A is treated as end B.
WorldJoint GetWorldJoint(RigidConnection* connection, RigidElement* side)
{
    const JointFrame& local =
        side == connection->GetRigidA() ? connection->GetFrameA() : connection->GetFrameB();
    Matrix3D world;
    side->GetWorldTransformation(world);
    const JointFrame placed = local.TransformedBy(world);
    return WorldJoint{placed.axis, placed.point, connection->GetPhysicsType() == PhysicsConnectionType::Ball};
}

// Decides whether two joints can share one axis of rotation. Two balls always can, since a line
// runs through any two points. A ball and a hinge can when the ball's point lies near the hinge
// line: at a distance of 0.005 it passes, at 0.02 it does not. Two hinges need the same line.
bool AreCollinear(const WorldJoint& first, const WorldJoint& second)
{
    if (first.ball && second.ball)
        return true;
    if (first.ball)
        return IsPointNearLine(second.point, second.axis, first.point, LoopTolerance);
    if (second.ball)
        return IsPointNearLine(first.point, first.axis, second.point, LoopTolerance);
    return IsSameLine(first.point, first.axis, second.point, second.axis, LoopTolerance);
}

} // namespace

// Without a brick connect or a database the answer is false, so no connection is forced rigid by
// design.
bool Scene::IsRigidDesign(u32 designID) const
{
    BrickDatabase* database = brickConnect ? brickConnect->GetBrickDatabase() : nullptr;
    return database && database->GetRigidDesigns().Contains(designID);
}

// Handles rigid connections at once by joining groups, and collects the movable ones for
// JoinPrimitiveRigidElements. That call waits until the loop is done, so it sees the groups as all
// the rigid joins have left them.
void Scene::AddPrimitiveConnections(const BasicArray<PrimitiveConnectionInfo>& infos)
{
    BasicArray<PrimitiveConnection*> movable;
    BasicArray<RefPointer<PrimitiveRigidConnection>> pendingPrimitive;
    BasicArray<RefPointer<RigidConnection>> pendingRigid;
    BasicArray<PrimitiveElement*> gridPairs;
    for (const PrimitiveConnectionInfo& info : infos)
    {
        PrimitiveElement* element = info.elementA;
        PrimitiveElement* other = info.elementB;
        const PrimitiveElement::AddConnectionResult added = element->AddConnection(info, other);
        // Recorded ahead of the early exit below, so a planar pair that already shares a group
        // still has its grid neighbours marked.
        if (info.fieldA->GetKind() == ConnectionFieldKind::Planar)
        {
            gridPairs.Append(element);
            gridPairs.Append(other);
        }
        PrimitiveConnection* connection = added.connection.Get();
        // One rigid design on either side is enough. The lock state serves as a marker that keeps
        // ForceRigid from running again on the same connection, and this step comes before the
        // joint type is read so that the branch below sees its effect.
        if (info.fieldA->GetKind() == ConnectionFieldKind::Planar &&
            (IsRigidDesign(element->GetPrimitive()->GetDesignID()) ||
             IsRigidDesign(other->GetPrimitive()->GetDesignID())) &&
            connection->GetLockState() != ForcedRigidSceneStructureUpdate)
        {
            connection->SetLockState(ForcedRigidSceneStructureUpdate);
            connection->ForceRigid();
        }
        PrimitiveRigidElement* group = element->GetPrimitiveRigidElement();
        PrimitiveRigidElement* otherGroup = other->GetPrimitiveRigidElement();
        if (group == otherGroup)
            continue;
        // Two groups are merged, while a single group takes in the element that has none. Only the
        // merge can put existing connections on the pending lists.
        if (connection->GetJointType() == PrimitiveJointType::Rigid)
        {
            if (group && otherGroup)
                group->Merge(otherGroup, pendingPrimitive, pendingRigid);
            else if (group)
                group->AddPrimitiveElement(other);
            else
                otherGroup->AddPrimitiveElement(element);
        }
        else if (added.changed)
        {
            // Several infos may lead to the same connection, which needs to be joined only once.
            movable.AppendUnique(connection);
        }
    }
    JoinPrimitiveRigidElements(movable, pendingPrimitive, pendingRigid);
    // The entries were appended in twos, so four entries are visited at 0 and 2. Writing the test
    // as i + 1 keeps it correct for an empty list, where subtracting from an unsigned size would
    // wrap.
    for (u32 i = 0; i + 1 < gridPairs.GetSize(); i += 2)
        MarkGridNeighboursChanged(*this, gridPairs[i], gridPairs[i + 1]);
}

// Gives each movable connection a group at both ends and gathers the connections between the same
// two groups in one link. Links that still need bodies or a joint go on to JoinRigidElements.
void Scene::JoinPrimitiveRigidElements(const BasicArray<PrimitiveConnection*>& movable,
                                       BasicArray<RefPointer<PrimitiveRigidConnection>>& pendingPrimitive,
                                       BasicArray<RefPointer<RigidConnection>>& pendingRigid)
{
    // CreatePrimitiveRigidElement returns a bare pointer, so these references keep the new groups
    // alive until the call ends, including the JoinRigidElements stage.
    BasicArray<RefPointer<PrimitiveRigidElement>> created;
    for (PrimitiveConnection* connection : movable)
    {
        PrimitiveElement* first = connection->GetElementA();
        PrimitiveElement* second = connection->GetElementB();
        PrimitiveRigidElement* a = first->GetPrimitiveRigidElement();
        PrimitiveRigidElement* b = second->GetPrimitiveRigidElement();
        if (a && a == b)
            continue;
        if (!a)
        {
            a = CreatePrimitiveRigidElement(first, first->GetStoredTransformation());
            created.Append(RefPointer<PrimitiveRigidElement>(a));
        }
        if (!b)
        {
            b = CreatePrimitiveRigidElement(second, second->GetStoredTransformation());
            created.Append(RefPointer<PrimitiveRigidElement>(b));
        }
        // There is one link for a pair of groups. An existing link takes in the connection and
        // reports whether that changed it; a new link always counts as changed.
        RefPointer<PrimitiveRigidConnection> link(a->FindConnection(b));
        bool changed = true;
        if (link)
            changed = link->AddPrimitiveConnection(connection);
        else
            link = Make<PrimitiveRigidConnection>(connection);
        RigidElement* rigidA = a->GetRigidElement();
        RigidElement* rigidB = b->GetRigidElement();
        if (rigidA && rigidA == rigidB)
            continue;
        // A rigid link with a body on at least one side can be settled here. If neither side has a
        // body, the link goes to the pending list, and JoinRigidElements creates both bodies
        // before merging them.
        if (link->GetJointType() == PrimitiveJointType::Rigid && (rigidA || rigidB))
        {
            if (!rigidA)
                rigidB->AddPrimitiveRigidElement(a);
            else if (rigidB)
                rigidA->Merge(rigidB, pendingRigid);
            else
                rigidA->AddPrimitiveRigidElement(b);
            // The link may have been queued earlier, and its groups now share a body, so no joint
            // is needed for it.
            pendingPrimitive.RemoveUnordered(link);
        }
        else if (changed)
        {
            pendingPrimitive.AppendUnique(link);
        }
    }
    JoinRigidElements(pendingPrimitive, pendingRigid);
}

// Makes sure both groups of a link have bodies under one hinged element, then either merges the
// bodies or joins them by a rigid connection. The merges here receive only pendingRigid, so the
// list being walked is not handed to them.
void Scene::JoinRigidElements(BasicArray<RefPointer<PrimitiveRigidConnection>>& pendingPrimitive,
                              BasicArray<RefPointer<RigidConnection>>& pendingRigid)
{
    for (const RefPointer<PrimitiveRigidConnection>& link : pendingPrimitive)
    {
        // Both ends are dereferenced below with only the first one tested, so a link must have its
        // ends set or cleared together.
        if (!link->GetRigidA())
            continue;
        PrimitiveRigidElement* a = link->GetRigidA();
        PrimitiveRigidElement* b = link->GetRigidB();
        RigidElement* rigidA = a->GetRigidElement();
        RigidElement* rigidB = b->GetRigidElement();
        if (rigidA && rigidA == rigidB)
            continue;
        if (rigidA && rigidB)
        {
            // The two structures become one before the joint is made, so that a single hinged
            // element owns both of its bodies.
            rigidA->GetHingedElement()->Merge(rigidB->GetHingedElement());
        }
        else if (rigidA)
        {
            rigidB = CreateRigidElementFor(b, b->GetTransformation(), rigidA->GetHingedElement());
        }
        else if (rigidB)
        {
            rigidA = CreateRigidElementFor(a, a->GetTransformation(), rigidB->GetHingedElement());
        }
        else
        {
            // Two elements that stood in no structure: they start a hinged element of their own.
            RefPointer<HingedElement> hinged = Make<HingedElement>(this);
            AddHingedElement(hinged.Get());
            rigidA = CreateRigidElementFor(a, a->GetTransformation(), hinged.Get());
            rigidB = CreateRigidElementFor(b, b->GetTransformation(), hinged.Get());
        }
        // Bodies held by a rigid link become one body, so no rigid connection is made between
        // them.
        if (link->GetJointType() == PrimitiveJointType::Rigid)
        {
            rigidA->Merge(rigidB, pendingRigid);
            continue;
        }
        RefPointer<RigidConnection> connection(rigidA->FindConnection(rigidB));
        bool changed = true;
        if (connection)
            changed = connection->AddPrimitiveRigidConnection(link.Get());
        else
            connection = Make<RigidConnection>(link.Get());
        // Without a physics connection there is no joint to simulate between the two bodies, so
        // they are fused. Otherwise a new or changed joint is queued for the loop test.
        if (!connection->GetPhysicsConnection())
            rigidA->Merge(rigidB, pendingRigid);
        else if (changed)
            pendingRigid.AppendUnique(connection);
    }
    ResolveRigidConnections(pendingRigid);
}

// Repeats until a pass produces no further work. Only merges add to the next list, so a pass
// without a merge ends the loop and leaves the caller's list empty. Collecting into a separate
// list also keeps the one being walked unchanged.
void Scene::ResolveRigidConnections(BasicArray<RefPointer<RigidConnection>>& pending)
{
    while (!pending.IsEmpty())
    {
        BasicArray<RefPointer<RigidConnection>> next;
        for (const RefPointer<RigidConnection>& connection : pending)
        {
            // A merge made for an earlier entry can affect the connections still waiting, so the
            // end is tested when its turn comes.
            if (!connection->GetRigidA())
                continue;
            if (connection->GetPhysicsConnection())
                TestRigidConnectionLoop(connection.Get(), next);
            else
                connection->GetRigidA()->Merge(connection->GetRigidB(), next);
        }
        pending = std::move(next);
    }
}

// Looks for triangles in which b and a third body x are joined and x is joined back to a, and
// removes joints that cannot turn. If at least two of the three joint pairs are collinear, the
// triangle stays as it is. If just one pair is, the body between those two joints keeps turning
// and the other two bodies merge. If none is, a and b merge.
void Scene::TestRigidConnectionLoop(RigidConnection* connection,
                                    BasicArray<RefPointer<RigidConnection>>& newPending)
{
    RigidElement* a = connection->GetRigidA();
    RigidElement* b = connection->GetRigidB();
    const u32 typeAB = connection->GetPhysicsType();
    // Merges change b's map: walk a copy.
    const BasicArray<RefPointer<RigidConnection>> around = b->GetConnections().GetConnections();
    for (u32 i = 0; i < around.GetSize(); ++i)
    {
        RigidConnection* bx = around[i].Get();
        if (bx == connection || !bx->GetPhysicsConnection() || !bx->GetRigidA())
            continue;
        RigidElement* x = bx->GetOtherEnd(b);
        // Only loops of three bodies are tested; without a joint from x back to a, the chain is
        // open here.
        RigidConnection* xa = x->FindConnection(a);
        if (!xa || !xa->GetPhysicsConnection())
            continue;
        const u32 typeBX = bx->GetPhysicsType();
        const u32 typeXA = xa->GetPhysicsType();
        // Every pair of balls counts as collinear, so the tests below would also leave this
        // triangle alone. Leaving early saves the world transformations.
        if (typeAB == PhysicsConnectionType::Ball && typeBX == PhysicsConnectionType::Ball &&
            typeXA == PhysicsConnectionType::Ball)
            continue;
        // GetWorldJoint treats whatever is not a ball as a line, which would give a free joint an
        // axis it must not be judged by.
        if (typeAB == PhysicsConnectionType::Free || typeBX == PhysicsConnectionType::Free ||
            typeXA == PhysicsConnectionType::Free)
            continue;
        const WorldJoint jointAB = GetWorldJoint(connection, a);
        const WorldJoint jointBX = GetWorldJoint(bx, b);
        const WorldJoint jointXA = GetWorldJoint(xa, a);
        const bool lineAB = AreCollinear(jointAB, jointBX);
        const bool lineBX = AreCollinear(jointBX, jointXA);
        const bool lineXA = AreCollinear(jointXA, jointAB);
        // The joints AB and BX meet at b. If hinges AB and BX lie on one line and XA lies
        // elsewhere, b can still turn about that line, but a and x are locked to each other and
        // become one body.
        if (lineAB)
        {
            if (lineBX || lineXA)
                continue;
            a->Merge(x, newPending);
            // The merge can change the bodies and connections that this walk relies on, so the
            // walk stops. Connections that need another look come back through newPending.
            return;
        }
        // Reached when AB and BX differ. If XA does not match AB either, then a and b cannot turn
        // against each other, whether or not BX and XA agree.
        if (!lineXA)
        {
            a->Merge(b, newPending);
            return;
        }
        // Only AB and XA agree here, and both are joints of a, so a keeps turning while b and x
        // are locked together.
        if (!lineBX)
        {
            b->Merge(x, newPending);
            return;
        }
    }
}

// Starts a group around one free element. The caller must take a reference to the result, which is
// returned as a bare pointer.
PrimitiveRigidElement* Scene::CreatePrimitiveRigidElement(PrimitiveElement* element,
                                                          const Matrix3D& transformation)
{
    auto* created = new PrimitiveRigidElement(transformation);
    // Free, the element's stored transformation is its world one: at the new group's
    // place it comes out as the identity.
    element->SetStoredTransformation(transformation);
    created->AddPrimitiveElement(element);
    return created;
}

// Places a new body where the free group stands and hands it to the hinged element before the
// group is added.
RigidElement* Scene::CreateRigidElementFor(PrimitiveRigidElement* element, const Matrix3D& transformation,
                                           HingedElement* owner)
{
    RigidElement* rigid = CreateRigidElement(transformation);
    owner->AddRigidElement(rigid);
    // The group has to carry its world placement when it joins the body. Afterwards its
    // transformation counts relative to the body: with both at 5 along an axis, the group must
    // come out at 0, or the combined placement would be 10.
    element->SetTransformation(transformation);
    rigid->AddPrimitiveRigidElement(element);
    return rigid;
}

// Reports collected changes in a fixed order: elements, then rigid elements, then groups. The
// first two are sent only when something is recorded, while the group step is called each time.
void Scene::UpdateStructure()
{
    if (elementsChanged)
    {
        // Cleared before the observers run, so a change they make during the call sets the flag
        // again and is reported by the next update.
        elementsChanged = false;
        Notify(&SceneObserver::OnElementsChanged);
    }
    if (!newRigidElements.IsEmpty() || !changedRigidElements.IsEmpty() || !removedRigidElements.IsEmpty())
        NotifyRigidElementChanges();
    NotifyGroupChanges();
}

} // namespace VARO
