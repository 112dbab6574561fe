#pragma once

#include "Base/BasicArray.h"
#include "Base/RefPointer.h"
#include "Connectivity/Element.h"

namespace VARO {

class RigidElement;

// Rigid elements joined by movable connections: the top of a scene's structure.
class HingedElement : public Element
{
public:
    explicit HingedElement(Scene* owner) : scene(owner) {}
    ~HingedElement() override;

    // The union of its rigid elements' boxes.
    void GetBoundingBox(BoundingBox& box, bool world) override;
    Scene* GetScene() override { return scene; }

    void AddRigidElement(RigidElement* element);
    // Takes element out (unordered); its hinged element is cleared.
    void RemoveRigidElement(RigidElement* element);
    // Merges the two into the one with more rigid elements (other on a tie), which it
    // returns; the other leaves the scene's list.
    HingedElement* Merge(HingedElement* other);
    // After rigid elements were split or removed: splits into the parts that rigid
    // connections of any joint hold together; new hinged elements join the scene's list.
    void SplitIntoConnectedParts();
    // Releases the rigid elements, breaking the links back to this one.
    void ReleaseRigidElements();

    const BasicArray<RefPointer<RigidElement>>& GetRigidElements() const { return rigidElements; }
    // Where element stands in the list; npos when it is not there.
    u32 FindRigidElement(const RigidElement* element) const;
    // Where it stands in its scene's list, kept by the scene.
    u32 GetPositionInScene() const { return positionInScene; }
    void SetPositionInScene(u32 position) { positionInScene = position; }

private:
    // Tells the rigid elements from first on where they stand.
    void NumberRigidElements(u32 first);

    Scene* scene;
    u32 positionInScene = 0;
    BasicArray<RefPointer<RigidElement>> rigidElements;
};

} // namespace VARO
