#pragma once

#include "Base/Object.h"
#include "Base/Types.h"

namespace VARO {

// What every part answers about its design, materials and decorations.
class AbstractPart : public virtual Object
{
public:
    virtual u32 GetDesignID() = 0;
    virtual u32 GetNumberOfMaterials() = 0;
    // index below GetNumberOfMaterials; 0 in a surface's entry means the main material.
    virtual u32 GetMaterial(u32 index) = 0;
    // 0 beyond the decorations.
    virtual u32 GetDecoration(u32 index) = 0;
    virtual bool IsFlexible() = 0;
    ~AbstractPart() override = default;
};

} // namespace VARO
