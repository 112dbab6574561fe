#pragma once

#include "Base/Key.h"

namespace VARO {

// A key as the window's input delivers it.
using KeyCode = Key;

} // namespace VARO
