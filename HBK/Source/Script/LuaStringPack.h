#pragma once

#include <lua.hpp>

namespace VARO {

// Adds string.pack(format, ...) -> string and string.unpack(format, data
// [, position]) -> values..., next position (positions from 1; a negative
// one counts from the end). Format characters:
//   <  little-endian (the default)   >  big-endian   =  the machine's order
//   b B  signed / unsigned 8-bit integer
//   h H  signed / unsigned 16-bit integer
//   i I  signed / unsigned 32-bit integer
//   f d  32-bit / 64-bit IEEE float
//   z    a string ended by a zero byte (the string may hold no zero byte)
//   s    a string after its length as an unsigned 32-bit integer
//   x    one zero byte (unpack skips one byte)
// Blanks are ignored. An integer that is not whole or does not fit its
// size, data that ends early and unknown characters raise errors.
void OpenStringPackLibrary(lua_State* state);

} // namespace VARO
