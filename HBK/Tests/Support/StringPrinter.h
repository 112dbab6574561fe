#pragma once

#include "Base/AString.h"
#include "Base/String.h"

#include <ostream>

namespace VARO {

// Lets test failures show a String's text.
inline void PrintTo(const String& text, std::ostream* stream)
{
    *stream << '"' << text.ToUTF8().GetData() << '"';
}

} // namespace VARO
