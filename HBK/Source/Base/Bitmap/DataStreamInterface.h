#pragma once

#include "Base/Types.h"

namespace VARO {

// A block of bytes in memory.
class DataStreamInterface
{
public:
    virtual u8* GetData() const = 0;
    virtual u32 GetSize() const = 0;
    virtual ~DataStreamInterface() = default;
};

} // namespace VARO
