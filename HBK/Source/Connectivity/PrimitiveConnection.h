#pragma once

#include "Base/BasicArray.h"
#include "Base/Geometry/Vector3.h"
#include "Base/Object.h"
#include "ConnectionFields/ConnectionField.h"
#include "Connectivity/ConnectionPairAttributes.h"
#include "Connectivity/JointCombination.h"
#include "Connectivity/PrimitiveConnectionInfo.h"
#include "Connectivity/PrimitiveJointType.h"

namespace VARO {

class PrimitiveElement;
class PrimitiveRigidConnection;

// Everything that joins two primitive elements: one record per connected field pair and
// the joint all the pairs allow together. Held by the connection maps of its two
// elements, one reference each.
class PrimitiveConnection : public Object
{
public:
    struct Connection
    {
        // Always the field of the connection's elementA.
        ConnectionField* fieldA = nullptr;
        ConnectionField* fieldB = nullptr;
        ConnectionField::ConnectionIndices indices;
        ConnectionPairAttributes attributes;
    };

    // Enters itself into both elements' maps (replacing what stood there) and computes
    // the joint from the first pair.
    PrimitiveConnection(const PrimitiveConnectionInfo& info, const ConnectionField::Attributes& attributes);
    ~PrimitiveConnection() override;

    // Adds a pair, found from either side. True when the joint type changed or the pair
    // carries limits: the structure above must then be updated.
    bool AddConnection(const PrimitiveConnectionInfo& info, const ConnectionField::Attributes& attributes);
    // Recomputes the joint type, its frame and its limits from all pairs.
    void ComputeJointAxes();
    // Forgets every pair once the fields were disconnected; the joint stands as it was.
    void ClearConnections() { connections.Clear(); }

    PrimitiveElement* GetElementA() const { return elementA; }
    PrimitiveElement* GetElementB() const { return elementB; }
    // The element on the other side of element.
    PrimitiveElement* GetOtherElement(const PrimitiveElement* element) const
    {
        return element == elementA ? elementB : elementA;
    }
    const BasicArray<Connection>& GetConnections() const { return connections; }
    u32 GetJointType() const { return joint.GetType(); }
    const BasicArray<ConnectionField::Attributes>& GetAttributes() const { return attributes; }
    // In elementA's and elementB's own coordinates.
    const JointFrame& GetFrameA() const { return joint.GetSideA(); }
    const JointFrame& GetFrameB() const { return joint.GetSideB(); }
    // The frame of element's side, placed in element's primitive rigid element.
    JointFrame GetJointFrame(const PrimitiveElement* element) const;
    PrimitiveRigidConnection* GetPrimitiveRigidConnection() const { return primitiveRigidConnection; }
    void SetPrimitiveRigidConnection(PrimitiveRigidConnection* owner) { primitiveRigidConnection = owner; }
    // While non-zero the joint is held as it stands.
    u32 GetLockState() const { return lockState; }
    void SetLockState(u32 state) { lockState = state; }
    // Held rigid by the scene: the joint becomes Rigid without limits.
    void ForceRigid();

private:
    // The joint type a single pair allows on its own.
    static u32 JointTypeOfPair(const Connection& pair);
    // Both sides' frames of one pair, each in its element's coordinates.
    static void GetPairFrames(const Connection& pair, JointFrame& sideA, JointFrame& sideB);
    static void MoveAxlePointsOntoOverlap(const Connection& pair, JointFrame& sideA, JointFrame& sideB);

    BasicArray<Connection> connections;
    PrimitiveElement* elementA = nullptr;
    PrimitiveElement* elementB = nullptr;
    JointCombination joint;
    // Beside the joint, whose size leaves room for it: a model holds a connection per
    // pair of touching bricks.
    u32 lockState = 0;
    PrimitiveRigidConnection* primitiveRigidConnection = nullptr;
    BasicArray<ConnectionField::Attributes> attributes;
};

} // namespace VARO
