#pragma once

#include "Base/BasicArray.h"
#include "Base/Geometry/BoundingBox.h"
#include "Base/Geometry/Matrix3D.h"
#include "Base/Geometry/Sphere.h"
#include "Base/RefPointer.h"
#include "Connectivity/ConnectedElement.h"
#include "Connectivity/ElementSphereGrid.h"
#include "Connectivity/PrimitiveRigidConnection.h"

namespace VARO {

class PrimitiveElement;
class RigidElement;

// Primitive elements welded together; placed inside one rigid element.
class PrimitiveRigidElement : public ConnectedElement<PrimitiveRigidElement, PrimitiveRigidConnection>
{
public:
    PrimitiveRigidElement() { boundingBox.SetEmpty(); }
    explicit PrimitiveRigidElement(const Matrix3D& placement) : transformation(placement) { boundingBox.SetEmpty(); }
    ~PrimitiveRigidElement() override;

    // The union of its elements' boxes, in its own frame or in world coordinates.
    void GetBoundingBox(BoundingBox& box, bool world) override;
    Scene* GetScene() override;
    // Releases the elements it holds, so that no cycle between the levels keeps them.
    void FinalRelease() override;

    // The element becomes part of this one at its present world placement.
    void AddPrimitiveElement(PrimitiveElement* element);
    void GetWorldTransformation(Matrix3D& out) const;
    // Merges the two into the one with more elements (other on a tie) and returns it; the
    // rigid elements merge too. Links whose joint changed go to changedLinks, the rigid
    // connections of the surviving rigid element to changedRigidConnections.
    PrimitiveRigidElement* Merge(PrimitiveRigidElement* other,
                                 BasicArray<RefPointer<PrimitiveRigidConnection>>& changedLinks,
                                 BasicArray<RefPointer<RigidConnection>>& changedRigidConnections);
    // After elements were removed: splits into the rigidly joined parts. The rigid
    // element goes to structureChanged when this was emptied or split (it must split in
    // turn), else to boxChanged.
    void SplitIntoConnectedParts(RigidElement*& structureChanged, RigidElement*& boxChanged);
    // Takes element out without touching its connections; the box is left as it is.
    void RemovePrimitiveElement(PrimitiveElement* element);
    // Takes every element out, as RemovePrimitiveElement does one.
    void RemoveAllPrimitiveElements();
    // Recomputes the box and sphere from the elements.
    void RecomputeBounds();

    RigidElement* GetRigidElement() const { return rigidElement; }
    void SetRigidElement(RigidElement* owner) { rigidElement = owner; }
    // Relative to its rigid element, or world when it is in none.
    const Matrix3D& GetTransformation() const { return transformation; }
    void SetTransformation(const Matrix3D& relative) { transformation = relative; }
    const BasicArray<RefPointer<PrimitiveElement>>& GetPrimitiveElements() const { return primitiveElements; }
    // The positions in GetPrimitiveElements(), ascending, of every element whose sphere may
    // touch volume (in this element's own frame); a superset of those that do. False when
    // the list is better walked whole.
    bool FindElementsNear(const Sphere& volume, std::vector<u32>& positions);
    // One of its elements got a new stored transformation: the grid is stale.
    void OnElementMoved() { elementGrid.Clear(); }

private:
    void TakeComponent(const BasicArray<RefPointer<PrimitiveElement>>& component);
    // Gives every primitive connection between different groups that has no link one.
    void LinkLooseConnections();
    void TakeOverElements(PrimitiveRigidElement* absorbed, const Matrix3D& toSurvivor);
    // Keeps a built grid in step with an element just appended to the list.
    void AppendToElementGrid(PrimitiveElement* element);

    RigidElement* rigidElement = nullptr;
    Matrix3D transformation;
    BasicArray<RefPointer<PrimitiveElement>> primitiveElements;
    // Built on the first pick that needs it; cleared by any change but an append.
    ElementSphereGrid elementGrid;
};

} // namespace VARO
