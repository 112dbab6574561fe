#pragma once

#include "Base/String.h"
#include "KIVLib/Core/HelpLocations.h"

namespace LuaPlus {
class LuaState;
}

namespace VARO {

// Makes "openManual" (the manual page of the current text language, fixed now) and
// "openPrivacyPolicyCommand" and stores them in "KIV.commands.common" (made when missing).
// "CommandAdapter" must be registered. Without a usable manual path "openManual" is left
// out.
void RegisterHelpCommands(LuaPlus::LuaState* state);

} // namespace VARO
