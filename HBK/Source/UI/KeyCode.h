#pragma once

#include "Base/Types.h"

namespace VARO {

// A key as the window's input delivers it.
using KeyCode = u32;

} // namespace VARO
