#pragma once

#include "Base/BasicArray.h"
#include "Base/RefPointer.h"
#include "Base/String.h"
#include "Connectivity/AbstractBrick.h"
#include "Connectivity/BehaviorElement.h"
#include "Connectivity/ElementType.h"
#include "Connectivity/Part.h"
#include "Connectivity/PrimitiveConnectionInfo.h"

namespace VARO {

// A placed brick: its parts in order. Made only by the creator.
class Brick : public AbstractBrick, public BehaviorElement
{
public:
    explicit Brick(u32 designID);

    u32 GetDesignID() override { return designID; }
    u32 GetNumberOfParts() override { return parts.GetSize(); }
    Part* GetPart(u32 index) override;
    u32 GetType() override { return ElementType::Brick; }
    // The union of its parts' boxes.
    void GetBoundingBox(BoundingBox& box, bool world) override;
    // The scene of its first part.
    Scene* GetScene() override;

    // Hides or shows every part's elements; in a scene that tracks hidden changes the
    // rigid elements hear of it.
    void SetHidden(bool hide);
    bool IsHidden() const { return hidden; }
    // The connections between the brick's own elements, for a brick not yet inserted
    // (its elements' stored transformations are world transformations).
    void GetInternalConnections(BasicArray<PrimitiveConnectionInfo>& out);

    const String& GetItemNos() const { return itemNos; }
    void SetItemNos(const String& text) { itemNos = text; }
    const BasicArray<RefPointer<Part>>& GetParts() const { return parts; }

private:
    friend class Part;

    // Only Part::SetBrick moves parts between bricks.
    void AppendPart(Part* part);
    void RemovePart(Part* part);

    BasicArray<RefPointer<Part>> parts;
    u32 designID;
    String itemNos;
    bool hidden = false;
};

} // namespace VARO
