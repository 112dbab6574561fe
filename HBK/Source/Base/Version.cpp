/*
 * Compares version numbers and converts them to and from dotted text. The six operators compare
 * the same tuple of four parts, so they agree on the order. FromString reads major first and each
 * further part only after a dot.
 */
#include "Base/Version.h"

#include "Base/String.h"

#include <tuple>

namespace VARO {

namespace {

auto AsTuple(const Version& v)
{
    return std::tie(v.major, v.minor, v.revision, v.build);
}

bool ReadPart(u32& part, const String& text, u32& pos)
{
    // Parsed into a local, so a failed read leaves the part as it was.
    u32 value = 0;
    if (!text.ParseUInt32(value, pos))
        return false;
    part = value;
    return true;
}

} // namespace

bool operator==(const Version& a, const Version& b)
{
    return AsTuple(a) == AsTuple(b);
}

bool operator!=(const Version& a, const Version& b)
{
    return AsTuple(a) != AsTuple(b);
}

bool operator<(const Version& a, const Version& b)
{
    return AsTuple(a) < AsTuple(b);
}

bool operator<=(const Version& a, const Version& b)
{
    return AsTuple(a) <= AsTuple(b);
}

bool operator>(const Version& a, const Version& b)
{
    return AsTuple(a) > AsTuple(b);
}

bool operator>=(const Version& a, const Version& b)
{
    return AsTuple(a) >= AsTuple(b);
}

void ToString(const Version& version, String& out)
{
    out.Append(version.major);
    if (version.minor != 0 || version.revision != 0 || version.build != 0)
        out.Append('.').Append(version.minor);
    if (version.revision != 0 || version.build != 0)
        out.Append('.').Append(version.revision);
    if (version.build != 0)
        out.Append('.').Append(version.build);
}

bool FromString(Version& version, const String& text, u32& pos)
{
    if (!ReadPart(version.major, text, pos))
        return false;
    u32* const laterParts[3] = {&version.minor, &version.revision, &version.build};
    for (u32* part : laterParts)
    {
        // A missing dot ends the number with success: "1.2" sets major and minor only.
        if (pos >= text.GetLength() || !text.IsCharAt(pos, u'.'))
            return true;
        ++pos;
        if (!ReadPart(*part, text, pos))
            return false;
    }
    return true;
}

} // namespace VARO
