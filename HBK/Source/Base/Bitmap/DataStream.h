#pragma once

#include "Base/Bitmap/DataStreamInterface.h"
#include "Base/Object.h"
#include "Base/RefPointer.h"

namespace VARO {

// A counted block of bytes. A stream that owns its block frees it (array
// delete) when it is destroyed. Writers fill the block and then set the size
// to what they wrote; the size on entry is the block's capacity.
class DataStream : public DataStreamInterface, public virtual Object
{
public:
    DataStream(u8* data, u32 size, bool owns);
    ~DataStream() override;
    DataStream(const DataStream&) = delete;
    DataStream& operator=(const DataStream&) = delete;

    // A new zero-filled block of `size` bytes that the stream owns.
    static RefPointer<DataStream> Create(u32 size);
    // A stream that owns a copy of the bytes.
    static RefPointer<DataStream> CreateCopy(const void* bytes, u32 size);

    u8* GetData() const override { return data; }
    u32 GetSize() const override { return size; }
    void SetSize(u32 newSize) { size = newSize; }
    bool OwnsData() const { return owns; }

private:
    u8* data;
    u32 size;
    bool owns;
};

} // namespace VARO
