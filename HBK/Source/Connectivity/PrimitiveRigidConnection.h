#pragma once

#include "Base/BasicArray.h"
#include "Base/Object.h"
#include "ConnectionFields/ConnectionFieldAttributes.h"
#include "Connectivity/JointCombination.h"

namespace VARO {

class PrimitiveConnection;
class PrimitiveElement;
class PrimitiveRigidElement;
class RigidConnection;

// Every primitive connection between the elements of two primitive rigid elements, and
// the joint they allow together. Held by the connection maps of its two ends.
class PrimitiveRigidConnection : public Object
{
public:
    // Joins the primitive rigid elements of first's two elements.
    explicit PrimitiveRigidConnection(PrimitiveConnection* first);
    ~PrimitiveRigidConnection() override;

    // Holds connection once, however often it is added. True when the joint type changed
    // or the connection carries limits.
    bool AddPrimitiveConnection(PrimitiveConnection* connection);
    // Takes over other's primitive connections; other leaves both maps and its rigid
    // connection. True when the joint type changed.
    bool Merge(PrimitiveRigidConnection* other);
    // Now joins a and b: leaves the old ends' maps and enters the new ones.
    void SetRigidElements(PrimitiveRigidElement* a, PrimitiveRigidElement* b);
    // Takes connection out. True when none is left: this object then has left both
    // ends and its rigid connection, and the caller drops it.
    bool RemovePrimitiveConnection(PrimitiveConnection* connection);
    // Leaves both ends' maps and clears them.
    void Detach();
    // Lets go of everything: the primitive connections, the rigid connection, both ends.
    void Dissolve();
    void Update();

    // The frame of side's end, placed in side's rigid element.
    JointFrame GetJointFrame(const PrimitiveRigidElement* side) const;
    PrimitiveRigidElement* GetRigidA() const { return rigidA; }
    PrimitiveRigidElement* GetRigidB() const { return rigidB; }
    PrimitiveRigidElement* GetOtherEnd(const PrimitiveRigidElement* end) const
    {
        return end == rigidA ? rigidB : rigidA;
    }
    const BasicArray<PrimitiveConnection*>& GetPrimitiveConnections() const { return primitiveConnections; }
    u32 GetJointType() const { return joint.GetType(); }
    const JointFrame& GetFrameA() const { return joint.GetSideA(); }
    const JointFrame& GetFrameB() const { return joint.GetSideB(); }
    const BasicArray<ConnectionFieldAttributes>& GetAttributes() const { return attributes; }
    RigidConnection* GetRigidConnection() const { return rigidConnection; }
    void SetRigidConnection(RigidConnection* owner) { rigidConnection = owner; }

private:
    void Register();
    // The one of connection's two elements that lies in end.
    static PrimitiveElement* ElementIn(const PrimitiveConnection* connection, const PrimitiveRigidElement* end);

    BasicArray<PrimitiveConnection*> primitiveConnections;
    PrimitiveRigidElement* rigidA = nullptr;
    PrimitiveRigidElement* rigidB = nullptr;
    JointCombination joint;
    RigidConnection* rigidConnection = nullptr;
    BasicArray<ConnectionFieldAttributes> attributes;
};

} // namespace VARO
