#pragma once

#include "Base/BasicArray.h"
#include "Base/Types.h"

class QString;

namespace VARO {

class AString;

// The program-wide text: UTF-16 code units held in the platform's shared
// string, so copies are cheap and an empty String allocates nothing.
// 8-bit text enters and leaves as ASCII. The platform's string stays out of
// this header, which nearly every file includes; the core library and the
// platform layer reach it through "Base/StringQt.h".
class String
{
public:
    static constexpr u32 npos = 0xFFFFFFFF;
    // What stands in for a unit that is not valid text.
    static constexpr UniChar ReplacementCharacter = 0xFFFD;

    String();
    String(const String& other);
    String(String&& other) noexcept;
    String(const String& source, u32 pos, u32 len);
    String(const UniChar* units, u32 len);
    String(const UniChar* units);
    String(const char* ascii);
    String(const char* ascii, u32 len);
    String(const AString& ascii);
    String(u32 count, UniChar c);
    ~String();

    String& operator=(const String& other);
    String& operator=(String&& other) noexcept;
    String& operator=(const char* ascii);
    String& operator=(const AString& ascii);
    String& Assign(const String& source, u32 pos, u32 len);
    String& Assign(const char* ascii);
    String& Assign(const char* ascii, u32 len);
    void Clear();

    // Access.
    u32 GetLength() const;
    bool IsEmpty() const;
    UniChar GetAt(u32 index) const;
    bool IsCharAt(u32 pos, UniChar c) const;
    bool IsWhitespaceAt(u32 pos) const;
    // The text between double quotes.
    static String Quoted(const String& text);
    static bool IsWhitespace(UniChar c);
    static bool IsDigit(UniChar c);
    // Zero-terminated; valid until this String is next edited, assigned or destroyed.
    const UniChar* GetUTF16() const;
    bool IsASCII() const;
    AString ToAString() const;
    AString ToUTF8() const;
    String SubString(u32 pos, u32 len = npos) const;

    // Ordinal comparison by code-unit value.
    bool operator==(const String& other) const;
    bool operator!=(const String& other) const { return !(*this == other); }
    bool operator<(const String& other) const;

    // Comparison without case, by Unicode case folding.
    bool EqualsNoCase(const String& other) const;
    s32 CompareNoCase(const String& other) const;
    bool LessNoCase(const String& other) const;
    s32 CompareNoCase(u32 pos, u32 len, const String& other) const;
    bool EqualsNoCase(u32 pos, u32 len, const String& other) const;
    s32 CompareNoCase(u32 pos, u32 len, const String& other, u32 pos2, u32 len2) const;
    bool EqualsNoCase(u32 pos, u32 len, const String& other, u32 pos2, u32 len2) const;

    bool StartsWith(const String& prefix) const;
    bool StartsWith(const UniChar* units, u32 count) const;
    bool StartsWith(UniChar c) const;
    bool EndsWith(const UniChar* units, u32 count) const;
    bool EndsWith(UniChar c) const;

    // Search; results are unit positions or npos.
    u32 Find(const String& s, u32 pos = 0) const;
    u32 FindNoCase(const String& s, u32 pos = 0) const;
    u32 Find(UniChar c, u32 pos = 0) const;
    u32 ReverseFind(const UniChar* units, u32 pos, u32 count) const;
    u32 ReverseFind(UniChar c, u32 pos = npos) const;
    u32 FindFirstOf(const String& set, u32 pos = 0) const;
    u32 FindLastOf(const String& set, u32 pos = npos) const;
    u32 FindLastOf(const UniChar* set, u32 pos, u32 count) const;
    u32 FindLastOf(UniChar c, u32 pos = npos) const;
    u32 FindFirstNotOf(const String& set, u32 pos = 0) const;
    u32 FindFirstNotOf(const UniChar* set, u32 pos, u32 count) const;
    u32 FindFirstNotOf(const UniChar* set, u32 pos = 0) const;
    u32 FindLastNotOf(const String& set, u32 pos = npos) const;
    u32 FindLastNotOf(const UniChar* set, u32 pos, u32 count) const;
    u32 FindLastNotOf(const UniChar* set, u32 pos = npos) const;

    // Editing.
    String& operator+=(const String& s) { return Append(s); }
    String& operator+=(const char* ascii) { return Append(ascii); }
    String& operator+=(const AString& ascii) { return Append(ascii); }
    String& Append(const String& s);
    String& Append(const char* ascii);
    String& Append(const AString& ascii);
    String& Append(UniChar c);
    String& Append(char asciiChar);
    String& Append(u32 count, UniChar c);
    String& Insert(u32 pos, const String& s);
    String& Insert(u32 pos, u32 count, UniChar c);
    String& Replace(u32 pos, u32 len, const String& with);
    String& Erase(u32 pos, u32 len = npos);
    String& ReplaceAll(const String& find, const String& with);
    String& ReplaceAll(const String& find, u32 pos1, u32 len1, const String& with, u32 pos2, u32 len2);
    String& Trim();
    String& TrimRight(const String& set);
    String& ToLower();

    // Numbers as text: "%u", "%hu", 64-bit unsigned, signed decimal,
    // "%.30G" for floats and "%.60G" for doubles with tiny magnitudes as 0,
    // and "1"/"0" for booleans. No locale is involved.
    String& Append(u32 value);
    String& Append(u16 value);
    String& Append(u64 value);
    String& Append(s32 value);
    String& Append(s64 value);
    String& Append(float value);
    String& Append(double value);
    String& Append(bool value);

    // Parsing at a position: `pos` is read and advanced past what was consumed.
    bool ParseBool(bool& out, u32& pos) const;
    bool ParseUInt64(u64& out, u32& pos) const;
    bool ParseUInt32(u32& out, u32& pos) const;
    bool ParseUInt8(u8& out, u32& pos) const;
    bool ParseFloat(float& out, u32& pos) const;
    bool ParseDouble(double& out, u32& pos) const;

    // Splitting and joining.
    void Split(const String& separator, BasicArray<String>& out) const;
    void Split(UniChar separator, BasicArray<String>& out) const;
    String& Join(const String& separator, const BasicArray<String>& parts);
    String& Join(UniChar separator, const BasicArray<String>& parts);
    void SplitLines(BasicArray<String>& out) const;
    String GetNextToken(u32* pos) const;
    String EscapeXML() const;

private:
    friend class StringQt;

    QString& Text();
    const QString& Text() const;

    // The platform's string (a shared-data pointer, a data pointer and a
    // length), built in place by String.cpp.
    alignas(void*) unsigned char storage[3 * sizeof(void*)];
};

} // namespace VARO
