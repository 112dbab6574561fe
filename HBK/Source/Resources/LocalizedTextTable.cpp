#include "Resources/LocalizedTextTable.h"

#include "Base/CString.h"
#include "Base/TextEncoding.h"

#include <vector>

namespace VARO {

namespace {

// A record with a 1-byte key, its NUL, a 1-byte value and its NUL; from this
// size on, a record may lack its last NUL.
constexpr u32 MinimumRecordSize = 4;

} // namespace

bool LocalizedTextTable::Parse(const void* bytes, u32 size, LocalizedTextMap& table)
{
    // Two NULs after the data end the last key and value wherever the file stops.
    std::vector<char> buffer(static_cast<size_t>(size) + 2, '\0');
    if (size != 0)
        MemCopy(buffer.data(), bytes, size);
    const u32 format = StrToULong(buffer.data(), nullptr, 10);
    const u32 headerEnd = StrLen(buffer.data());
    if (format != 1 && format != 2)
        return false;
    return ReadRecords(buffer.data(), size, headerEnd + 1, format, table);
}

bool LocalizedTextTable::ReadRecords(const char* buffer, u32 size, u32 start, u32 format,
                                     LocalizedTextMap& table)
{
    u32 pos = start;
    while (pos < size)
    {
        const char* key = buffer + pos;
        const u32 keyLength = StrLen(key);
        const char* value = key + keyLength + 1;
        const u32 valueLength = StrLen(value);
        // A shorter tail is read only when it is a whole record, as the
        // writer makes for a one-character key with an empty text.
        if (size - pos < MinimumRecordSize && keyLength + 1 + valueLength + 1 > size - pos)
            break;
        const String keyText(key, keyLength);
        if (!table.Contains(keyText))
        {
            String text;
            if (format == 1)
                text = String(value, valueLength);
            else if (valueLength != 0)
                text = DecodeString(TextEncoding::UTF8, value, valueLength);
            table.Insert(keyText, text);
        }
        pos += keyLength + 1 + valueLength + 1;
    }
    return true;
}

bool LocalizedTextTable::Write(const BasicArray<Pair<String, String>>& entries, AString& out)
{
    AString table("2", 1);
    table.Append("", 1);
    const char nul = '\0';
    for (const Pair<String, String>& entry : entries)
    {
        const String& key = entry.first;
        const String& text = entry.second;
        if (key.IsEmpty() || !key.IsASCII() || key.Find(u'\0') != String::npos ||
            text.Find(u'\0') != String::npos)
            return false;
        table.Append(key.ToAString());
        table.Append(&nul, 1);
        if (!text.IsEmpty())
            table.Append(text.ToUTF8());
        table.Append(&nul, 1);
    }
    out = table;
    return true;
}

} // namespace VARO
