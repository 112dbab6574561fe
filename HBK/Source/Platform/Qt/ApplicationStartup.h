#pragma once

#include "Base/BasicArray.h"
#include "Base/String.h"

namespace VARO {

// What the application object needs of the layers above it while it is
// constructed: the preferences loaded first of all (with the application's
// table of defaults), and the text language set last.
class ApplicationStartup
{
public:
    virtual ~ApplicationStartup() = default;
    virtual void LoadPreferences(const String& applicationName, const BasicArray<String>& arguments) = 0;
    virtual void SetLanguage(const String& language) = 0;
};

} // namespace VARO
