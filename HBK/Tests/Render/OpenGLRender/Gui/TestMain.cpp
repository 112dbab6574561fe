#include <QGuiApplication>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>

// Mesa, LLVM and the X libraries keep a few allocations until exit.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libGLX\nleak:libGL.so\nleak:libLLVM\nleak:libgallium\nleak:_dri.so\nleak:libglapi\n"
           "leak:libX11\nleak:libxcb\nleak:libdbus-1.so\nleak:libfontconfig.so\n";
}

// The leak check at exit reads every thread's thread-local blocks; GCC 12's runtime misreads
// some dynamic blocks of the OpenGL driver's threads and crashes the check now and then (see
// the UI gui tests' main). Without the interception it reads the static blocks only.
extern "C" const char* __asan_default_options()
{
    return "intercept_tls_get_addr=0";
}

// One Qt application for every test; listing the tests needs no display.
int main(int argc, char** argv)
{
    bool listing = false;
    for (int index = 1; index < argc; ++index)
        listing = listing || std::strcmp(argv[index], "--gtest_list_tests") == 0;
    ::testing::InitGoogleTest(&argc, argv);
    std::unique_ptr<QGuiApplication> application;
    if (!listing)
        application = std::make_unique<QGuiApplication>(argc, argv);
    return RUN_ALL_TESTS();
}
