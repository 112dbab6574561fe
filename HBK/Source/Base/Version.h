#pragma once

#include "Base/Types.h"

namespace VARO {

class String;

// A four-part version number, compared part by part from major to build. A plain
// structure: callers initialise it, usually to zero.
struct Version
{
    u32 major;
    u32 minor;
    u32 revision;
    u32 build;
};

bool operator==(const Version& a, const Version& b);
bool operator!=(const Version& a, const Version& b);
bool operator<(const Version& a, const Version& b);
bool operator<=(const Version& a, const Version& b);
bool operator>(const Version& a, const Version& b);
bool operator>=(const Version& a, const Version& b);

// Appends the dotted form without trailing zero parts: 1, 1.2, 1.0.0.5.
void ToString(const Version& version, String& out);
// Reads dotted parts at pos; parts after where reading stops keep their values, and a
// failure may leave the parts read before it changed.
bool FromString(Version& version, const String& text, u32& pos);

} // namespace VARO
