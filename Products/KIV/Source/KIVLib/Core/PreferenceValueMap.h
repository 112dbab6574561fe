#pragma once

#include "Base/BasicMap.h"
#include "Base/Less.h"
#include "Base/String.h"

namespace VARO {

// Preference values by key; keys compare without case.
using PreferenceValueMap = BasicMap<String, String, StringCaseInsensitiveLess<String>>;

} // namespace VARO
