#pragma once

#include "Base/String.h"

#include <QString>

namespace VARO {

// Text coming back from Qt; the platform layer's own helper.
inline String FromQString(const QString& text)
{
    return String(reinterpret_cast<const UniChar*>(text.utf16()), static_cast<u32>(text.size()));
}

} // namespace VARO
