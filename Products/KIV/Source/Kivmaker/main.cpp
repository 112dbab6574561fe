#include "Platform/Qt/Main.h"
#include "Kivmaker/ApplicationMain.h"
#include "Kivmaker/StartupSequence.h"
#include "Platform/Qt/LargePageHeap.h"

// Builds with the leak checker: the system's OpenGL, X and D-Bus libraries keep a few
// allocations of their own until the process ends.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libGLX\nleak:libGL.so\nleak:libLLVM\nleak:libgallium\nleak:_dri.so\nleak:libglapi\n"
           "leak:libX11\nleak:libxcb\nleak:libdbus-1.so\nleak:libfontconfig.so\n";
}

int main(int argc, char** argv)
{
    VARO::LargePageHeap::Request(argv);
    VARO::StartupSequence::HandleTerminationRequests();
    return VARO::RunMain(argc, argv, &VARO::ApplicationMain);
}
