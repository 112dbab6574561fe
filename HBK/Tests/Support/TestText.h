#pragma once

#include "Base/AString.h"
#include "Base/String.h"

#include <string>

namespace VARO {

// The UTF-8 text of a string, for comparisons and messages in tests.
inline std::string ToStd(const String& text)
{
    const AString utf8 = text.ToUTF8();
    return std::string(utf8.GetData(), utf8.GetLength());
}

// The bytes of a byte string, embedded zeros included.
inline std::string ToStd(const AString& bytes)
{
    return std::string(bytes.GetData(), bytes.GetLength());
}

} // namespace VARO
