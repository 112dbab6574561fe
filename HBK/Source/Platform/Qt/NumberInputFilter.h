#pragma once

#include "Base/String.h"
#include "Base/Types.h"

namespace VARO {

// What a native text field lets the user type, and how a typed real number
// turns into the "C" form that the rest of the program reads.
class NumberInputFilter
{
public:
    enum InputType : u32
    {
        FreeText = 0,
        Int = 1,
        UInt = 2,
        Real = 3,
    };

    // Whether `text`, the whole field after an edit, may stand while the user
    // types: a sign may come first for Int and Real (a lone "-" is fine), then
    // decimal digits, for Real with at most one `separator`. White space
    // around the number and the empty text pass.
    static bool IsPartialTextValid(u32 type, const String& text, UniChar separator);

    // The typed text with `separator` as ".", trimmed.
    static String ToCNumber(const String& typed, UniChar separator);
    // A number in the "C" form with "." shown as `separator`.
    static String FromCNumber(const String& number, UniChar separator);
};

} // namespace VARO
