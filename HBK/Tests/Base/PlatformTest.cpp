#include "Base/AString.h"
#include "Base/Platform.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>

using namespace VARO;

namespace {

std::string Text(const String& s)
{
    return s.ToUTF8().GetData();
}

TEST(PlatformTest, ReportsVersionTenSix)
{
    const Platform& platform = Platform::Get();
    EXPECT_EQ(platform.systemVersionMajor, 10u);
    EXPECT_EQ(platform.systemVersionMinor, 6u);
    EXPECT_EQ(platform.systemVersionPatch, 0u);
}

TEST(PlatformTest, NativePathsBecomeProgramPaths)
{
    const char* cases[][2] = {
        {"/", "file"},
        {"/home/me/a.qbz", "file/home/me/a.qbz"},
        {"/home//me/./b/../a.qbz/", "file/home/me/a.qbz"},
        {"/..", "file"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Text(Platform::NativePathToPath(String(c[0]))), c[1]) << c[0];
}

TEST(PlatformTest, RelativeAndHomePathsAreMadeAbsolute)
{
    char buffer[4096];
    ASSERT_NE(getcwd(buffer, sizeof buffer), nullptr);
    EXPECT_EQ(Text(Platform::NativePathToPath(String("x/y"))), "file" + std::string(buffer) + "/x/y");

    const char* home = std::getenv("HOME");
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(Text(Platform::NativePathToPath(String("~/Models"))),
              Text(Platform::NativePathToPath(String(home))) + "/Models");
}

TEST(PlatformTest, ProgramPathsBecomeNativePaths)
{
    const char* cases[][2] = {
        {"file", "/"},
        {"file/home/me/a.qbz", "/home/me/a.qbz"},
        {"memory/a", "memory/a"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Text(Platform::PathToNativePath(String(c[0]))), c[1]) << c[0];
}

TEST(PlatformTest, LogsFolderLivesInTheUserDataFolder)
{
    Platform& platform = Platform::Get();
    const String savedName = platform.GetApplicationName();
    platform.SetApplicationName(String("VARO Kivmaker"));
    const char* saved = std::getenv("XDG_DATA_HOME");
    const std::string savedValue = saved ? saved : "";
    setenv("XDG_DATA_HOME", "/data", 1);
    EXPECT_EQ(Text(platform.GetLogsFolder()), "/data/VARO Company/VARO Kivmaker/Logs");
    platform.SetLogsFolder(String("/tmp/elsewhere"));
    EXPECT_EQ(Text(platform.GetLogsFolder()), "/tmp/elsewhere");
    platform.SetLogsFolder(String());
    if (saved)
        setenv("XDG_DATA_HOME", savedValue.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
    platform.SetApplicationName(savedName);
}

// Folders themselves are tested with the storage layer, which knows Directory.
TEST(PlatformTest, NoSpecialFolderProviderUntilOneIsInstalled)
{
    EXPECT_FALSE(Platform::Get().GetSpecialDirectoryProvider());
}

} // namespace
