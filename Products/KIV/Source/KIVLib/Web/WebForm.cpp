/*
 * Builds the body field by field: the Add overloads turn their value into bytes, which
 * AppendEncoded escapes onto the end of the text.
 */
#include "KIVLib/Web/WebForm.h"

#include "Base/ValueText.h"

#include <string>

namespace VARO {

namespace {

bool IsUnreserved(u8 byte)
{
    return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
           byte == '-' || byte == '.' || byte == '_' || byte == '~';
}

} // namespace

// Works on bytes, not characters: a space becomes %20, & becomes %26, and a UTF-8 é becomes
// %C3%A9. The high four bits pick the first hex digit.
void WebForm::AppendEncoded(const void* bytes, u32 count, AString& out)
{
    static const char hex[] = "0123456789ABCDEF";
    const u8* at = static_cast<const u8*>(bytes);
    std::string encoded;
    encoded.reserve(count);
    for (u32 index = 0; index < count; ++index)
    {
        const u8 byte = at[index];
        if (IsUnreserved(byte))
            encoded += char(byte);
        else
        {
            encoded += '%';
            encoded += hex[byte >> 4];
            encoded += hex[byte & 0x0F];
        }
    }
    out.Append(encoded.data(), u32(encoded.size()));
}

// The name goes in unescaped, so it must hold only unreserved characters.
void WebForm::AddName(const char* name)
{
    if (!text.IsEmpty())
        text.Append("&");
    text.Append(name);
    text.Append("=");
}

void WebForm::Add(const char* name, const AString& value)
{
    AddName(name);
    AppendEncoded(value.GetData(), value.GetLength(), text);
}

void WebForm::Add(const char* name, const String& value)
{
    Add(name, value.ToUTF8());
}

void WebForm::Add(const char* name, u32 value)
{
    String digits;
    ToString(value, digits);
    Add(name, digits.ToAString());
}

} // namespace VARO
