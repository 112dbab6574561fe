// The main of every test program that needs a Qt application (kivmaker_add_test_folder's
// QT_MAIN): one application for all tests of the program; listing the tests needs no display.
#include <gtest/gtest.h>

#ifdef KIVMAKER_TEST_WIDGETS
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QGuiApplication>
using TestApplication = QGuiApplication;
#endif

#include <cstring>
#include <memory>

// Mesa, LLVM, the X and D-Bus libraries and fontconfig keep a few allocations until exit.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libGLX\nleak:libGL.so\nleak:libLLVM\nleak:libgallium\nleak:_dri.so\nleak:libglapi\n"
           "leak:libX11\nleak:libxcb\nleak:libdbus-1.so\nleak:libfontconfig.so\n";
}

// The leak check at exit stops every thread and reads its thread-local blocks. The sanitizer
// runtime of GCC 12 mistakes some dynamically allocated thread-local blocks (those of the
// OpenGL driver's threads, which live in a library loaded at run time) for the old glibc
// layout with a header when the block's address happens to fall on one offset in its page,
// reads the header's words as a block address and crashes the check, failing about one run
// in twenty. Without the interception the check reads the static thread-local blocks only;
// what the driver keeps there is suppressed above anyway.
extern "C" const char* __asan_default_options()
{
    return "intercept_tls_get_addr=0";
}

int main(int argc, char** argv)
{
    bool listing = false;
    for (int index = 1; index < argc; ++index)
        listing = listing || std::strcmp(argv[index], "--gtest_list_tests") == 0;
    ::testing::InitGoogleTest(&argc, argv);
    std::unique_ptr<TestApplication> application;
    if (!listing)
    {
#ifdef KIVMAKER_TEST_QT_PLATFORM
        // The program's tests read windows from the X display they share with it.
        qputenv("QT_QPA_PLATFORM", KIVMAKER_TEST_QT_PLATFORM);
#endif
        application = std::make_unique<TestApplication>(argc, argv);
    }
    return RUN_ALL_TESTS();
}
