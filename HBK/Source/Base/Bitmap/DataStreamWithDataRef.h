#pragma once

#include "Base/Bitmap/DataStreamInterface.h"
#include "Base/Object.h"

#include <vector>

namespace VARO {

// A read-only view of a growable block of bytes that the stream owns; encoders append to
// it, readers take GetData and GetSize. A new stream is empty.
class DataStreamWithDataRef : public DataStreamInterface, public virtual Object
{
public:
    DataStreamWithDataRef() = default;
    DataStreamWithDataRef(const DataStreamWithDataRef&) = delete;
    DataStreamWithDataRef& operator=(const DataStreamWithDataRef&) = delete;

    // Null while empty.
    u8* GetData() const override { return bytes.empty() ? nullptr : const_cast<u8*>(bytes.data()); }
    u32 GetSize() const override { return static_cast<u32>(bytes.size()); }

    void Append(const void* data, u32 size);

private:
    std::vector<u8> bytes;
};

} // namespace VARO
