#pragma once

#include "Base/Types.h"

namespace VARO {

// Thin wrappers over the C library with 32-bit counts.
u32 StrLen(const char* s);
int StrCmp(const char* a, const char* b);
int StrNCmp(const char* a, const char* b, u32 n);
const void* MemChr(const void* buffer, int c, u32 n);
void* MemChr(void* buffer, int c, u32 n);
void* MemCopy(void* dst, const void* src, u32 n);
void* MemMove(void* dst, const void* src, u32 n);
void* MemSet(void* dst, int c, u32 n);

// Comparisons without case, folding A-Z only (the C locale). The result is the
// difference of the first pair of lower-cased bytes that differ, as 0..255.
int StrICmp(const char* a, const char* b);
int StrNICmp(const char* a, const char* b, u32 n);
bool StrILess(const char* a, const char* b);

// Space, TAB, LF, VT, FF and CR; no byte of 0x80 or above.
bool IsSpace(char c);
char* SkipWhiteSpace(char** p);
const char* SkipWhiteSpace(const char** p);

// Unsigned parsers in the manner of strtoull: leading white space and one
// sign are accepted, base 0 detects "0x" and octal, base 16 skips "0x".
// Range errors set errno to ERANGE and give the largest value of the type; a
// negative number is a range error. No digit gives 0 with *end at s. Only the
// narrower parsers clear errno first.
u64 StrToUInt64(const char* s, char** end, u32 base);
u8 StrToUInt8(const char* s, char** end, u32 base);
u32 StrToUInt32(const char* s, char** end, u32 base);
u32 StrToULong(const char* s, char** end, u32 base);
u32 StrToUInt(const char* s, char** end, u32 base);

// strtof with '.' as the decimal point whatever the process locale; clears
// errno first.
float StrToFloat(const char* s, char** end);

// Writes value in base 2..36 (lower-case letters), zero-terminated; the buffer
// needs room for 65 bytes in base 2. Another base writes "".
char* UIntToStr(u64 value, char* buffer, u32 base);

} // namespace VARO
