#pragma once

#include "Base/String.h"

#include <ostream>

namespace VARO {

// Lets test failures show a String's text.
inline void PrintTo(const String& text, std::ostream* stream)
{
    *stream << '"' << text.GetQString().toStdString() << '"';
}

} // namespace VARO
