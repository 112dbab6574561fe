/*
 * Runs the special folder lookup against a throwaway home folder and checks which path each
 * numeric id yields, in the user's domain and in the machine-wide one. The fixture points HOME,
 * the XDG variables and TMPDIR into a temporary folder, then clears the shared SpecialDirectories
 * cache, so that each lookup starts from that environment. Tests go through Get(id, userDomain)
 * and compare the directory's full name with the native path converted by ProgramPath. As the
 * cache is one object for the whole process, it is cleared again after each test. The last test
 * stands apart and converts paths as text in both directions.
 */
#include "Platform/Qt/SpecialDirectories.h"

#include "Base/Platform.h"
#include "Platform/Qt/PlatformServices.h"
#include "Platform/Qt/PlatformTestSupport.h"
#include "Storage/Directory.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace VARO {
namespace {

using PlatformTest::EnvironmentOverride;
using PlatformTest::TemporaryFolder;
using PlatformTest::ToString;

// stat follows symbolic links, so a link to a folder counts as one; a missing path gives false.
bool IsFolder(const std::string& native)
{
    struct stat status;
    return stat(native.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

std::string ExecutableFolder()
{
    char buffer[4096];
    // readlink does not end its result with a zero, so the string is built from the returned
    // length. A failure returns -1, which becomes length 0 and gives an empty folder name.
    const ssize_t length = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    std::string path(buffer, length > 0 ? static_cast<size_t>(length) : 0);
    return path.substr(0, path.rfind('/'));
}

// Directory names are in the program's own path form, so expected native paths go through this
// before they are compared.
String ProgramPath(const std::string& native)
{
    return Platform::NativePathToPath(ToString(native));
}

// A home of its own, with the XDG variables pointing into it.
class SpecialDirectoriesTest : public ::testing::Test
{
protected:
    // The relative first entry of XDG_DATA_DIRS has to be skipped, so the machine-wide data folder
    // is "shared". The body runs after all the overrides are in place, so nothing cached under the
    // former environment survives into the test.
    SpecialDirectoriesTest()
        : home("HOME", folder.Native()), dataHome("XDG_DATA_HOME", folder.Child("data")),
          configHome("XDG_CONFIG_HOME", folder.Child("config")),
          dataDirs("XDG_DATA_DIRS", "relative/ignored:" + folder.Child("shared")),
          temporary("TMPDIR", folder.Child("tmp")), assets("KIVMAKER_ASSETS", std::nullopt)
    {
        SpecialDirectories::Get().Clear();
    }
    // The body runs before the members are destroyed, so the cached folders are dropped while the
    // temporary folder and the overrides still exist.
    ~SpecialDirectoriesTest() override { SpecialDirectories::Get().Clear(); }

    // A fatal assertion needs a function returning void, so the check is here and not in the
    // constructor. When it fails, the test body is not run.
    void SetUp() override { ASSERT_TRUE(volume.IsMounted()); }

    RefPointer<Directory> Get(u32 id, bool userDomain = true)
    {
        return SpecialDirectories::Get().GetSpecialDirectory(id, userDomain);
    }

    // Must stay the first member: the overrides below ask it for their paths while they are built,
    // and it is destroyed after them.
    TemporaryFolder folder;
    EnvironmentOverride home;
    EnvironmentOverride dataHome;
    EnvironmentOverride configHome;
    EnvironmentOverride dataDirs;
    EnvironmentOverride temporary;
    EnvironmentOverride assets;
    PlatformTest::NativeVolume volume;
};

// Ids 5, 6 and 7 give the same folder in both domains, while id 2 gives "data" for the user and
// "shared" for the machine. Id 4 lies below the data folder, not directly below the home.
TEST_F(SpecialDirectoriesTest, UserFoldersResolveUnderHomeAndAreCreated)
{
    const struct
    {
        u32 id;
        bool userDomain;
        const char* below; // relative to the temporary home
    } cases[] = {
        {1, true, "tmp"},       {2, true, "data"},           {2, false, "shared"},
        {3, true, "Documents"}, {4, true, "data/Favorites"}, {5, true, "Pictures"},
        {5, false, "Pictures"}, {6, true, "Music"},          {6, false, "Music"},
        {7, true, "Videos"},    {7, false, "Videos"},
    };
    for (const auto& testCase : cases)
    {
        const RefPointer<Directory> directory = Get(testCase.id, testCase.userDomain);
        ASSERT_TRUE(directory) << "id " << testCase.id << " user " << testCase.userDomain;
        EXPECT_EQ(directory->GetName(true), ProgramPath(folder.Child(testCase.below)))
            << "id " << testCase.id;
        // Child only names a path, so a folder found here was made by the lookup.
        EXPECT_TRUE(IsFolder(folder.Child(testCase.below))) << "id " << testCase.id;
    }
}

TEST_F(SpecialDirectoriesTest, RelativeDataHomeIsIgnored)
{
    // Covers the fixture's absolute value until the end of the test. A relative value counts as
    // unset, which leads to the default of .local/share below HOME.
    EnvironmentOverride relative("XDG_DATA_HOME", "data");
    const RefPointer<Directory> directory = Get(2);
    ASSERT_TRUE(directory);
    EXPECT_EQ(directory->GetName(true), ProgramPath(folder.Child(".local/share")));
}

// Ids 3 and 4 exist for the user only. Ids outside the known range, such as 10 or the largest u32,
// give null as well.
TEST_F(SpecialDirectoriesTest, FoldersWithoutAMachineWideCounterpartAreNullInTheLocalDomain)
{
    EXPECT_FALSE(Get(3, false));
    EXPECT_FALSE(Get(4, false));
    EXPECT_FALSE(Get(10));
    EXPECT_FALSE(Get(0xFFFFFFFF, false));
}

TEST_F(SpecialDirectoriesTest, ApplicationAndResourceFoldersAreTheExecutablesFolder)
{
    const RefPointer<Directory> application = Get(0);
    const RefPointer<Directory> resources = Get(8);
    ASSERT_TRUE(application);
    ASSERT_TRUE(resources);
    // Ids 0 and 8 are both the folder that holds the running program, taken here from
    // /proc/self/exe and so independent of the working directory.
    EXPECT_EQ(application->GetName(true), ProgramPath(ExecutableFolder()));
    EXPECT_EQ(resources->GetName(true), ProgramPath(ExecutableFolder()));
}

TEST_F(SpecialDirectoriesTest, AssetsAreFoundButNeverCreated)
{
    // The test executable has no "Assets" beside it.
    EXPECT_FALSE(Get(9));
    EXPECT_FALSE(IsFolder(ExecutableFolder() + "/Assets"));

    // Names a folder that does not exist. Unlike the user folders, assets are not created on
    // demand, so the lookup must fail and leave the disk as it was.
    EnvironmentOverride missing("KIVMAKER_ASSETS", folder.Child("NoAssets"));
    EXPECT_FALSE(Get(9)) << "a failure is not cached, and nothing is created";
    EXPECT_FALSE(IsFolder(folder.Child("NoAssets")));

    ASSERT_EQ(mkdir(folder.Child("MyAssets").c_str(), 0755), 0);
    // The same id has failed twice by now. It succeeds only because a failed lookup leaves no
    // entry in the cache.
    EnvironmentOverride present("KIVMAKER_ASSETS", folder.Child("MyAssets"));
    const RefPointer<Directory> found = Get(9);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->GetName(true), ProgramPath(folder.Child("MyAssets")));
}

TEST_F(SpecialDirectoriesTest, CachedFoldersCanBeReplaced)
{
    const RefPointer<Directory> documents = Get(3);
    ASSERT_TRUE(documents);
    // Compares the objects and not their names: a second lookup hands out the very same Directory.
    EXPECT_EQ(Get(3).Get(), documents.Get()) << "cached";

    const RefPointer<Directory> pictures = Get(5);
    // Puts the folder of id 5 in the place of id 3, so a replaced entry can be told from a fresh
    // lookup, which would give Documents again.
    SpecialDirectories::Get().SetSpecialDirectory(3, pictures.Get(), true);
    EXPECT_EQ(Get(3).Get(), pictures.Get());
    SpecialDirectories::Get().SetSpecialDirectory(3, nullptr, true);
    EXPECT_EQ(Get(3).Get(), pictures.Get()) << "null is ignored";
    SpecialDirectories::Get().SetSpecialDirectory(3, pictures.Get(), true);
    EXPECT_EQ(Get(3).Get(), pictures.Get()) << "the same folder again changes nothing";
    EXPECT_FALSE(Get(3, false)) << "the other domain has its own entry";
}

TEST_F(SpecialDirectoriesTest, PlatformAsksTheInstalledProvider)
{
    InstallPlatformServices();
    const RefPointer<Directory> directory = Platform::Get().GetSpecialDirectory(2, true);
    ASSERT_TRUE(directory);
    // The same object comes from both sides, so Platform passes the question on to the
    // SpecialDirectories the fixture uses and keeps no copy of its own.
    EXPECT_EQ(directory.Get(), Get(2).Get());

    const RefPointer<Directory> pictures = Get(5);
    // This replaces the entry in the shared cache as well; the fixture's destructor clears it for
    // the tests that follow.
    Platform::Get().SetSpecialDirectory(2, pictures.Get(), true);
    EXPECT_EQ(Platform::Get().GetSpecialDirectory(2, true).Get(), pictures.Get());
}

// The native root corresponds to the volume name "file" with no slash after it, and anything below
// the root starts with "file/". The second sample has a space in it, which must come back
// unchanged.
TEST(PathConversionTest, RootAndFileVolumeConvertBothWays)
{
    EXPECT_EQ(Platform::NativePathToPath(String("/")), String("file"));
    EXPECT_EQ(Platform::PathToNativePath(String("file")), String("/"));
    const char* natives[] = {"/home/me/a.qbz", "/tmp/VARO Company/Kivmaker/Logs"};
    for (const char* native : natives)
    {
        const String path = Platform::NativePathToPath(String(native));
        EXPECT_TRUE(path.StartsWith(String("file/"))) << native;
        EXPECT_EQ(Platform::PathToNativePath(path), String(native));
    }
}

} // namespace
} // namespace VARO
