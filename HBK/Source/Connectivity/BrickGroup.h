#pragma once

#include "Base/BasicArray.h"
#include "Base/Geometry/Matrix3D.h"
#include "Base/Geometry/Vector3.h"
#include "Base/RefPointer.h"
#include "Base/String.h"
#include "Connectivity/BehaviorElement.h"
#include "Connectivity/ElementType.h"
#include "Connectivity/Part.h"

namespace VARO {

class Part;

// A group the user made: parts and sub-groups. A part is in at most one group.
class BrickGroup : public BehaviorElement
{
public:
    explicit BrickGroup(Scene* owner) : scene(owner) {}

    u32 GetType() override { return ElementType::BrickGroup; }
    // The union of its parts' and then its sub-groups' boxes.
    void GetBoundingBox(BoundingBox& box, bool world) override;
    Scene* GetScene() override { return scene; }
    // A group put back into a scene (undo) takes that scene.
    void SetScene(Scene* owner) { scene = owner; }

    // Neither touches the part's group field: Part::SetGroup does. A part already in the
    // group is not added again.
    void AddPart(Part* part);
    // The last part takes the removed one's place.
    void RemovePart(Part* part);
    bool ContainsPart(Part* part, bool recursive) const;
    // Its own parts, then depth first the sub-groups' parts.
    void CollectParts(BasicArray<RefPointer<Part>>& out) const;
    // Moves the parts that are nowhere in this group into it; records what an undo needs.
    void AddParts(const BasicArray<RefPointer<Part>>& parts, BasicArray<RefPointer<Part>>* addedParts,
                  BasicArray<RefPointer<BrickGroup>>* previousGroups);
    // Moves the parts that are somewhere in this group to its parent.
    void RemoveParts(const BasicArray<RefPointer<Part>>& parts, BasicArray<RefPointer<Part>>* removedParts,
                     BasicArray<RefPointer<BrickGroup>>* previousGroups);
    // Null makes the group a top-level group of its scene.
    void SetParentGroup(BrickGroup* newParent);

    BrickGroup* GetParent() const { return parent; }
    const BasicArray<RefPointer<Part>>& GetParts() const { return parts; }
    const BasicArray<RefPointer<BrickGroup>>& GetGroups() const { return groups; }

    String name;
    Matrix3D transformation;
    Vector3 pivot;

private:
    void MarkChanged();

    Scene* scene;
    BrickGroup* parent = nullptr;
    BasicArray<RefPointer<Part>> parts;
    BasicArray<RefPointer<BrickGroup>> groups;
};

} // namespace VARO
