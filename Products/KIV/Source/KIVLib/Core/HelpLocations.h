#pragma once

#include "Base/String.h"

namespace VARO {

class Path;

// The manual page of a language: "Help/<L>-manual/<L>-manual.html" in the resources
// folder. False, leaving the path alone, when the language code is not two or three
// letters (it names a folder) or there is no resources folder.
bool GetManualPath(const String& language, Path& path);

// The address the privacy-policy command opens: the preference "PrivacyPolicyURL".
String GetPrivacyPolicyURL();

} // namespace VARO
