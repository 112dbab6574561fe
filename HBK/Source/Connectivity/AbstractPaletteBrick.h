#pragma once

#include "Base/Object.h"
#include "Base/String.h"
#include "Base/Types.h"

namespace VARO {

class PaletteBrickPart;

// What the scene's brick records read of a palette brick; the palette's bricks implement
// it one level up.
class AbstractPaletteBrick : public virtual Object
{
public:
    // The text that identifies and orders palette bricks.
    virtual const String& GetKey() const = 0;
    virtual const String& GetItemNos() const = 0;
    virtual u32 GetNumberOfParts() = 0;
    // index below GetNumberOfParts.
    virtual PaletteBrickPart* GetPart(u32 index) = 0;
    // Any part with more than one bone.
    virtual bool IsFlexible() const = 0;
    ~AbstractPaletteBrick() override = default;
};

} // namespace VARO
