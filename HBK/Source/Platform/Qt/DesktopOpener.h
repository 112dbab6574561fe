#pragma once

#include "Base/String.h"

namespace VARO {

// Hands a checked URL (http, https or file) to the desktop, which opens it in
// the user's browser, file manager or default application. Tests install
// their own, so nothing leaves the process.
class DesktopOpener
{
public:
    virtual ~DesktopOpener() = default;
    virtual bool Open(const String& url) = 0;
};

} // namespace VARO
