#include "Platform/Mac/PlatformTestMain.h"

// The desktop's own libraries keep a few allocations until exit.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libdbus-1.so\nleak:libfontconfig.so\n";
}

int main(int argc, char** argv)
{
    return VARO::Testing::RunTestsWithQtApplication(argc, argv);
}
