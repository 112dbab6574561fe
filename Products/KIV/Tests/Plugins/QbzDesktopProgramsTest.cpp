// The installed desktop programs as file managers and search indexers start them.

#include "QbzPluginsTestFiles.h"

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <filesystem>
#include <memory>
#include <string>

namespace VARO {
namespace {

using namespace PluginsTest;

// What one child process left behind. An exit code of -1 with both streams empty means the program
// did not start or did not exit normally, so it can't be mistaken for a program's own refusal.
struct ProgramRun
{
    int exitCode = -1;
    std::string output;
    std::string errors;
};

// Starts the program and blocks without a time limit until it ends, so a program that hangs holds
// up the whole test run. The streams are read only after a normal exit; what a crashed program
// wrote is dropped.
ProgramRun RunProgram(const QString& program, const QStringList& arguments,
               const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    ProgramRun run;
    // The wait also fails when the program could not be started, and an exit code means something
    // only after a normal exit.
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.exitCode = process.exitCode();
    run.output = process.readAllStandardOutput().toStdString();
    run.errors = process.readAllStandardError().toStdString();
    return run;
}

QString Q(const std::string& text)
{
    return QString::fromStdString(text);
}

// The programs are installed once for the suite, into a prefix that its tests share, while each
// test gets its own scratch files because the fixture is built anew for it.
class QbzDesktopProgramsTest : public ::testing::Test
{
protected:
    // The folder has to exist before its path goes into the install command. The result is only
    // kept here; SetUp checks it, so a failed install fails each test with the installer's output.
    static void SetUpTestSuite()
    {
        prefix = std::make_unique<Testing::TemporaryFolder>("desktop-prefix");
        installed = RunProgram(KIVMAKER_CMAKE, {"--install", KIVMAKER_BINARY_DIR, "--prefix", Q(prefix->Native()),
                                                "--component", "Desktop"});
    }

    static void TearDownTestSuite() { prefix.reset(); }

    void SetUp() override { ASSERT_EQ(installed.exitCode, 0) << installed.output << installed.errors; }

    static QString Installed(const std::string& relative) { return Q(prefix->Child(relative)); }

    ProgramRun Metadata(const std::string& name) { return RunProgram(Installed("bin/qbz-metadata"), {Q(files.Native(name))}); }

    ProgramRun Thumbnail(const std::string& name, const std::string& output)
    {
        // Input, output and size, in the order of the "%i %o %s" that the installed thumbnailer
        // entry passes.
        return RunProgram(Installed("bin/qbz-thumbnailer"), {Q(files.Native(name)), Q(files.Native(output)), "128"});
    }

    static std::unique_ptr<Testing::TemporaryFolder> prefix;
    static ProgramRun installed;
    ScratchFiles files;
};

std::unique_ptr<Testing::TemporaryFolder> QbzDesktopProgramsTest::prefix;
ProgramRun QbzDesktopProgramsTest::installed;

TEST_F(QbzDesktopProgramsTest, MetadataIsPrintedAsOneJSONObject)
{
    files.Write("model.qbzml", Version5Model);
    // The bare model and the archive must give the same JSON, so the container and its picture may
    // not show in the output.
    files.WriteArchive("model.qbz", {{"IMAGE100.QBZML", Version5Model}, {"IMAGE100.PNG", PNGBytes()}});
    for (const char* name : {"model.qbzml", "model.qbz"})
    {
        const ProgramRun run = Metadata(name);
        EXPECT_EQ(run.exitCode, 0) << name;
        EXPECT_EQ(run.output, Version5Json) << name;
        EXPECT_EQ(run.errors, "") << name;
    }
}

TEST_F(QbzDesktopProgramsTest, TheThumbnailIsTheStoredPictureAndAQBZMLGetsNone)
{
    files.WriteArchive("model.qbz", {{"IMAGE100.QBZML", Version5Model}, {"IMAGE100.PNG", PNGBytes()}});
    const ProgramRun run = Thumbnail("model.qbz", "thumbnail.png");
    EXPECT_EQ(run.exitCode, 0);
    // Compared byte for byte, so a scaled or re-encoded picture would fail.
    EXPECT_EQ(files.Read("thumbnail.png"), PNGBytes());

    files.Write("model.qbzml", Version5Model);
    const ProgramRun none = Thumbnail("model.qbzml", "none.png");
    EXPECT_NE(none.exitCode, 0);
    EXPECT_FALSE(std::filesystem::exists(files.Native("none.png")));
}

// Whatever the file holds, a refusal is an exit code alone: nothing on either stream, no
// thumbnail file.
TEST_F(QbzDesktopProgramsTest, DamagedFilesEndWithoutOutput)
{
    files.Write("junk.qbz", "not an archive at all");
    // The length is given because the literal holds zero bytes; without it the string would end
    // after five of the eight.
    files.Write("zip-start.qbz", std::string("PK\x03\x04\x14\0\0\0", 8));
    files.Write("cut.qbzml", std::string(Version5Model).substr(0, 200));
    files.WriteArchive("bad-picture.qbz", {{"IMAGE100.QBZML", Version5Model}, {"IMAGE100.PNG", "GIF89a"}});
    for (const char* name : {"junk.qbz", "zip-start.qbz", "cut.qbzml", "bad-picture.qbz", "missing.qbz"})
    {
        const ProgramRun thumbnail = Thumbnail(name, "out.png");
        // Greater than zero, not just nonzero: the -1 of a crash or a failed start must not pass
        // as a refusal.
        EXPECT_GT(thumbnail.exitCode, 0) << name;
        EXPECT_EQ(thumbnail.output + thumbnail.errors, "") << name;
        EXPECT_FALSE(std::filesystem::exists(files.Native("out.png"))) << name;
        // Only the picture is bad here; the model beside it is whole, so its metadata need not be
        // refused.
        if (std::string(name) == "bad-picture.qbz")
            continue;
        const ProgramRun metadata = Metadata(name);
        EXPECT_GT(metadata.exitCode, 0) << name;
        EXPECT_EQ(metadata.output + metadata.errors, "") << name;
    }
}

TEST_F(QbzDesktopProgramsTest, TheMIMEPackageMapsModelFilesForTheDesktop)
{
    // Builds the MIME database from the installed package; the probe below can find the new types
    // only after this.
    const ProgramRun updated = RunProgram("update-mime-database", {Installed("share/mime")});
    ASSERT_EQ(updated.exitCode, 0) << updated.errors;

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The installed types come first, with the system's behind them, and the user's data folder is
    // pointed into the prefix so that the user's own MIME types can't change the answer.
    environment.insert("XDG_DATA_DIRS", Installed("share") + ":/usr/share");
    environment.insert("XDG_DATA_HOME", Installed("no-user-data"));
    // The probe goes by name alone, so these files need not exist; "X.QBZ" checks that case does
    // not matter.
    const ProgramRun probe = RunProgram(KIVMAKER_MIME_PROBE, {"x.qbz", "X.QBZ", "model.qbzml"}, environment);
    EXPECT_EQ(probe.output, "application/x-kivmaker-qbz\napplication/x-kivmaker-qbz\napplication/x-kivmaker-qbzml\n");

    std::ifstream in(prefix->Child("share/thumbnailers/kivmaker.thumbnailer"));
    // The extra parentheses keep this from being parsed as a function declaration.
    const std::string thumbnailer((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(thumbnailer.find("Exec=qbz-thumbnailer %i %o %s\n"), std::string::npos);
    EXPECT_NE(thumbnailer.find("MimeType=application/x-kivmaker-qbz;\n"), std::string::npos);
    EXPECT_TRUE(std::filesystem::is_regular_file(prefix->Child("bin/qbz-thumbnailer")));
}

} // namespace
} // namespace VARO
