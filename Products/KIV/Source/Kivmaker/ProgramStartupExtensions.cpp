#include "KIVLib/Application/StartupExtensions.h"

namespace VARO {

// The shipped program starts as it is.
void StartupExtensions::AddProgramExtensions()
{
}

} // namespace VARO
