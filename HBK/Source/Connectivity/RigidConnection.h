#pragma once

#include "Base/BasicArray.h"
#include "Base/Object.h"
#include "Connectivity/JointCombination.h"
#include "PhysicsInterfaces/InterfacePointer.h"
#include "PhysicsInterfaces/PhysicsConnection.h"

namespace VARO {

class PrimitiveRigidConnection;
class PrimitiveRigidElement;
class RigidElement;

// Every link between the primitive rigid elements of two rigid elements, the joint they
// allow together, and the physics joint made for it. Held by the maps of its two ends.
class RigidConnection : public Object
{
public:
    // Joins the rigid elements of first's two ends.
    explicit RigidConnection(PrimitiveRigidConnection* first);
    ~RigidConnection() override;

    // Appends connection unless it already belongs to a rigid connection. True when the
    // physics joint type changed or the connection carries limits.
    bool AddPrimitiveRigidConnection(PrimitiveRigidConnection* connection);
    // True when none is left: the physics joint is gone, this object has left both ends,
    // and the caller drops it.
    bool RemovePrimitiveRigidConnection(PrimitiveRigidConnection* connection);
    // Takes over other's links; other loses its physics joint and leaves both maps. True
    // when the physics joint type changed.
    bool Merge(RigidConnection* other);
    // Now joins a and b; the physics joint follows to the new bodies.
    void SetRigidElements(RigidElement* a, RigidElement* b);
    // Leaves both ends' maps, clears them and releases the physics joint.
    void Detach();
    // Lets go of everything: the links, the physics joint, both ends.
    void Dissolve();
    void Update();
    void UpdatePhysicsAttributes();

    RigidElement* GetRigidA() const { return rigidA; }
    RigidElement* GetRigidB() const { return rigidB; }
    RigidElement* GetOtherEnd(const RigidElement* end) const { return end == rigidA ? rigidB : rigidA; }
    const BasicArray<PrimitiveRigidConnection*>& GetPrimitiveRigidConnections() const
    {
        return primitiveRigidConnections;
    }
    u32 GetJointType() const { return joint.GetType(); }
    const JointFrame& GetFrameA() const { return joint.GetSideA(); }
    const JointFrame& GetFrameB() const { return joint.GetSideB(); }
    PhysicsConnection* GetPhysicsConnection() const { return physicsConnection.Get(); }
    // 0 when there is no physics joint.
    u32 GetPhysicsType() const { return physicsConnection ? physicsConnection->GetType() : 0; }
    u32 GetAttributeHandleCount() const { return attributeHandles.GetSize(); }
    bool visited = false;

private:
    void Register();
    void ReleasePhysics();
    void MakePhysicsConnection();
    static PrimitiveRigidElement* EndIn(const PrimitiveRigidConnection* link, const RigidElement* end);

    BasicArray<PrimitiveRigidConnection*> primitiveRigidConnections;
    RigidElement* rigidA = nullptr;
    RigidElement* rigidB = nullptr;
    JointCombination joint;
    InterfacePointer<PhysicsConnection> physicsConnection;
    BasicArray<u32> attributeHandles;
};

} // namespace VARO
