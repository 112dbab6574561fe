/*
 * Cuts a string into fields in one pass, copying each field out of the source bytes.
 */
#include "Base/AStringSplit.h"

#include <cstring>

namespace VARO {

void SplitAStringAtAny(const AString& text, const AString& separators, BasicArray<AString>& fields)
{
    // Neither text nor separators may be an element of fields, since this destroys them before
    // they are read.
    fields.Clear();
    const char* bytes = text.GetData();
    const u32 length = text.GetLength();
    const char* separatorBytes = separators.GetData();
    const u32 separatorCount = separators.GetLength();
    u32 fieldStart = 0;
    for (u32 index = 0; index < length; ++index)
    {
        if (std::memchr(separatorBytes, bytes[index], separatorCount) == nullptr)
            continue;
        fields.Append(AString(bytes + fieldStart, index - fieldStart));
        fieldStart = index + 1;
    }
    // For "a,,b," split at "," fieldStart ends at 5, the length, so nothing follows "b".
    if (fieldStart < length)
        fields.Append(AString(bytes + fieldStart, length - fieldStart));
}

} // namespace VARO
