#pragma once

#include "Base/AString.h"
#include "Base/BasicArray.h"
#include "Base/String.h"
#include "Base/Types.h"

namespace VARO {

// Member names: paths inside the archive, components joined by "/", a
// trailing "/" for a directory member.
class ZipMemberName
{
public:
    // Text of stored name bytes: UTF-8 when they are valid UTF-8, else each
    // byte as one character (old archives with code-page names stay readable).
    static String Decode(const u8* bytes, u32 count);
    // The UTF-8 bytes of a path; `utf8Flag` tells whether the name needs the
    // UTF-8 flag (it holds characters outside ASCII).
    static AString Encode(const String& path, bool& utf8Flag);
    // Splits a stored name into its components. False for a name that could
    // reach outside the archive's folder or is malformed: empty, a leading
    // "/", an empty component, ".", "..", a backslash or NUL.
    static bool Split(const String& name, BasicArray<String>& components, bool& isDirectory);
};

} // namespace VARO
