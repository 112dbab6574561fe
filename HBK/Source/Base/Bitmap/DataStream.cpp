/*
 * Builds byte blocks that free themselves with the stream when it owns them; CreateCopy fills a
 * block made by Create.
 */
#include "Base/Bitmap/DataStream.h"

#include <cstring>

namespace VARO {

DataStream::DataStream(u8* bytes, u32 byteCount, bool ownsBytes)
    : data(bytes), size(byteCount), owns(ownsBytes)
{
}

DataStream::~DataStream()
{
    if (owns)
        delete[] data;
}

RefPointer<DataStream> DataStream::Create(u32 size)
{
    // A zero size still allocates one byte, while the stream reports 0.
    u8* block = new u8[size == 0 ? 1 : size]();
    return Make<DataStream>(block, size, true);
}

RefPointer<DataStream> DataStream::CreateCopy(const void* bytes, u32 size)
{
    RefPointer<DataStream> stream = Create(size);
    if (size != 0)
        std::memcpy(stream->GetData(), bytes, size);
    return stream;
}

} // namespace VARO
