/*
 * Keeps the link between two primitive rigid elements in step with the primitive connections it
 * gathers. Adding, merging, moving ends or removing changes the list or the ends first and then
 * calls Update, which works out the joint and the limits anew. The link is known from several
 * sides: both ends' maps, the back pointer in its primitive connections and its rigid connection.
 * Taking it apart must clear each of these, and the methods that do so hold a reference to the
 * link while they run.
 */
#include "Connectivity/PrimitiveRigidConnection.h"

#include "Base/Assertions.h"
#include "Base/RefPointer.h"
#include "Connectivity/PrimitiveConnection.h"
#include "Connectivity/PrimitiveElement.h"
#include "Connectivity/PrimitiveRigidElement.h"
#include "Connectivity/RigidConnection.h"

namespace VARO {

// Both ends are read from the elements, so each element must have been given its primitive rigid
// element beforehand.
PrimitiveRigidConnection::PrimitiveRigidConnection(PrimitiveConnection* first)
    : rigidA(first->GetElementA()->GetPrimitiveRigidElement()),
      rigidB(first->GetElementB()->GetPrimitiveRigidElement())
{
    VARO_ASSERT(rigidA && rigidB && rigidA != rigidB, "a link joins two different primitive rigid elements");
    Register();
    primitiveConnections.Append(first);
    first->SetPrimitiveRigidConnection(this);
    Update();
}

PrimitiveRigidConnection::~PrimitiveRigidConnection() = default;

// Each end stores the link under the other end, so it can be found from either side; Detach takes
// both entries out again.
void PrimitiveRigidConnection::Register()
{
    rigidA->SetConnection(rigidB, this);
    rigidB->SetConnection(rigidA, this);
}

bool PrimitiveRigidConnection::AddPrimitiveConnection(PrimitiveConnection* connection)
{
    // A connection already held may come again when a pair was added to it: its joint
    // is then taken in anew.
    if (connection->GetPrimitiveRigidConnection() != this)
        primitiveConnections.Append(connection);
    connection->SetPrimitiveRigidConnection(this);
    // Read before Update, which starts the joint afresh. The rigid connection is not updated here;
    // the result tells the caller whether the joint or limits call for it.
    const u32 formerType = joint.GetType();
    Update();
    return joint.GetType() != formerType || !connection->GetAttributes().IsEmpty();
}

bool PrimitiveRigidConnection::Merge(PrimitiveRigidConnection* other)
{
    // Keeps other alive to the end, since leaving both maps may drop its last references. other
    // must be a different link, because the loop appends to this list while walking other's.
    RefPointer<PrimitiveRigidConnection> keep(other);
    const bool otherHadLimits = !other->attributes.IsEmpty();
    for (PrimitiveConnection* connection : other->primitiveConnections)
    {
        primitiveConnections.Append(connection);
        connection->SetPrimitiveRigidConnection(this);
    }
    // The connections now point to this link, so other must no longer list them.
    other->primitiveConnections.Clear();
    if (RigidConnection* otherRigid = other->rigidConnection)
    {
        // The rigid connection may lose its last reference while it lets go of its link, so it is
        // held until the call has returned.
        RefPointer<RigidConnection> keepRigid(otherRigid);
        otherRigid->RemovePrimitiveRigidConnection(other);
    }
    other->Detach();

    const u32 formerType = joint.GetType();
    Update();
    const bool changed = joint.GetType() != formerType;
    // New limits matter even when the joint type stays the same.
    if (rigidConnection && (changed || otherHadLimits))
        rigidConnection->Update();
    return changed;
}

void PrimitiveRigidConnection::SetRigidElements(PrimitiveRigidElement* a, PrimitiveRigidElement* b)
{
    // Between Detach and Register no map holds the link, so this reference alone may keep it
    // alive. Detach also clears both ends, which is why a and b are set after it. Update then
    // finds each connection's side by asking its elements, so these must already lie in the new
    // ends.
    RefPointer<PrimitiveRigidConnection> keep(this);
    Detach();
    rigidA = a;
    rigidB = b;
    Register();
    Update();
}

bool PrimitiveRigidConnection::RemovePrimitiveConnection(PrimitiveConnection* connection)
{
    RefPointer<PrimitiveRigidConnection> keep(this);
    connection->SetPrimitiveRigidConnection(nullptr);
    primitiveConnections.Remove(connection);
    if (!primitiveConnections.IsEmpty())
    {
        const u32 formerType = joint.GetType();
        Update();
        if (rigidConnection && (joint.GetType() != formerType || !attributes.IsEmpty()))
            rigidConnection->Update();
        return false;
    }
    // Nothing is left to join. The ends are still set while the rigid connection lets go, and
    // Detach clears them afterwards.
    if (RigidConnection* owner = rigidConnection)
    {
        RefPointer<RigidConnection> keepRigid(owner);
        owner->RemovePrimitiveRigidConnection(this);
    }
    Detach();
    return true;
}

void PrimitiveRigidConnection::Detach()
{
    RefPointer<PrimitiveRigidConnection> keep(this);
    // An entry is erased only if it is still this link, so another link stored since for the same
    // two ends stays. With the ends cleared below, a second call does nothing.
    if (rigidA && rigidA->FindConnection(rigidB) == this)
        rigidA->EraseConnection(rigidB);
    if (rigidB && rigidB->FindConnection(rigidA) == this)
        rigidB->EraseConnection(rigidA);
    rigidA = nullptr;
    rigidB = nullptr;
}

void PrimitiveRigidConnection::Dissolve()
{
    RefPointer<PrimitiveRigidConnection> keep(this);
    // The back pointers go first, so that no primitive connection points to a link that may be
    // destroyed when this method ends.
    for (PrimitiveConnection* connection : primitiveConnections)
        connection->SetPrimitiveRigidConnection(nullptr);
    primitiveConnections.Clear();
    if (RigidConnection* owner = rigidConnection)
    {
        RefPointer<RigidConnection> keepRigid(owner);
        owner->RemovePrimitiveRigidConnection(this);
    }
    Detach();
}

PrimitiveElement* PrimitiveRigidConnection::ElementIn(const PrimitiveConnection* connection,
                                                      const PrimitiveRigidElement* end)
{
    PrimitiveElement* a = connection->GetElementA();
    // Only element A is tested and B is taken otherwise, so one of the two must lie in end.
    return a->GetPrimitiveRigidElement() == end ? a : connection->GetElementB();
}

void PrimitiveRigidConnection::Update()
{
    attributes.Clear();
    if (primitiveConnections.IsEmpty())
    {
        joint.Start(PrimitiveJointType::Rigid, JointFrame{}, JointFrame{});
        return;
    }
    const PrimitiveConnection* first = primitiveConnections[0];
    // Frames are passed in the order rigidA, rigidB, whichever way round the connection holds its
    // elements.
    joint.Start(first->GetJointType(), first->GetJointFrame(ElementIn(first, rigidA)),
                first->GetJointFrame(ElementIn(first, rigidB)));
    // Stops as soon as the joint is rigid; later connections are then not read.
    for (u32 i = 1; i < primitiveConnections.GetSize() && !joint.IsRigid(); ++i)
    {
        const PrimitiveConnection* next = primitiveConnections[i];
        joint.Combine(next->GetJointType(), next->GetJointFrame(ElementIn(next, rigidA)),
                      next->GetJointFrame(ElementIn(next, rigidB)));
    }
    // A rigid link leaves its attributes empty, even if its connections carry limits.
    if (joint.IsRigid())
        return;
    // Counted first so that the list is reserved once: connections with 2, 0 and 1 records reserve
    // 3.
    u32 records = 0;
    for (const PrimitiveConnection* connection : primitiveConnections)
        records += connection->GetAttributes().GetSize();
    attributes.Reserve(records);
    for (const PrimitiveConnection* connection : primitiveConnections)
    {
        // True when the connection's element A lies on the rigidB side; the record's sides are
        // then exchanged, so that the gathered records all follow the link's own order.
        const bool swap = connection->GetElementA()->GetPrimitiveRigidElement() != rigidA;
        for (const ConnectionFieldAttributes& record : connection->GetAttributes())
        {
            ConnectionFieldAttributes placed;
            ConnectionFieldAttributes::Transform(record, swap, connection->GetElementA()->GetStoredTransformation(),
                                                 connection->GetElementB()->GetStoredTransformation(), placed);
            attributes.Append(placed);
        }
    }
}

JointFrame PrimitiveRigidConnection::GetJointFrame(const PrimitiveRigidElement* side) const
{
    // Any side other than rigidA is taken as rigidB, so side must be one of the two ends.
    const JointFrame& frame = side == rigidA ? joint.GetSideA() : joint.GetSideB();
    return frame.TransformedBy(side->GetTransformation());
}

} // namespace VARO
