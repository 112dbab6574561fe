// What a person types into a number field: every edit of the field is
// checked by the filter of its input type, and a typed real number turns
// into the "C" form before it is read. The first byte picks the user's
// decimal separator; the rest is the field's text as UTF-8.

#include "Base/String.h"
#include "Base/TextEncoding.h"
#include "Platform/Qt/NumberInputFilter.h"
#include "Support/FuzzTarget.h"

using namespace VARO;

namespace {

// Only what the filter lets through may stand in a number field.
bool HoldsOnlyNumberCharacters(const String& text, UniChar separator)
{
    for (u32 index = 0; index < text.GetLength(); ++index)
    {
        const UniChar c = text.GetAt(index);
        if (!String::IsDigit(c) && c != '-' && c != separator && !String::IsWhitespace(c))
            return false;
    }
    return true;
}

} // namespace

KIVMAKER_FUZZ_TARGET(NumberInputFilterFuzzer)
{
    if (size == 0)
        return;
    // Decimal separators of real locales; none of them is white space.
    const UniChar separators[] = {'.', ',', 0x066B};
    const UniChar separator = separators[data[0] % 3];
    const String text = DecodeString(TextEncoding::UTF8, data + 1, static_cast<u32>(size - 1));

    Fuzz::Check(NumberInputFilter::IsPartialTextValid(NumberInputFilter::FreeText, text, separator),
                "free text refused");
    const bool real = NumberInputFilter::IsPartialTextValid(NumberInputFilter::Real, text, separator);
    const bool integer = NumberInputFilter::IsPartialTextValid(NumberInputFilter::Int, text, separator);
    const bool unsignedInteger =
        NumberInputFilter::IsPartialTextValid(NumberInputFilter::UInt, text, separator);
    Fuzz::Check(!unsignedInteger || integer, "an unsigned number that is no integer");
    Fuzz::Check(!integer || real, "an integer that is no real number");
    Fuzz::Check(!real || HoldsOnlyNumberCharacters(text, separator), "a real number with other characters");

    const String number = NumberInputFilter::ToCNumber(text, separator);
    if (separator != '.' && text.Find(UniChar('.')) == String::npos)
    {
        String trimmed(text);
        trimmed.Trim();
        Fuzz::Check(NumberInputFilter::FromCNumber(number, separator) == trimmed, "the separator round trip");
    }
}
