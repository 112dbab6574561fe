/*
 * Turns Lua values into binary strings and back, driven by a format string. Both directions take
 * their options from the same reader, which also tracks the byte order, so an order mark holds
 * until the next one. Numbers pass through 64-bit integers that are written and read byte by byte
 * with shifts, which makes the result independent of the machine unless the format asks for its
 * order. Errors leave at once through Lua, so working state is kept in plain locals and Lua's own
 * buffer.
 */
#include "Script/LuaStringPack.h"

#include <cmath>
#include <cstdint>
#include <cstring>

// Lua errors unwind with longjmp: nothing here owns a destructor.

namespace VARO {

namespace {

// The read position points into the Lua string at argument 1, which stays on the stack and so
// keeps the pointer valid.
struct Format
{
    const char* next;
    bool littleEndian = true;
};

// Stores 1 in two bytes and looks at the first: 01 00 is little-endian, 00 01 is big-endian.
bool MachineIsLittleEndian()
{
    const std::uint16_t probe = 1;
    unsigned char first = 0;
    std::memcpy(&first, &probe, 1);
    return first == 1;
}

// The size in bytes. 0 means the option is no integer, which Pack and Unpack use to pick their
// branch.
int IntegerSize(char option)
{
    switch (option)
    {
    case 'b':
    case 'B':
        return 1;
    case 'h':
    case 'H':
        return 2;
    case 'i':
    case 'I':
        return 4;
    default:
        return 0;
    }
}

bool IsSigned(char option)
{
    return option == 'b' || option == 'h' || option == 'i';
}

// The next value option; order and blank options are applied on the way.
// 0 at the end of the format.
char NextOption(Format& format)
{
    for (;;)
    {
        const char option = *format.next;
        // The pointer is not moved past the closing zero, so asking again at the end gives 0
        // again.
        if (option == '\0')
            return 0;
        ++format.next;
        switch (option)
        {
        case ' ':
            break;
        case '<':
            format.littleEndian = true;
            break;
        case '>':
            format.littleEndian = false;
            break;
        case '=':
            format.littleEndian = MachineIsLittleEndian();
            break;
        default:
            return option;
        }
    }
}

// Writes the low `size` bytes. For 0x0102 in two bytes the shifts are 0 and 8 in little-endian
// order, giving 02 01, and 8 and 0 in big-endian order, giving 01 02.
void WriteUnsigned(luaL_Buffer& buffer, std::uint64_t value, int size, bool littleEndian)
{
    for (int index = 0; index < size; ++index)
    {
        const int shift = 8 * (littleEndian ? index : size - 1 - index);
        luaL_addchar(&buffer, static_cast<char>((value >> shift) & 0xFF));
    }
}

std::uint64_t ReadUnsigned(const unsigned char* bytes, int size, bool littleEndian)
{
    std::uint64_t value = 0;
    for (int index = 0; index < size; ++index)
    {
        const int shift = 8 * (littleEndian ? index : size - 1 - index);
        // Widened before the shift, because shifting a plain int by 32 or more is undefined and
        // 'd' shifts by up to 56.
        value |= static_cast<std::uint64_t>(bytes[index]) << shift;
    }
    return value;
}

// Returns the argument as two's complement bits after checking it against the option's range, for
// example -128 to 127 for 'b' and 0 to 255 for 'B'.
std::uint64_t CheckInteger(lua_State* state, int argument, char option)
{
    const lua_Number number = luaL_checknumber(state, argument);
    const int bits = 8 * IntegerSize(option);
    const double low = IsSigned(option) ? -std::ldexp(1.0, bits - 1) : 0.0;
    const double high = IsSigned(option) ? std::ldexp(1.0, bits - 1) - 1 : std::ldexp(1.0, bits) - 1;
    // NaN fails here because it never equals itself; the infinities pass and are stopped by the
    // range check.
    luaL_argcheck(state, std::floor(number) == number, argument, "number has no integer representation");
    luaL_argcheck(state, number >= low && number <= high, argument, "integer overflow");
    // The signed step is needed because converting a negative double straight to unsigned is
    // undefined. -1 becomes all one bits, of which 'b' writes FF.
    return static_cast<std::uint64_t>(static_cast<std::int64_t>(number));
}

// Only options that take a value move `argument` on, so 'x' uses none. Arguments left over at the
// end are ignored.
int Pack(lua_State* state)
{
    Format format{luaL_checkstring(state, 1)};
    int argument = 2;
    luaL_Buffer buffer;
    // The buffer may keep pieces on top of the Lua stack while it is filled, so arguments are read
    // by their index from the bottom.
    luaL_buffinit(state, &buffer);
    for (char option = NextOption(format); option != 0; option = NextOption(format))
    {
        if (IntegerSize(option) != 0)
        {
            WriteUnsigned(buffer, CheckInteger(state, argument++, option), IntegerSize(option),
                          format.littleEndian);
        }
        else if (option == 'f')
        {
            // Narrowing loses precision, so 0.1 does not come back as exactly the same number.
            const float value = static_cast<float>(luaL_checknumber(state, argument++));
            std::uint32_t bits = 0;
            std::memcpy(&bits, &value, sizeof(bits));
            WriteUnsigned(buffer, bits, 4, format.littleEndian);
        }
        else if (option == 'd')
        {
            const double value = luaL_checknumber(state, argument++);
            std::uint64_t bits = 0;
            std::memcpy(&bits, &value, sizeof(bits));
            WriteUnsigned(buffer, bits, 8, format.littleEndian);
        }
        else if (option == 'z')
        {
            std::size_t length = 0;
            const char* text = luaL_checklstring(state, argument, &length);
            // Unpack stops at the first zero, so a zero inside the text would cut it short: "a\0b"
            // has length 3 but strlen 1 and is refused.
            luaL_argcheck(state, std::strlen(text) == length, argument, "string contains zeros");
            ++argument;
            luaL_addlstring(&buffer, text, length);
            luaL_addchar(&buffer, '\0');
        }
        else if (option == 's')
        {
            std::size_t length = 0;
            const char* text = luaL_checklstring(state, argument, &length);
            luaL_argcheck(state, length <= 0xFFFFFFFFu, argument, "string length does not fit in 32 bits");
            ++argument;
            // The length in front lets the text hold zeros; "hi" becomes 02 00 00 00 68 69 in
            // little-endian order.
            WriteUnsigned(buffer, length, 4, format.littleEndian);
            luaL_addlstring(&buffer, text, length);
        }
        else if (option == 'x')
        {
            luaL_addchar(&buffer, '\0');
        }
        else
        {
            return luaL_error(state, "invalid format option '%c'", option);
        }
    }
    luaL_pushresult(&buffer);
    return 1;
}

// Raises unless `size` bytes remain after `position` (0-based).
void CheckRemaining(lua_State* state, std::size_t length, std::size_t position, std::size_t size)
{
    // Subtracting avoids the overflow that position + size could have, and the first test keeps
    // the subtraction from wrapping. With 10 bytes and position 8, a size of 4 exceeds the 2 left
    // and raises.
    if (position > length || size > length - position)
        luaL_argerror(state, 2, "data string too short");
}

// Leaves each value on the stack as it is read and puts the next position on top. For "<Hx" and
// the bytes 01 00 00 it returns 1 and 4.
int Unpack(lua_State* state)
{
    Format format{luaL_checkstring(state, 1)};
    std::size_t length = 0;
    const char* data = luaL_checklstring(state, 2, &length);
    lua_Integer start = luaL_optinteger(state, 3, 1);
    // Counts from the end: -1 on 5 bytes becomes 5, the last byte.
    if (start < 0)
        start += static_cast<lua_Integer>(length) + 1;
    // One past the last byte is allowed, so reading can resume where the data ended; 0 is refused.
    luaL_argcheck(state, start >= 1 && static_cast<std::size_t>(start) <= length + 1, 3,
                  "initial position out of string");
    std::size_t position = static_cast<std::size_t>(start - 1);
    // Read as unsigned, since a negative char would spread its sign into the higher bytes when
    // widened.
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(data);
    int results = 0;
    for (char option = NextOption(format); option != 0; option = NextOption(format))
    {
        // One slot is for this round's value, the other for the final position, which is pushed
        // without a check.
        luaL_checkstack(state, 2, "too many results");
        if (IntegerSize(option) != 0)
        {
            const int size = IntegerSize(option);
            CheckRemaining(state, length, position, size);
            std::uint64_t value = ReadUnsigned(bytes + position, size, format.littleEndian);
            position += size;
            // A set sign bit means 2^(8 * size) must be taken off: for 'b', FF is 255 - 256 = -1
            // and 80 is 128 - 256 = -128.
            const std::uint64_t signBit = std::uint64_t(1) << (8 * size - 1);
            if (IsSigned(option) && (value & signBit) != 0)
                lua_pushnumber(state, static_cast<lua_Number>(static_cast<std::int64_t>(value) -
                                                              static_cast<std::int64_t>(signBit << 1)));
            else
                lua_pushnumber(state, static_cast<lua_Number>(value));
            ++results;
        }
        else if (option == 'f')
        {
            CheckRemaining(state, length, position, 4);
            const std::uint32_t bits =
                static_cast<std::uint32_t>(ReadUnsigned(bytes + position, 4, format.littleEndian));
            float value = 0;
            std::memcpy(&value, &bits, sizeof(value));
            position += 4;
            lua_pushnumber(state, value);
            ++results;
        }
        else if (option == 'd')
        {
            CheckRemaining(state, length, position, 8);
            const std::uint64_t bits = ReadUnsigned(bytes + position, 8, format.littleEndian);
            double value = 0;
            std::memcpy(&value, &bits, sizeof(value));
            position += 8;
            lua_pushnumber(state, value);
            ++results;
        }
        else if (option == 'z')
        {
            CheckRemaining(state, length, position, 0);
            const void* end = std::memchr(data + position, '\0', length - position);
            if (end == nullptr)
                return luaL_argerror(state, 2, "unfinished string for format 'z'");
            const std::size_t textLength = static_cast<const char*>(end) - (data + position);
            lua_pushlstring(state, data + position, textLength);
            // The extra one skips the closing zero.
            position += textLength + 1;
            ++results;
        }
        else if (option == 's')
        {
            CheckRemaining(state, length, position, 4);
            const std::size_t textLength = ReadUnsigned(bytes + position, 4, format.littleEndian);
            position += 4;
            // The length comes from the data itself, so it is checked against what is left before
            // any text is read.
            CheckRemaining(state, length, position, textLength);
            lua_pushlstring(state, data + position, textLength);
            position += textLength;
            ++results;
        }
        else if (option == 'x')
        {
            CheckRemaining(state, length, position, 1);
            ++position;
        }
        else
        {
            return luaL_error(state, "invalid format option '%c'", option);
        }
    }
    // Converted back to counting from 1, so a script can pass it as the start of the next call.
    lua_pushinteger(state, static_cast<lua_Integer>(position) + 1);
    return results + 1;
}

} // namespace

void OpenStringPackLibrary(lua_State* state)
{
    lua_getglobal(state, "string");
    // Without a `string` table nothing is added and the stack is left as it was.
    if (!lua_istable(state, -1))
    {
        lua_pop(state, 1);
        return;
    }
    lua_pushcfunction(state, Pack);
    lua_setfield(state, -2, "pack");
    lua_pushcfunction(state, Unpack);
    lua_setfield(state, -2, "unpack");
    lua_pop(state, 1);
}

} // namespace VARO
