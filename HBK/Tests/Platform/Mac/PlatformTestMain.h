#pragma once

#include <QApplication>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace VARO::Testing {

// Runs the tests inside one Qt application, which the Application objects
// of the tests share. Listing the tests needs no display.
inline int RunTestsWithQtApplication(int argc, char** argv)
{
    bool listing = false;
    for (int index = 1; index < argc; ++index)
        listing = listing || std::strcmp(argv[index], "--gtest_list_tests") == 0;
    ::testing::InitGoogleTest(&argc, argv);
    std::unique_ptr<QApplication> application;
    if (!listing)
        application = std::make_unique<QApplication>(argc, argv);
    return RUN_ALL_TESTS();
}

} // namespace VARO::Testing
