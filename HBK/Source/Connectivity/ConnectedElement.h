#pragma once

#include "Base/BasicArray.h"
#include "Base/Geometry/BoundingBox.h"
#include "Base/Geometry/Matrix3D.h"
#include "Base/Geometry/Sphere.h"
#include "Base/RefPointer.h"
#include "Connectivity/ConnectionMap.h"
#include "Connectivity/Element.h"

namespace VARO {

// The bookkeeping the welded levels of the structure keep alike: the connections to their
// peers by peer, their bounds in their own frame and the mark of the graph walks. Self
// provides GetWorldTransformation; Connection provides Dissolve, Merge and SetRigidElements.
template <class Self, class Connection> class ConnectedElement : public Element
{
public:
    // Null when there is none to other.
    Connection* FindConnection(const Self* other) const { return connections.Find(other); }
    // Stores connection under other, releasing what stood there.
    void SetConnection(Self* other, Connection* connection) { connections.Set(other, connection); }
    // Forgets the connection to other in this map only.
    void EraseConnection(const Self* other) { connections.Erase(other); }
    const ConnectionMap<Self, Connection>& GetConnections() const { return connections; }
    const Sphere& GetBoundingSphere() const { return boundingSphere; }
    // The mark of the graph walks.
    bool visited = false;

protected:
    void DissolveConnections()
    {
        while (!connections.IsEmpty())
            connections.GetConnection(0)->Dissolve();
    }

    // The box in the own frame, or placed in world coordinates; an empty element's box
    // stays where it is.
    void GetPlacedBox(BoundingBox& box, bool world, bool empty) const
    {
        box = boundingBox;
        if (!world || empty)
            return;
        Matrix3D placement;
        static_cast<const Self*>(this)->GetWorldTransformation(placement);
        box = boundingBox * placement;
    }

    // Takes over absorbed's connections: one between the two dissolves, one to a peer both
    // reach merges into the survivor's (listed in merged when that changed it).
    void TakeOverConnections(Self* absorbed, BasicArray<RefPointer<Connection>>* merged)
    {
        Self* self = static_cast<Self*>(this);
        while (!absorbed->connections.IsEmpty())
        {
            RefPointer<Connection> connection(absorbed->connections.GetConnection(0));
            Self* far = absorbed->connections.GetKey(0);
            if (far == self)
                connection->Dissolve();
            else if (Connection* existing = connections.Find(far))
            {
                if (existing->Merge(connection.Get()) && merged)
                    merged->AppendUnique(RefPointer<Connection>(existing));
            }
            else
                connection->SetRigidElements(self, far);
        }
    }

    ConnectionMap<Self, Connection> connections;
    BoundingBox boundingBox;
    Sphere boundingSphere;
};

} // namespace VARO
