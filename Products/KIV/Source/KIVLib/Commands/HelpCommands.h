#pragma once

#include "Base/String.h"

namespace LuaPlus {
class LuaState;
}

namespace VARO {

class Path;

// The manual page of a language: "Help/<L>-manual/<L>-manual.html" in the resources
// folder. False, leaving the path alone, when the language code is not two or three
// letters (it names a folder) or there is no resources folder.
bool GetManualPath(const String& language, Path& path);

// The address the privacy-policy command opens: the preference "PrivacyPolicyURL".
String GetPrivacyPolicyURL();

// Makes "openManual" (the manual page of the current text language, fixed now) and
// "openPrivacyPolicyCommand" and stores them in "KIV.commands.common" (made when missing).
// "CommandAdapter" must be registered. Without a usable manual path "openManual" is left
// out.
void RegisterHelpCommands(LuaPlus::LuaState* state);

} // namespace VARO
