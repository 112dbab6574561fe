#pragma once

#include "Base/BasicArray.h"
#include "Base/Geometry/Matrix3D.h"
#include "Base/Object.h"
#include "Base/RefPointer.h"
#include "Base/Types.h"
#include "Connectivity/AbstractPaletteBrick.h"
#include "Connectivity/StorageScene2.h"

namespace VARO {

class Brick;
class PaletteBrickPart;

// A brick as it looks outside a scene: the palette brick it stands for, each bone's
// transformation, each surface's material and decoration, and its behaviours. Lists of
// materials, decorations and transformations are either the record's own (one per part)
// or empty, in which case the palette brick's parts answer.
class PrimitiveElementBrick : public virtual Object
{
public:
    using Behaviors = BasicArray<StorageScene2::Behavior>;

    // Orders the records of a count of equal bricks.
    struct BrickLess
    {
        bool operator()(const PrimitiveElementBrick* a, const PrimitiveElementBrick* b) const;
        bool operator()(const RefPointer<PrimitiveElementBrick>& a,
                        const RefPointer<PrimitiveElementBrick>& b) const
        {
            return (*this)(a.Get(), b.Get());
        }
    };

    // brick must not be null; the record shows its default shape at placement.
    PrimitiveElementBrick(AbstractPaletteBrick* brick, const Matrix3D& placement);
    // Records a brick of the scene made from paletteBrick (not null), with own lists of
    // every kind.
    PrimitiveElementBrick(Brick* sceneBrick, AbstractPaletteBrick* paletteBrick);
    PrimitiveElementBrick(const PrimitiveElementBrick& other);
    PrimitiveElementBrick& operator=(const PrimitiveElementBrick&) = delete;

    AbstractPaletteBrick* GetPaletteBrick() const { return paletteBrick.Get(); }
    u32 GetNumberOfParts() const { return paletteBrick->GetNumberOfParts(); }
    // i below the palette brick's part count, here and in the three list readers.
    PaletteBrickPart* GetPart(u32 i) const;
    const BasicArray<Matrix3D>& GetPartTransformations(u32 i) const;
    const BasicArray<u32>& GetPartMaterials(u32 i) const;
    const BasicArray<u32>& GetPartDecorations(u32 i) const;
    bool HasOwnMaterials() const { return !partMaterials.IsEmpty(); }
    bool HasOwnDecorations() const { return !partDecorations.IsEmpty(); }

    const Behaviors& GetBehaviors() const { return behaviors; }
    // Any index; a shared empty list where the record holds none.
    const Behaviors& GetPartBehaviors(u32 part) const;
    const Behaviors& GetBoneBehaviors(u32 part, u32 bone) const;

    bool IsFlexible() const { return paletteBrick->IsFlexible(); }
    // The same palette brick object and the same reported materials on every part.
    bool IsSameAs(const PrimitiveElementBrick& other) const;

    void SetDefaultTransformations(const Matrix3D& placement);
    void SetAllMaterials(u32 materialID);
    // part below the palette brick's part count.
    void SetPartDecoration(u32 part, u32 surface, u32 decorationID);
    void ClearPartDecoration(u32 part, u32 surface);

private:
    template <class T> void ResizeToPartCount(BasicArray<BasicArray<T>>& lists) const;
    // Which of the two orders first by reported materials, part by part: <0, 0 or >0.
    static int CompareMaterials(const PrimitiveElementBrick& a, const PrimitiveElementBrick& b);
    static const Behaviors& EmptyBehaviors();

    RefPointer<AbstractPaletteBrick> paletteBrick;
    BasicArray<BasicArray<Matrix3D>> partTransformations;
    BasicArray<BasicArray<u32>> partMaterials;
    BasicArray<BasicArray<u32>> partDecorations;
    Behaviors behaviors;
    BasicArray<Behaviors> partBehaviors;
    BasicArray<BasicArray<Behaviors>> boneBehaviors;
};

} // namespace VARO
