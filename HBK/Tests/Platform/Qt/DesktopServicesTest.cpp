/*
 * Checks which addresses and files are handed to the desktop and which are refused. The fixture
 * replaces the opener with one that records, registers "qbz" as the only document type and keeps
 * trace lines, so a test can see both the accepted URL and the logged refusal. Requests go in
 * through DesktopServices directly or through the Platform object once the services are installed.
 */
#include "Platform/Qt/DesktopServices.h"

#include "Base/Platform.h"
#include "Base/TraceHook.h"
#include "Platform/Qt/DesktopOpener.h"
#include "Platform/Qt/PlatformServices.h"
#include "Platform/Qt/PlatformTestSupport.h"
#include "Storage/Directory.h"
#include "Storage/Path.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace VARO {
namespace {

using PlatformTest::TemporaryFolder;
using PlatformTest::ToString;

// Answers true to everything, so a false result in these tests comes from the checks made before
// the opener is reached.
class RecordingOpener : public DesktopOpener
{
public:
    bool Open(const String& url) override
    {
        opened.Append(url);
        return true;
    }
    BasicArray<String> opened;
};

class DesktopServicesTest : public ::testing::Test
{
protected:
    // The old trace flags are saved before they are replaced. Without kTraceKeepLines the tests
    // that search the log would have nothing to rely on.
    DesktopServicesTest() : oldFlags(GetTraceFlags())
    {
        DesktopServices::SetOpener(&opener);
        DesktopServices::RegisterDocumentType(String("qbz"));
        SetTraceFlags(kTraceKeepLines);
        GetTraceLog().Clear();
    }
    // Opener, document types and trace flags are shared by the whole process, so each is put back.
    // The opener is withdrawn while the member still exists.
    ~DesktopServicesTest() override
    {
        DesktopServices::SetOpener(nullptr);
        DesktopServices::UnregisterDocumentTypes();
        GetTraceLog().Clear();
        SetTraceFlags(oldFlags);
    }

    // Stands here and not in the constructor because a fatal assertion returns from its function,
    // which a constructor does not allow.
    void SetUp() override { ASSERT_TRUE(volume.IsMounted()); }

    // Uses EXPECT because ASSERT works only in functions that return void. Needs the mounted
    // volume for the path to be usable.
    Path PathOf(const std::string& native)
    {
        Path path;
        EXPECT_TRUE(path.Append(Platform::NativePathToPath(ToString(native)))) << native;
        return path;
    }

    // The temporary stream closes at the end of the statement, so the content is on disk before
    // the next step.
    void MakeFile(const std::string& name) { std::ofstream(folder.Child(name)) << "content"; }

    RecordingOpener opener;
    u32 oldFlags;
    TemporaryFolder folder;
    PlatformTest::NativeVolume volume;
};

TEST_F(DesktopServicesTest, OpenURLHandsOverOnlyWebPages)
{
    const struct
    {
        const char* url;
        bool opened;
    } cases[] = {
        {"http://example.com/a?b=c", true},
        {"https://example.com", true},
        {"HTTPS://EXAMPLE.COM/Path", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"ftp://example.com/x", false},
        {"mailto:someone@example.com", false},
        {"http://", false},
        {"/usr/bin/xterm", false},
        {"", false},
    };
    for (const auto& testCase : cases)
    {
        opener.opened.Clear();
        EXPECT_EQ(DesktopServices::OpenURL(String(testCase.url)), testCase.opened) << testCase.url;
        EXPECT_EQ(opener.opened.GetSize(), testCase.opened ? 1u : 0u) << testCase.url;
    }
    EXPECT_NE(GetTraceLog().Find(String("OpenURL refused: javascript:alert(1)")), String::npos);
}

// Without a provider even a web address fails, which shows that the later success comes from
// InstallPlatformServices. The two recorded entries are the web page and the model.
TEST_F(DesktopServicesTest, ThePlatformObjectOpensThroughTheInstalledServices)
{
    Platform::Get().SetDesktopProvider(nullptr);
    EXPECT_FALSE(Platform::Get().OpenURL(String("https://example.com")));
    InstallPlatformServices();
    EXPECT_TRUE(Platform::Get().OpenURL(String("https://example.com")));
    EXPECT_FALSE(Platform::Get().OpenURL(String("file:///etc/passwd")));
    MakeFile("model.qbz");
    EXPECT_TRUE(Platform::Get().OpenFile(PathOf(folder.Child("model.qbz")), false));
    EXPECT_EQ(opener.opened.GetSize(), 2u);
}

TEST_F(DesktopServicesTest, OpenFileHandsOverOnlyFoldersWebPagesAndDocumentsThatExist)
{
    MakeFile("model.qbz");
    MakeFile("MODEL2.QBZ");
    MakeFile("script.sh");
    MakeFile("manual.html");
    MakeFile("PAGE.HTM");
    ASSERT_EQ(mkdir(folder.Child("Folder").c_str(), 0755), 0);
    // Links are judged by their target: disguised.qbz leads to a script and is refused, while
    // link.sh leads to a model and opens under the model's own name. The pipe has a registered
    // ending but is no regular file, so it is refused too.
    ASSERT_EQ(symlink(folder.Child("script.sh").c_str(), folder.Child("disguised.qbz").c_str()), 0);
    ASSERT_EQ(symlink(folder.Child("model.qbz").c_str(), folder.Child("link.sh").c_str()), 0);
    ASSERT_EQ(mkfifo(folder.Child("pipe.qbz").c_str(), 0644), 0);

    const struct
    {
        const char* name;
        const char* openedAs; // null: refused
    } cases[] = {
        {"model.qbz", "model.qbz"}, {"MODEL2.QBZ", "MODEL2.QBZ"}, {"Folder", "Folder"},
        {"link.sh", "model.qbz"},   {"script.sh", nullptr},       {"disguised.qbz", nullptr},
        {"pipe.qbz", nullptr},      {"missing.qbz", nullptr},
        // Web pages open in the browser, as the manual does.
        {"manual.html", "manual.html"}, {"PAGE.HTM", "PAGE.HTM"},
    };
    for (const auto& testCase : cases)
    {
        opener.opened.Clear();
        const Path path = PathOf(folder.Child(testCase.name));
        const bool expected = testCase.openedAs != nullptr;
        EXPECT_EQ(DesktopServices::OpenFile(path, true), expected) << testCase.name;
        EXPECT_EQ(DesktopServices::OpenPathAsURL(path), expected) << testCase.name;
        // Both calls are made for each name, so an accepted one leaves two entries. This must be
        // fatal, as the first entry is read next.
        ASSERT_EQ(opener.opened.GetSize(), expected ? 2u : 0u) << testCase.name;
        if (expected)
        {
            String url("file://");
            url += ToString(folder.Child(testCase.openedAs));
            EXPECT_EQ(opener.opened[0], url) << testCase.name;
        }
    }
    EXPECT_NE(GetTraceLog().Find(String("OpenFile refused: ")), String::npos);
    EXPECT_NE(GetTraceLog().Find(String("OpenPathAsURL refused: ")), String::npos);
}

// The whole type has to match: "qbzml" is refused although it begins with the registered "qbz".
TEST_F(DesktopServicesTest, DocumentTypesCompareWithoutCase)
{
    EXPECT_TRUE(DesktopServices::IsDocumentType(String("QbZ")));
    EXPECT_FALSE(DesktopServices::IsDocumentType(String("qbzml")));
    EXPECT_FALSE(DesktopServices::IsDocumentType(String()));
}

} // namespace
} // namespace VARO
