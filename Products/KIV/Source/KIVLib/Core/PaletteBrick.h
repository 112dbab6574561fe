#pragma once

#include "Base/Object.h"
#include "Base/String.h"

namespace VARO {

// What a placed brick keeps of the palette brick it was made from; the palettes' bricks
// implement it.
class PaletteBrick : public virtual Object
{
public:
    virtual const String& GetItemNos() const = 0;
    ~PaletteBrick() override = default;
};

} // namespace VARO
