/*
 * Converts values to and from text through overloads of two functions. The number and Boolean
 * overloads hand the work to String's Append and Parse methods; the four-float ones go field by
 * field, reading through ReadSeparatedFields. The FromStringOrKeep pair first looks for a marker
 * with MatchToken, which lets a text change some fields and leave others.
 */
#include "Base/ValueText.h"

#include <limits>

namespace VARO {

void ToString(const String& value, String& text)
{
    text.Append(value);
}

void ToString(const char* value, String& text)
{
    text.Append(value);
}

void ToString(u32 value, String& text)
{
    text.Append(value);
}

void ToString(s32 value, String& text)
{
    text.Append(value);
}

void ToString(float value, String& text)
{
    text.Append(value);
}

void ToString(double value, String& text)
{
    text.Append(value);
}

void ToString(bool value, String& text)
{
    text.Append(value ? "yes" : "no");
}

void ToString(const float (&value)[4], String& text)
{
    for (u32 i = 0; i < 4; ++i)
    {
        if (i != 0)
            text.Append(u' ');
        text.Append(value[i]);
    }
}

// Takes everything from pos to the end, so a string can only be the last field of a text.
bool FromString(String& value, const String& text, u32& pos)
{
    value = text.SubString(pos, String::npos);
    pos = text.GetLength();
    return true;
}

bool FromString(String& value, const String& text)
{
    value = text;
    return true;
}

bool FromString(u8& value, const String& text, u32& pos)
{
    return text.ParseUInt8(value, pos);
}

// The final position is dropped here and in the other parsing overloads without one, so the caller
// does not learn whether text follows the value.
bool FromString(u8& value, const String& text)
{
    u32 pos = 0;
    return text.ParseUInt8(value, pos);
}

bool FromString(u32& value, const String& text, u32& pos)
{
    return text.ParseUInt32(value, pos);
}

bool FromString(u32& value, const String& text)
{
    u32 pos = 0;
    return text.ParseUInt32(value, pos);
}

bool FromString(s64& value, const String& text)
{
    u32 pos = 0;
    // Parsed apart from value, which a refused number leaves unchanged.
    u64 parsed = 0;
    // A value beyond the signed range would come back negative: refuse it.
    if (!text.ParseUInt64(parsed, pos) || parsed > static_cast<u64>(std::numeric_limits<s64>::max()))
        return false;
    value = static_cast<s64>(parsed);
    return true;
}

bool FromString(float& value, const String& text, u32& pos)
{
    return text.ParseFloat(value, pos);
}

bool FromString(float& value, const String& text)
{
    u32 pos = 0;
    return text.ParseFloat(value, pos);
}

bool FromString(double& value, const String& text)
{
    u32 pos = 0;
    return text.ParseDouble(value, pos);
}

bool FromString(bool& value, const String& text, u32& pos)
{
    return text.ParseBool(value, pos);
}

bool FromString(bool& value, const String& text)
{
    u32 pos = 0;
    return text.ParseBool(value, pos);
}

bool FromString(float (&value)[4], const String& text, u32& pos)
{
    // Fields are stored as they are read, so a failure at the third leaves the first two changed.
    return ReadSeparatedFields(4, text, pos, [&](u32 index, u32& at) { return text.ParseFloat(value[index], at); });
}

bool MatchToken(const String& token, const String& text, u32& pos, UniChar delimiter)
{
    if (!text.EqualsNoCase(pos, token.GetLength(), token))
        return false;
    const u32 end = pos + token.GetLength();
    // Without this check the token would also match the start of a longer word, as "#" in "#5".
    if (end < text.GetLength() && !text.IsCharAt(end, delimiter) && !text.IsWhitespaceAt(end))
        return false;
    pos = end;
    return true;
}

bool FromStringOrKeep(float& value, const String& text, u32& pos)
{
    if (pos >= text.GetLength())
        return false;
    // Tried before the number; the value stays untouched, and with "#,2" pos moves from 0 to 1,
    // the comma.
    if (MatchToken(String("#"), text, pos, u','))
        return true;
    return text.ParseFloat(value, pos);
}

bool FromStringOrKeep(float (&value)[4], const String& text, u32& pos)
{
    // "#,2,#,4" sets only value[1] and value[3]. After a marker the separator has to be a comma or
    // white space.
    return ReadSeparatedFields(4, text, pos, [&](u32 index, u32& at) { return FromStringOrKeep(value[index], text, at); });
}

} // namespace VARO
