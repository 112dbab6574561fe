/*
 * String, memory and number helpers whose results do not depend on the process locale where text
 * is parsed or case is folded. The narrower unsigned parsers all run StrToUInt64 and then clamp
 * its result to their own range. StrToFloat tries a quick decimal reader first and hands whatever
 * that declines to the C library under a fixed "C" locale. Range errors travel through errno, so a
 * caller has to read it before another call changes it.
 */
#include "Base/CString.h"

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <charconv>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <locale.h>

namespace VARO {

namespace {

// Works on the unsigned byte, so bytes from 0x80 up sort after ASCII instead of turning negative.
unsigned char LowerAscii(char c)
{
    const unsigned char byte = static_cast<unsigned char>(c);
    return byte >= 'A' && byte <= 'Z' ? byte + ('a' - 'A') : byte;
}

// 0..35 for 0-9, A-Z and a-z; 36 for anything else, which no base accepts.
u32 DigitValue(char c)
{
    if (c >= '0' && c <= '9')
    {
        return u32(c - '0');
    }
    if (c >= 'a' && c <= 'z')
    {
        return u32(c - 'a') + 10;
    }
    if (c >= 'A' && c <= 'Z')
    {
        return u32(c - 'A') + 10;
    }
    return 36;
}

bool HasHexPrefix(const char* p)
{
    return p[0] == '0' && (p[1] == 'x' || p[1] == 'X');
}

void SetEnd(char** end, const char* p)
{
    if (end != nullptr)
    {
        *end = const_cast<char*>(p);
    }
}

// Overflow in the 64-bit parser needs no case of its own: it returns the largest u64, which is
// above the limit here too. So both "4294967296" and "-1" end as 0xFFFFFFFF with ERANGE.
u32 StrToU32Clamped(const char* s, char** end, u32 base)
{
    errno = 0;
    const u64 value = StrToUInt64(s, end, base);
    if (value > 0xFFFFFFFF)
    {
        errno = ERANGE;
        return 0xFFFFFFFF;
    }
    return u32(value);
}

locale_t CLocale()
{
    // Created on the first call and kept for the life of the process; initialisation of a local
    // static is thread-safe.
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    return locale;
}

bool IsDecimalDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The longest run of characters a decimal number can hold; from_chars needs the end of
// its text, and the number ends at the first character outside this run.
const char* FindEndOfDecimalRun(const char* p)
{
    while (IsDecimalDigit(*p) || *p == '.' || *p == 'e' || *p == 'E' || *p == '+' || *p == '-')
        ++p;
    return p;
}

// Plain decimal text, the common case, read without the C library's locale machinery:
// optional white space and sign, then digits or a point and a digit. False for anything
// else (hexadecimal, infinity, NaN, no number, a result out of the normal range), which
// strtof reads and reports as it always has. The value is rounded the same way.
bool ParseDecimalFloat(const char* s, float& value, const char*& end)
{
    // The sign and white space are consumed here because from_chars accepts neither leading space
    // nor a plus sign.
    const char* p = s;
    while (IsSpace(*p))
        ++p;
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;
    // Insisting on a digit keeps out "inf" and "nan", which from_chars would accept, and a second
    // sign as in "+-5". The prefix test matters because from_chars would read "0x1F" as 0 and stop
    // at the x.
    const bool startsNumber = IsDecimalDigit(*p) || (*p == '.' && IsDecimalDigit(p[1]));
    if (!startsNumber || HasHexPrefix(p))
        return false;
    float magnitude = 0.0f;
    const std::from_chars_result result = std::from_chars(p, FindEndOfDecimalRun(p), magnitude);
    if (result.ec != std::errc())
        return false;
    // strtof flags subnormal results as range errors.
    if (magnitude != 0.0f && magnitude < FLT_MIN)
        return false;
    // Negating afterwards keeps the sign of zero: "-0" gives -0.0f. The outputs are written only
    // on success, so a refusal leaves the caller's variables alone.
    value = negative ? -magnitude : magnitude;
    end = result.ptr;
    return true;
}

} // namespace

u32 StrLen(const char* s)
{
    return u32(std::strlen(s));
}

int StrCmp(const char* a, const char* b)
{
    return std::strcmp(a, b);
}

int StrNCmp(const char* a, const char* b, u32 n)
{
    return std::strncmp(a, b, n);
}

const void* MemChr(const void* buffer, int c, u32 n)
{
    return std::memchr(buffer, c, n);
}

void* MemChr(void* buffer, int c, u32 n)
{
    return std::memchr(buffer, c, n);
}

void* MemCopy(void* dst, const void* src, u32 n)
{
    // The C library does not allow null pointers even for a zero count; skipping the call makes an
    // empty copy from or to null harmless. MemMove and MemSet do the same.
    return n != 0 ? std::memcpy(dst, src, n) : dst;
}

void* MemMove(void* dst, const void* src, u32 n)
{
    return n != 0 ? std::memmove(dst, src, n) : dst;
}

void* MemSet(void* dst, int c, u32 n)
{
    return n != 0 ? std::memset(dst, c, n) : dst;
}

// One test for zero is enough: if only one string has ended, the bytes already differ. "abc"
// against "AB" gives 'c' - 0 = 99.
int StrICmp(const char* a, const char* b)
{
    for (;; ++a, ++b)
    {
        const unsigned char lowerA = LowerAscii(*a);
        const unsigned char lowerB = LowerAscii(*b);
        if (lowerA != lowerB || lowerA == 0)
        {
            return int(lowerA) - int(lowerB);
        }
    }
}

// As StrICmp, but looks at no more than n bytes; a zero n compares equal without reading either
// string.
int StrNICmp(const char* a, const char* b, u32 n)
{
    for (u32 i = 0; i < n; ++i)
    {
        const unsigned char lowerA = LowerAscii(a[i]);
        const unsigned char lowerB = LowerAscii(b[i]);
        if (lowerA != lowerB || lowerA == 0)
        {
            return int(lowerA) - int(lowerB);
        }
    }
    return 0;
}

bool StrILess(const char* a, const char* b)
{
    return StrICmp(a, b) < 0;
}

bool IsSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

char* SkipWhiteSpace(char** p)
{
    while (IsSpace(**p))
    {
        ++*p;
    }
    return *p;
}

const char* SkipWhiteSpace(const char** p)
{
    while (IsSpace(**p))
    {
        ++*p;
    }
    return *p;
}

u64 StrToUInt64(const char* s, char** end, u32 base)
{
    const char* p = s;
    SkipWhiteSpace(&p);
    bool negative = false;
    if (*p == '+' || *p == '-')
    {
        negative = *p == '-';
        ++p;
    }
    // An unusable base is reported like missing digits, with the end at s and errno untouched.
    if (base == 1 || base > 36)
    {
        SetEnd(end, s);
        return 0;
    }
    if (base == 0)
    {
        // For octal the leading 0 is not skipped, so that "0" alone still counts as a digit read.
        base = HasHexPrefix(p) ? 16 : (*p == '0' ? 8 : 10);
    }
    if (base == 16 && HasHexPrefix(p))
    {
        p += 2;
    }

    const u64 maxValue = ~u64(0);
    u64 value = 0;
    bool overflow = false;
    const char* digitsStart = p;
    // DigitValue gives 36 for the terminator and base is at most 36, so the loop cannot run past
    // the end of the string.
    for (u32 digit = DigitValue(*p); digit < base; digit = DigitValue(*++p))
    {
        // Digits after an overflow are still consumed, so that the end pointer lands behind the
        // whole number.
        if (overflow)
        {
            continue;
        }
        // Tests value * base + digit > maxValue without overflowing itself. In base 10,
        // 1844674407370955161 may be followed by 5 but not by 6, for which the limit drops to
        // 1844674407370955160.
        if (value > (maxValue - digit) / base)
        {
            overflow = true;
            continue;
        }
        value = value * base + digit;
    }

    if (p == digitsStart)
    {
        SetEnd(end, s);
        return 0;
    }
    SetEnd(end, p);
    if (overflow || negative)
    {
        errno = ERANGE;
        return maxValue;
    }
    return value;
}

u8 StrToUInt8(const char* s, char** end, u32 base)
{
    errno = 0;
    const u64 value = StrToUInt64(s, end, base);
    if (value > 0xFF)
    {
        errno = ERANGE;
        return 0xFF;
    }
    return u8(value);
}

u32 StrToUInt32(const char* s, char** end, u32 base)
{
    return StrToU32Clamped(s, end, base);
}

u32 StrToULong(const char* s, char** end, u32 base)
{
    return StrToU32Clamped(s, end, base);
}

u32 StrToUInt(const char* s, char** end, u32 base)
{
    return StrToU32Clamped(s, end, base);
}

float StrToFloat(const char* s, char** end)
{
    errno = 0;
    float value = 0.0f;
    const char* parsedEnd = nullptr;
    if (ParseDecimalFloat(s, value, parsedEnd))
    {
        SetEnd(end, parsedEnd);
        return value;
    }
    // Starts again from s, since the quick reader may have stopped anywhere; strtof_l then sets
    // the end and any range error.
    return strtof_l(s, end, CLocale());
}

char* UIntToStr(u64 value, char* buffer, u32 base)
{
    if (base < 2 || base > 36)
    {
        buffer[0] = '\0';
        return buffer;
    }
    static const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    char* p = buffer;
    // Digits come out lowest first and are reversed at the end: 26 in base 16 writes "a1", then
    // becomes "1a". Testing after the first digit lets 0 print as "0".
    do
    {
        *p++ = digits[value % base];
        value /= base;
    } while (value != 0);
    *p = '\0';
    std::reverse(buffer, p);
    return buffer;
}

} // namespace VARO
