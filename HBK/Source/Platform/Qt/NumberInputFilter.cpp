/*
 * Checks a number while it is being typed, and swaps the user's decimal separator for the point of
 * the "C" form and back. The check lets unfinished numbers stand, so passing it does not mean that
 * the text is a complete number.
 */
#include "Platform/Qt/NumberInputFilter.h"

namespace VARO {

namespace {

bool IsAllowed(UniChar c, bool real, UniChar separator)
{
    return (c >= '0' && c <= '9') || (real && c == separator);
}

} // namespace

bool NumberInputFilter::IsPartialTextValid(u32 type, const String& text, UniChar separator)
{
    if (type == FreeText)
        return true;
    if (type != Int && type != UInt && type != Real)
        return false;
    const bool real = type == Real;
    u32 start = 0;
    if (type != UInt && text.StartsWith(UniChar('-')))
    {
        if (text.GetLength() == 1)
            return true;
        start = 1;
    }
    // The first and the last separator must be the same one: "1,2,3" has them at 1 and 3 and
    // fails.
    if (real && text.Find(separator, start) != text.ReverseFind(separator))
        return false;

    // White space around the digits passes; inside them it does not.
    const u32 length = text.GetLength();
    u32 pos = start;
    while (pos < length && String::IsWhitespace(text.GetAt(pos)))
        ++pos;
    while (pos < length && IsAllowed(text.GetAt(pos), real, separator))
        ++pos;
    while (pos < length && String::IsWhitespace(text.GetAt(pos)))
        ++pos;
    // Text left over means a misplaced character: "1 2" stops at position 2 of 3.
    return pos == length;
}

String NumberInputFilter::ToCNumber(const String& typed, UniChar separator)
{
    String number(typed);
    number.Trim();
    if (separator == '.')
        return number;
    // One character replaces one, so the positions after it still hold.
    for (u32 pos = number.Find(separator); pos != String::npos; pos = number.Find(separator, pos + 1))
        number.Replace(pos, 1, String("."));
    return number;
}

String NumberInputFilter::FromCNumber(const String& number, UniChar separator)
{
    String shown(number);
    if (separator == '.')
        return shown;
    for (u32 pos = shown.Find(UniChar('.')); pos != String::npos; pos = shown.Find(UniChar('.'), pos + 1))
        shown.Replace(pos, 1, String(1, separator));
    return shown;
}

} // namespace VARO
