#pragma once

#include "KIVLib/Core/PreferenceValueMap.h"

namespace VARO {

// Fills the built-in defaults, the preferences store's last source, so that a
// fresh installation works without any "preferences.ini". Also makes the
// folders "VARO Creations/Models" and "VARO Creations/Building Instructions"
// in the user's Documents folder when they are missing; their paths become
// the defaults of "UserModelDirectory" and "UserBIDirectory".
void SetDefaultPreferences(PreferenceValueMap& defaults);

} // namespace VARO
