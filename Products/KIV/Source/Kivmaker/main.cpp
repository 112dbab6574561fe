#include "Platform/Qt/Main.h"
#include "KIVLib/Application/StartupExtensions.h"
#include "Kivmaker/ApplicationMain.h"
#include "Kivmaker/StartupSequence.h"

// Builds with the leak checker: the system's OpenGL, X and D-Bus libraries keep a few
// allocations of their own until the process ends.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libGLX\nleak:libGL.so\nleak:libLLVM\nleak:libgallium\nleak:_dri.so\nleak:libglapi\n"
           "leak:libX11\nleak:libxcb\nleak:libdbus-1.so\nleak:libfontconfig.so\n";
}

// Builds with the address checker: its leak check at exit misreads some thread-local blocks of
// the OpenGL driver's threads and crashes now and then; without the interception it reads the
// static blocks only, and what the driver keeps is suppressed above anyway.
extern "C" const char* __asan_default_options()
{
    return "intercept_tls_get_addr=0";
}

int main(int argc, char** argv)
{
    VARO::StartupSequence::HandleTerminationRequests();
    VARO::StartupExtensions::AddProgramExtensions();
    return VARO::RunMain(argc, argv, &VARO::ApplicationMain);
}
