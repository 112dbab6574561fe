/*
 * Grows the stream's vector, which may move it, so fetch GetData again after each Append.
 */
#include "Base/Bitmap/DataStreamWithDataRef.h"

namespace VARO {

void DataStreamWithDataRef::Append(const void* data, u32 size)
{
    if (!data || size == 0)
        return;
    const u8* first = static_cast<const u8*>(data);
    bytes.insert(bytes.end(), first, first + size);
}

} // namespace VARO
