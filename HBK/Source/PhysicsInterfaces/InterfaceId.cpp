/*
 * Turns identifier text into 16 bytes, two hexadecimal digits at a time, and compares identifiers
 * by those bytes.
 */
#include "PhysicsInterfaces/InterfaceId.h"

#include "Base/Assertions.h"

#include <cstring>

namespace VARO {

namespace {

int HexDigitValue(char digit)
{
    if (digit >= '0' && digit <= '9')
        return digit - '0';
    if (digit >= 'A' && digit <= 'F')
        return digit - 'A' + 10;
    if (digit >= 'a' && digit <= 'f')
        return digit - 'a' + 10;
    // Lies outside 0 to 15, so FromText can tell a bad character from a digit.
    return -1;
}

} // namespace

InterfaceId InterfaceId::FromText(const char* text)
{
    InterfaceId id;
    u32 filled = 0;
    int high = -1;
    for (const char* cursor = text; *cursor; ++cursor)
    {
        // Dashes are skipped wherever they stand; their positions are not checked.
        if (*cursor == '-')
            continue;
        const int value = HexDigitValue(*cursor);
        VARO_ASSERT(value >= 0, "an interface identifier holds a character that is no hexadecimal digit");
        // A negative high means that the next digit starts a new byte. For "C5", high becomes 12,
        // then 12 * 16 + 5 stores 197.
        if (high < 0)
        {
            high = value;
            continue;
        }
        VARO_ASSERT(filled < 16, "an interface identifier has more than 16 bytes");
        id.bytes[filled++] = static_cast<u8>(high * 16 + value);
        high = -1;
    }
    VARO_ASSERT(filled == 16 && high < 0, "an interface identifier has fewer than 16 bytes");
    return id;
}

bool InterfaceId::operator==(const InterfaceId& other) const
{
    return std::memcmp(bytes, other.bytes, sizeof(bytes)) == 0;
}

} // namespace VARO
