/*
 * Converts member names between stored bytes and text, and cuts them into path components that
 * must each pass the directory's own name check.
 */
#include "Storage/Zip/ZipMemberName.h"

#include "Base/TextEncoding.h"
#include "Storage/Directory.h"

namespace VARO {

String ZipMemberName::Decode(const u8* bytes, u32 count)
{
    if (count == 0)
        return String();
    String text = DecodeString(TextEncoding::UTF8, bytes, count);
    // Empty text for a nonempty input is taken to mean invalid UTF-8; the bytes then map one to
    // one, so 0xE9 becomes U+00E9.
    if (!text.IsEmpty())
        return text;
    String latin;
    for (u32 i = 0; i < count; ++i)
        latin.Append(static_cast<UniChar>(bytes[i]));
    return latin;
}

AString ZipMemberName::Encode(const String& path, bool& utf8Flag)
{
    utf8Flag = !path.IsASCII();
    return EncodeString(TextEncoding::UTF8, path, 0, path.GetLength());
}

bool ZipMemberName::Split(const String& name, BasicArray<String>& components, bool& isDirectory)
{
    components.Clear();
    if (name.IsEmpty())
        return false;
    name.Split(UniChar(u'/'), components);
    isDirectory = name.EndsWith(UniChar(u'/'));
    // "a/b/" splits into "a", "b" and an empty piece; dropping that piece keeps the component
    // check from refusing every directory name.
    if (isDirectory)
        components.RemoveLast();
    if (components.IsEmpty())
        return false;
    for (const String& component : components)
    {
        if (!Directory::IsSafeComponentName(component))
            return false;
    }
    return true;
}

} // namespace VARO
