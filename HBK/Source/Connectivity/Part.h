#pragma once

#include "Base/BasicArray.h"
#include "Base/Geometry/Matrix3D.h"
#include "Base/Pair.h"
#include "Base/RefPointer.h"
#include "BrickDatabase/Primitive.h"
#include "Connectivity/AbstractPart.h"
#include "Connectivity/BehaviorElement.h"
#include "Connectivity/ElementType.h"

namespace VARO {

class Brick;
class BrickGroup;
class PrimitiveElement;

// One primitive of the brick database in a brick, with its materials, decorations and
// one element slot per bone. Made only by the creator.
class Part : public AbstractPart, public BehaviorElement
{
public:
    // The transparency mark that grid points keep per surface.
    static constexpr u32 TransparentMark = 0x100;

    explicit Part(Primitive* primitive);
    ~Part() override;

    u32 GetDesignID() override;
    u32 GetNumberOfMaterials() override { return materials.GetSize(); }
    u32 GetMaterial(u32 index) override;
    u32 GetDecoration(u32 index) override;
    bool IsFlexible() override;
    u32 GetType() override { return ElementType::Part; }
    // The bones' boxes placed at their elements' world transformations, whatever the flag.
    void GetBoundingBox(BoundingBox& box, bool world) override;
    // The scene of the element in slot 0.
    Scene* GetScene() override;
    // Surfaces whose material changed between transparent and not, one entry per
    // surface: (true, TransparentMark or 0), else (false, 0).
    virtual void OnMaterialsChanged(const BasicArray<Pair<bool, u32>>& changes);
    // Indices of the decoration surfaces whose number changed, increasing.
    virtual void OnDecorationsChanged(const BasicArray<u32>& changedSurfaces);

    // A single element: the primitive's box and that element's world transformation;
    // several: the world box and the identity.
    void GetOrientedBoundingBox(BoundingBox& box, Matrix3D& transformation);
    void SetSubMaterial(u32 surface, u32 material);
    // materials must have at least GetNumberOfMaterials entries.
    void SetMaterials(const BasicArray<u32>& newMaterials);
    void SetDecorations(const BasicArray<u32>& newDecorations);
    // Called after materials and decorations of a new part are set; nothing to finish.
    void EndDecorationUpdate() {}
    void SetGroup(BrickGroup* newGroup);
    // Null takes the part out of its brick.
    void SetBrick(Brick* newBrick);
    // Puts an element into its bone's slot (what was there is released).
    void SetElement(u32 bone, PrimitiveElement* element);

    Primitive* GetPrimitive() const { return primitive.Get(); }
    Brick* GetBrick() const { return brick; }
    BrickGroup* GetGroup() const { return group; }
    const BasicArray<RefPointer<PrimitiveElement>>& GetElements() const { return elements; }
    const BasicArray<u32>& GetMaterials() const { return materials; }
    const BasicArray<u32>& GetDecorations() const { return decorations; }
    bool IsHidden() const { return hidden; }
    // The brick's copy; only Brick::SetHidden writes it.
    void SetHiddenFlag(bool hide) { hidden = hide; }

private:
    bool IsTransparent(u32 material) const;
    // Sets one surface as the redirect table says; records transparency changes.
    bool SetSurface(u32 surface, u32 material, BasicArray<Pair<bool, u32>>& changes);
    bool SetEntry(u32 entry, u32 material, BasicArray<Pair<bool, u32>>& changes);
    BasicArray<Pair<bool, u32>> NoChanges() const;

    Brick* brick = nullptr;
    BrickGroup* group = nullptr;
    RefPointer<Primitive> primitive;
    BasicArray<RefPointer<PrimitiveElement>> elements;
    BasicArray<u32> materials;
    BasicArray<u32> decorations;
    bool hidden = false;
};

} // namespace VARO
