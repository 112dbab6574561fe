#include <QGuiApplication>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

// The X and D-Bus libraries keep a few allocations until exit.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libX11\nleak:libxcb\nleak:libdbus-1.so\nleak:libfontconfig.so\n";
}

// The tests read the program's window from the X display they share with it, so the
// test's own Qt application always talks to X; listing the tests needs no display.
int main(int argc, char** argv)
{
    bool listing = false;
    for (int index = 1; index < argc; ++index)
        listing = listing || std::strcmp(argv[index], "--gtest_list_tests") == 0;
    ::testing::InitGoogleTest(&argc, argv);
    std::unique_ptr<QGuiApplication> application;
    if (!listing)
    {
        qputenv("QT_QPA_PLATFORM", "xcb");
        application = std::make_unique<QGuiApplication>(argc, argv);
    }
    return RUN_ALL_TESTS();
}
