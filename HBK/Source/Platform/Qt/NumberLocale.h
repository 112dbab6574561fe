#pragma once

#include "Base/Types.h"

namespace VARO {

// The decimal separator of the user's number locale. Typed numbers use it;
// numbers in files and scripts never do (they are read in the "C" locale).
// Tests replace it to act as a user of another locale.
class NumberLocale
{
public:
    static UniChar GetDecimalSeparator();
    // 0 gives back the user's own separator.
    static void SetDecimalSeparator(UniChar separator);
};

} // namespace VARO
