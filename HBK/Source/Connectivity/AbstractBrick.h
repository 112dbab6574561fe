#pragma once

#include "Base/Object.h"
#include "Base/Types.h"

namespace VARO {

class Part;

// What every brick answers about its design and parts.
class AbstractBrick : public virtual Object
{
public:
    virtual u32 GetDesignID() = 0;
    virtual u32 GetNumberOfParts() = 0;
    // index below GetNumberOfParts.
    virtual Part* GetPart(u32 index) = 0;
    ~AbstractBrick() override = default;
};

} // namespace VARO
