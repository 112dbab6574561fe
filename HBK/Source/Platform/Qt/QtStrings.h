#pragma once

#include "Base/StringQt.h"

namespace VARO {

// Text going to and coming back from Qt; the platform layer's own helpers.
inline const QString& ToQString(const String& text)
{
    return StringQt::Get(text);
}

inline String FromQString(const QString& text)
{
    return StringQt::Make(text);
}

} // namespace VARO
