#pragma once

#include "Base/Version.h"

namespace LuaPlus {
class LuaState;
}

namespace VARO {

// Where base.GetApplicationVersion reads the version; false when there is
// none.
using ApplicationVersionSource = bool (*)(Version& version);

// Stores the table `base` (also the loaded module "base") with the script
// functions of the program: MillisecCurrentTime, GetPlatformShortName,
// GetPreference, GetPreferenceAsBool, GetPreferenceAsNumber, SetPreference,
// GetApplicationVersion, GetLocText and GetBuildType. The version comes
// from the application object's bundle version. Leaves the stack as it was.
void RegisterLuaGlobals(LuaPlus::LuaState* state);
void RegisterLuaGlobals(LuaPlus::LuaState* state, ApplicationVersionSource versionSource);

} // namespace VARO
