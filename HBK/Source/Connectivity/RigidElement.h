#pragma once

#include "Base/BasicArray.h"
#include "Base/Geometry/BoundingBox.h"
#include "Base/Geometry/Matrix3D.h"
#include "Base/Geometry/Sphere.h"
#include "Base/RefPointer.h"
#include "Connectivity/ConnectedElement.h"
#include "Connectivity/RigidConnection.h"
#include "PhysicsInterfaces/BaseBrickPhysicsRigidElement.h"
#include "PhysicsInterfaces/InterfacePointer.h"

namespace VARO {

class HingedElement;
class PrimitiveRigidElement;
class RigidElementIndex;

// Bricks that cannot move against each other: one physics body.
class RigidElement : public ConnectedElement<RigidElement, RigidConnection>,
                     private BaseBrickPhysicsRigidElement::MoveObserver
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
    void RemoveAllPrimitiveRigidElements();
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

private:
    friend class RigidElementIndex;

    void OnBodyMoved() override;
    void BoundsChanged();
    void LeaveIndex();
    void TakeComponent(const BasicArray<RefPointer<PrimitiveRigidElement>>& component);
    void LinkLooseLinks(BasicArray<RefPointer<RigidConnection>>& changedRigidConnections);
    void LeaveScene();
    void TakeOverPrimitiveRigidElements(RigidElement* absorbed, const Matrix3D& toSurvivor);

    void PlacePrimitives(PrimitiveRigidElement* element);
    void TakePrimitivesOutOfTheBody();
    void GrowBounds(PrimitiveRigidElement* element);

    HingedElement* hingedElement = nullptr;
    u32 positionInHinged = 0;
    // The index holding it and its slot there, kept by the index.
    RigidElementIndex* index = nullptr;
    u32 indexSlot = 0;
    BasicArray<RefPointer<PrimitiveRigidElement>> primitiveRigidElements;
    InterfacePointer<BaseBrickPhysicsRigidElement> physicsElement;
};

} // namespace VARO
