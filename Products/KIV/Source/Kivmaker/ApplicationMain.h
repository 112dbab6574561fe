#pragma once

#include "Base/BasicArray.h"
#include "Base/String.h"

namespace VARO {

// The program's body, handed to RunMain: 0 after a normal run or when the user leaves the
// start screen, 3 after any failure.
int ApplicationMain(const BasicArray<String>& arguments);

} // namespace VARO
