#include "KIVLib/Application/StartupExtensions.h"

#include "KIVLib/TestHooks/TestHooks.h"

namespace VARO {

// The program that links the test hooks starts with them.
void StartupExtensions::AddProgramExtensions()
{
    TestHooks::Install();
}

} // namespace VARO
