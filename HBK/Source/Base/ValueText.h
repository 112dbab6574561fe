#pragma once

#include "Base/String.h"
#include "Base/Types.h"

namespace VARO {

// Values stored as text. ToString appends to `text`; FromString reads at
// `pos` (advancing it) or, without a position, from the start, and returns
// true when a value was read. Booleans are written "yes"/"no" and read as
// "0"/"1", "no"/"yes" or "false"/"true" without case.

void ToString(const String& value, String& text);
void ToString(const char* value, String& text);
void ToString(u32 value, String& text);
void ToString(s32 value, String& text);
void ToString(float value, String& text);
void ToString(double value, String& text);
void ToString(bool value, String& text);
void ToString(const float (&value)[4], String& text);

bool FromString(String& value, const String& text, u32& pos);
bool FromString(String& value, const String& text);
bool FromString(u8& value, const String& text, u32& pos);
bool FromString(u8& value, const String& text);
bool FromString(u32& value, const String& text, u32& pos);
bool FromString(u32& value, const String& text);
bool FromString(s64& value, const String& text);
bool FromString(float& value, const String& text, u32& pos);
bool FromString(float& value, const String& text);
bool FromString(double& value, const String& text);
bool FromString(bool& value, const String& text, u32& pos);
bool FromString(bool& value, const String& text);
// Four floats, any one character between them.
bool FromString(float (&value)[4], const String& text, u32& pos);

// Reads `count` fields with readField(index, pos), stepping over one
// separator character between them; stops at the first field that fails.
// The position never passes the end of the text, so a caller that reads on
// after a failure stays inside it.
template <class ReadField> bool ReadSeparatedFields(u32 count, const String& text, u32& pos, ReadField readField)
{
    for (u32 i = 0; i < count; ++i)
    {
        if (i != 0)
        {
            if (pos >= text.GetLength())
                return false;
            ++pos;
        }
        if (!readField(i, pos))
            return false;
    }
    return true;
}

// True when `token` stands at `pos` (without case) followed by the end, by
// `delimiter` or by white space; `pos` then moves just past the token.
bool MatchToken(const String& token, const String& text, u32& pos, UniChar delimiter);

// As FromString, except that the marker "#" reads as "keep the value".
bool FromStringOrKeep(float& value, const String& text, u32& pos);
bool FromStringOrKeep(float (&value)[4], const String& text, u32& pos);

} // namespace VARO
