#pragma once

#include "Base/Types.h"

namespace VARO {

class String;

// A 128-bit unique identifier, or none. Its text form is 36 characters: 32 upper-case
// hexadecimal digits in groups of 8, 4, 4, 4 and 12 joined by hyphens.
class Guid
{
public:
    Guid() = default;

    void Generate();
    bool IsNull() const;
    // Empties out; a null identifier gives the empty text.
    void ToString(String& out) const;

    bool operator==(const Guid& other) const;
    bool operator!=(const Guid& other) const { return !(*this == other); }

private:
    friend bool FromString(Guid& guid, const String& text, u32& pos);

    // All zero stands for no identifier: the nil identifier is never held.
    u8 bytes[16] = {};
};

String& operator<<(String& text, const Guid& guid);
// Appends the guid's text.
void ToString(const Guid& guid, String& out);
// Reads the 36 characters at pos, in either letter case; fails, leaving the guid null, on
// shorter text, text that is no identifier, and the nil identifier.
bool FromString(Guid& guid, const String& text, u32& pos);

} // namespace VARO
