#pragma once

#include "Base/BasicArray.h"
#include "Base/Geometry/BoundingBox.h"
#include "Base/Geometry/Matrix3D.h"
#include "Base/Geometry/Sphere.h"
#include "Base/RefPointer.h"
#include "Connectivity/ConnectionMap.h"
#include "Connectivity/Element.h"
#include "Connectivity/RigidConnection.h"
#include "PhysicsInterfaces/BaseBrickPhysicsRigidElement.h"
#include "PhysicsInterfaces/InterfacePointer.h"

namespace VARO {

class HingedElement;
class PrimitiveRigidElement;
class RigidElementIndex;

// Bricks that cannot move against each other: one physics body.
class RigidElement : public Element, private BaseBrickPhysicsRigidElement::MoveObserver
{
public:
    // Takes over the physics rigid element (already standing in the scene's physics).
    explicit RigidElement(InterfacePointer<BaseBrickPhysicsRigidElement> physics);
    ~RigidElement() override;

    void GetBoundingBox(BoundingBox& box, bool world) override;
    Scene* GetScene() override;
    // Takes the body out of the physics scene while the element still exists.
    void FinalRelease() override;

    // Places it at its present world transformation and puts its primitives into the body.
    void AddPrimitiveRigidElement(PrimitiveRigidElement* element);
    // A held primitive rigid element grew: the bounds follow and the scene hears of it.
    void OnPrimitiveRigidElementChanged(PrimitiveRigidElement* element);
    // Merges the two into the one with more primitive rigid elements (other on a tie)
    // and returns it; the hinged elements merge too. The survivor's rigid connections go
    // to changedRigidConnections.
    RigidElement* Merge(RigidElement* other,
                        BasicArray<RefPointer<RigidConnection>>& changedRigidConnections);
    // A part split off one of its primitive rigid elements: same placement, same body.
    void AppendSplitPart(PrimitiveRigidElement* element);
    // After groups were split or removed: splits into the rigidly joined parts, each
    // with a body of its own. The hinged element goes to hingedToSplit when this was
    // emptied or split; rigid connections made anew go to changedRigidConnections.
    void SplitIntoConnectedParts(HingedElement*& hingedToSplit,
                                 BasicArray<RefPointer<RigidConnection>>& changedRigidConnections);
    // Takes element out (unordered) without touching its links or the body.
    void RemovePrimitiveRigidElement(PrimitiveRigidElement* element);
    // Recomputes the box and sphere from the primitive rigid elements.
    void RecomputeBounds();
    // The body's world transformation.
    void GetWorldTransformation(Matrix3D& out) const;

    HingedElement* GetHingedElement() const { return hingedElement; }
    // Also moves it into the spatial index of owner's scene.
    void SetHingedElement(HingedElement* owner);
    // Where it stands in its hinged element's list, kept by the hinged element.
    u32 GetPositionInHingedElement() const { return positionInHinged; }
    void SetPositionInHingedElement(u32 position) { positionInHinged = position; }
    BaseBrickPhysicsRigidElement* GetPhysicsElement() const { return physicsElement.Get(); }
    const BasicArray<RefPointer<PrimitiveRigidElement>>& GetPrimitiveRigidElements() const
    {
        return primitiveRigidElements;
    }
    const Sphere& GetBoundingSphere() const { return boundingSphere; }
    // The mark of the graph walks.
    bool visited = false;

    // Null when there is none to other.
    RigidConnection* FindConnection(const RigidElement* other) const { return connections.Find(other); }
    // Stores connection under other, releasing what stood there.
    void SetConnection(RigidElement* other, RigidConnection* connection)
    {
        connections.Set(other, connection);
    }
    // Forgets the connection to other in this map only.
    void EraseConnection(const RigidElement* other) { connections.Erase(other); }
    const ConnectionMap<RigidElement, RigidConnection>& GetConnections() const { return connections; }

private:
    friend class RigidElementIndex;

    void OnBodyMoved() override;
    void BoundsChanged();
    void LeaveIndex();
    void TakeComponent(const BasicArray<RefPointer<PrimitiveRigidElement>>& component);
    void LinkLooseLinks(BasicArray<RefPointer<RigidConnection>>& changedRigidConnections);
    void LeaveScene();
    void TakeOverPrimitiveRigidElements(RigidElement* absorbed, const Matrix3D& toSurvivor);
    void TakeOverConnections(RigidElement* absorbed);

    void PlacePrimitives(PrimitiveRigidElement* element);
    void TakePrimitivesOutOfTheBody();
    void GrowBounds(PrimitiveRigidElement* element);

    HingedElement* hingedElement = nullptr;
    u32 positionInHinged = 0;
    // The index holding it and its slot there, kept by the index.
    RigidElementIndex* index = nullptr;
    u32 indexSlot = 0;
    ConnectionMap<RigidElement, RigidConnection> connections;
    BoundingBox boundingBox;
    Sphere boundingSphere;
    BasicArray<RefPointer<PrimitiveRigidElement>> primitiveRigidElements;
    InterfacePointer<BaseBrickPhysicsRigidElement> physicsElement;
};

} // namespace VARO
