/*
 * Converts between String and bytes in UTF-8 or either order of UTF-16. EncodeString clamps the
 * requested range, then one of two encoders reserves a buffer for the worst case, writes into it
 * directly and sets the final length. DecodeString drops trailing zeros and builds the units in a
 * std::u16string before making the String. UTF-8 is checked strictly on the way in, while UTF-16
 * units pass in both directions without any surrogate check.
 */
#include "Base/TextEncoding.h"

#include "Base/Exception.h"

#include <algorithm>
#include <optional>
#include <string>

namespace VARO {

namespace {

constexpr u32 kTextEncodingMaxLength = 0xFFFFFFFE;

bool IsHighSurrogate(char32_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool IsLowSurrogate(char32_t unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

bool IsSurrogate(char32_t unit)
{
    return unit >= 0xD800 && unit <= 0xDFFF;
}

// Callers tell an empty result from a failure by its being non-null.
AString EmptyEncoded()
{
    AString result;
    result.Reserve(2, true);
    return result;
}

// Makes result an empty private buffer of at least `wanted` bytes.
char* ReserveExactly(AString& result, u64 wanted)
{
    // The size arrives in 64 bits so that a product such as 2 * n + 1 is compared before it can
    // wrap. For UTF-16 the longest range that passes is 0x7FFFFFFE units.
    if (wanted > kTextEncodingMaxLength)
    {
        throw RangeException::Get();
    }
    result.Reserve(u32(wanted), true);
    return result.GetBuffer();
}

AString EncodeUTF16(const String& text, u32 start, u32 n, bool bigEndian)
{
    AString result;
    char* out = ReserveExactly(result, 2 * u64(n) + 1);
    for (u32 i = 0; i < n; ++i)
    {
        const UniChar unit = text.GetAt(start + i);
        const char high = char(unit >> 8);
        const char low = char(unit & 0xFF);
        out[2 * i] = bigEndian ? high : low;
        out[2 * i + 1] = bigEndian ? low : high;
    }
    // A UTF-16 reader of the buffer finds a whole zero unit after the text.
    out[2 * n + 1] = '\0';
    result.SetLength(2 * n);
    return result;
}

// Returns the number of bytes written (1 to 4).
u32 WriteUTF8(char32_t codePoint, char* out)
{
    if (codePoint < 0x80)
    {
        out[0] = char(codePoint);
        return 1;
    }
    if (codePoint < 0x800)
    {
        out[0] = char(0xC0 | (codePoint >> 6));
        out[1] = char(0x80 | (codePoint & 0x3F));
        return 2;
    }
    if (codePoint < 0x10000)
    {
        out[0] = char(0xE0 | (codePoint >> 12));
        out[1] = char(0x80 | ((codePoint >> 6) & 0x3F));
        out[2] = char(0x80 | (codePoint & 0x3F));
        return 3;
    }
    out[0] = char(0xF0 | (codePoint >> 18));
    out[1] = char(0x80 | ((codePoint >> 12) & 0x3F));
    out[2] = char(0x80 | ((codePoint >> 6) & 0x3F));
    out[3] = char(0x80 | (codePoint & 0x3F));
    return 4;
}

AString EncodeUTF8(const String& text, u32 start, u32 n)
{
    // Six bytes a unit is the traditional room; no unit needs more than three,
    // which is all we ask for when six would not fit in a 32-bit length.
    const u64 roomyCapacity = 6 * u64(n) + 1;
    AString result;
    // The fallback starts above 715,827,882 units, where 6 * n + 1 passes the limit. Three bytes a
    // unit still suffice, because a surrogate pair spends two units on four bytes.
    char* out =
        ReserveExactly(result, roomyCapacity <= kTextEncodingMaxLength ? roomyCapacity : 3 * u64(n) + 1);
    u32 written = 0;
    const u32 end = start + n;
    for (u32 i = start; i < end;)
    {
        char32_t codePoint = text.GetAt(i++);
        // A pair is joined only if both halves lie inside the range; a high half in the last
        // position becomes U+FFFD. D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600,
        // written as F0 9F 98 80.
        if (IsHighSurrogate(codePoint) && i < end && IsLowSurrogate(text.GetAt(i)))
        {
            codePoint = 0x10000 + ((codePoint - 0xD800) << 10) + (text.GetAt(i++) - 0xDC00);
        }
        else if (IsSurrogate(codePoint))
        {
            codePoint = String::ReplacementCharacter;
        }
        if (codePoint == 0)
        {
            break;
        }
        written += WriteUTF8(codePoint, out + written);
    }
    result.SetLength(written);
    return result;
}

void AppendUTF16(char32_t codePoint, std::u16string& out)
{
    if (codePoint < 0x10000)
    {
        out.push_back(char16_t(codePoint));
        return;
    }
    // The reverse of the joining in EncodeUTF8: 0x1F600 leaves 0xF600, whose upper ten bits 0x3D
    // give D83D and lower ten bits 0x200 give DE00.
    codePoint -= 0x10000;
    out.push_back(char16_t(0xD800 + (codePoint >> 10)));
    out.push_back(char16_t(0xDC00 + (codePoint & 0x3FF)));
}

struct SequenceStart
{
    u32 length;
    char32_t bits;
    // The lowest code point that needs this many bytes; a smaller decoded value means an overlong
    // form.
    char32_t smallest;
};

// The lead byte of a multi-byte sequence, or nothing for a byte that cannot
// start one (continuation bytes, C0/C1 which only start overlong forms, F5-FF).
std::optional<SequenceStart> ReadLeadByte(u8 lead)
{
    if (lead >= 0xC2 && lead <= 0xDF)
    {
        return SequenceStart{2, char32_t(lead & 0x1F), 0x80};
    }
    if (lead >= 0xE0 && lead <= 0xEF)
    {
        return SequenceStart{3, char32_t(lead & 0x0F), 0x800};
    }
    if (lead >= 0xF0 && lead <= 0xF4)
    {
        return SequenceStart{4, char32_t(lead & 0x07), 0x10000};
    }
    return std::nullopt;
}

std::optional<std::u16string> DecodeUTF8(const u8* bytes, u32 count)
{
    std::u16string units;
    // The byte count is always enough room: a sequence yields at most one unit per byte, and four
    // bytes yield two.
    units.reserve(count);
    u32 i = 0;
    while (i < count)
    {
        const u8 lead = bytes[i];
        if (lead < 0x80)
        {
            units.push_back(lead);
            ++i;
            continue;
        }
        const std::optional<SequenceStart> start = ReadLeadByte(lead);
        // Written as a subtraction because i < count holds here, whereas i + length could wrap.
        // Passing this test makes the reads of bytes[i + k] below stay in bounds.
        if (!start || start->length > count - i)
        {
            return std::nullopt;
        }
        char32_t codePoint = start->bits;
        for (u32 k = 1; k < start->length; ++k)
        {
            const u8 next = bytes[i + k];
            if ((next & 0xC0) != 0x80)
            {
                return std::nullopt;
            }
            // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
            codePoint = (codePoint << 6) | (next & 0x3F);
        }
        // The lead byte alone cannot rule these out: E0 80 80 decodes to 0, below 0x800; F4 90 80
        // 80 to 0x110000; ED A0 80 to the surrogate D800.
        if (codePoint < start->smallest || codePoint > 0x10FFFF || IsSurrogate(codePoint))
        {
            return std::nullopt;
        }
        AppendUTF16(codePoint, units);
        i += start->length;
    }
    return units;
}

String DecodeUTF8String(const u8* bytes, u32 count)
{
    // Terminating NULs are not text: kept, they would end up in names and files.
    while (count > 0 && bytes[count - 1] == 0)
    {
        --count;
    }
    if (count == 0)
    {
        return String();
    }
    const std::optional<std::u16string> units = DecodeUTF8(bytes, count);
    if (!units)
    {
        // One bad sequence discards the whole text, so a caller sees the same empty String as for
        // no input.
        return String();
    }
    return String(units->data(), u32(units->size()));
}

UniChar ReadUTF16Unit(const u8* bytes, u32 index, bool bigEndian)
{
    // Working byte by byte needs no alignment of the data and does not depend on the machine's own
    // byte order. The index is widened first so that doubling it does not wrap at 32 bits. Bytes
    // 41 00 read as 0x0041 in little-endian and 0x4100 in big-endian.
    const u8 first = bytes[2 * std::size_t(index)];
    const u8 second = bytes[2 * std::size_t(index) + 1];
    return bigEndian ? UniChar((first << 8) | second) : UniChar((second << 8) | first);
}

String DecodeUTF16String(const u8* bytes, u32 count, bool bigEndian)
{
    // Here count is in units, so the data must hold twice as many bytes. Only zeros at the end go;
    // one between other units is kept.
    while (count > 0 && ReadUTF16Unit(bytes, count - 1, bigEndian) == 0)
    {
        --count;
    }
    std::u16string units(count, u'\0');
    for (u32 i = 0; i < count; ++i)
    {
        units[i] = ReadUTF16Unit(bytes, i, bigEndian);
    }
    return String(units.data(), count);
}

} // namespace

AString EncodeString(TextEncoding encoding, const String& text, u32 start, u32 count)
{
    const u32 length = text.GetLength();
    // Ruling out start >= length first keeps length - start below from wrapping. With length 5 and
    // start 3, a count of String::npos is cut to 2.
    if (start >= length || count == 0)
    {
        return EmptyEncoded();
    }
    const u32 n = std::min(length - start, count);
    switch (encoding)
    {
    case TextEncoding::UTF8:
        return EncodeUTF8(text, start, n);
    case TextEncoding::UTF16BigEndian:
        return EncodeUTF16(text, start, n, true);
    case TextEncoding::UTF16LittleEndian:
        return EncodeUTF16(text, start, n, false);
    }
    // Reached only when encoding holds a value outside the three enumerators.
    return EmptyEncoded();
}

String DecodeString(TextEncoding encoding, const void* data, u32 count)
{
    if (count == 0 || data == nullptr)
    {
        return String();
    }
    const u8* bytes = static_cast<const u8*>(data);
    switch (encoding)
    {
    case TextEncoding::UTF8:
        return DecodeUTF8String(bytes, count);
    case TextEncoding::UTF16BigEndian:
        return DecodeUTF16String(bytes, count, true);
    case TextEncoding::UTF16LittleEndian:
        return DecodeUTF16String(bytes, count, false);
    }
    return String();
}

} // namespace VARO
