#include "BuildingSession.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QProcess>
#include <QRect>

#include <cstdlib>
#include <memory>
#include <string>

namespace VARO {
namespace PresentationSession {

using BuildingSession::KivmakerBuildingGuiTest;

constexpr u32 kLauncher = 41533;
constexpr u32 kShooter = 43121;

// The presentation side of the real program in one walk: the view mode with its sky and
// sound, the deconstruction and its rebuild, full screen, and the saved model as the
// desktop's programs see it.
class KivmakerPresentationGuiTest : public KivmakerBuildingGuiTest
{
protected:
    void SetUp() override
    {
        KivmakerBuildingGuiTest::SetUp();
        placeACopyFirst = false;
        Testing::InstallShippedLibrary(home.Native(), KIVMAKER_ASSETS);
    }

    // A red brick between the two blue launchers.
    std::string WriteModelWithLaunchers()
    {
        return WriteStartModel({{BuildingSession::kBrick2x4, Matrix3D(), BuildingSession::kRed},
                                {kLauncher, BuildingSession::At(-4.0f, 0.0f, 0.0f), BuildingSession::kBlue},
                                {kShooter, BuildingSession::At(4.0f, 0.0f, -4.0f), BuildingSession::kBlue}});
    }

    static bool IsRed(QRgb pixel) { return qRed(pixel) > qGreen(pixel) + 60 && qRed(pixel) > qBlue(pixel) + 60; }

    static QRect ViewIn(const Look& look)
    {
        const int menuBar = look.picture.height() - (look.view.y() + look.view.height());
        return look.view.translated(0, menuBar).intersected(look.picture.rect());
    }

    // The rectangle around the red pixels of the view.
    static QRect RedRectangle(const Look& look)
    {
        QRect found;
        const QRect area = ViewIn(look);
        for (int y = area.top(); y <= area.bottom(); ++y)
        {
            for (int x = area.left(); x <= area.right(); ++x)
            {
                if (IsRed(look.picture.pixel(x, y)))
                    found |= QRect(x, y, 1, 1);
            }
        }
        return found;
    }

    static int RedOutside(const Look& look, const QRect& rectangle)
    {
        int count = 0;
        const QRect area = ViewIn(look);
        for (int y = area.top(); y <= area.bottom(); ++y)
        {
            for (int x = area.left(); x <= area.right(); ++x)
                count += !rectangle.contains(x, y) && IsRed(look.picture.pixel(x, y)) ? 1 : 0;
        }
        return count;
    }

    // How many pixels of the view differ clearly between two looks of one size.
    static int Differing(const Look& first, const Look& second)
    {
        if (first.picture.size() != second.picture.size())
            return -1;
        int count = 0;
        const QRect area = ViewIn(first);
        for (int y = area.top(); y <= area.bottom(); ++y)
        {
            for (int x = area.left(); x <= area.right(); ++x)
            {
                const QColor a(first.picture.pixel(x, y));
                const QColor b(second.picture.pixel(x, y));
                count += std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
                                     std::abs(a.blue() - b.blue()) > 24
                             ? 1
                             : 0;
            }
        }
        return count;
    }

    struct ProgramOutput
    {
        int exitCode = -1;
        std::string output;
    };

    static ProgramOutput Run(const QString& program, const QStringList& arguments)
    {
        QProcess process;
        process.start(program, arguments);
        ProgramOutput run;
        if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit)
            return run;
        run.exitCode = process.exitCode();
        run.output = process.readAllStandardOutput().toStdString() + process.readAllStandardError().toStdString();
        return run;
    }

    // The bytes of a member of a saved QBZ.
    std::string MemberOf(const std::string& archivePath, const char* name) const
    {
        RefPointer<Directory> archive =
            RootDirectory::Get()->OpenDirectory(Platform::NativePathToPath(String(archivePath.c_str())), false);
        RefPointer<File> member =
            archive ? archive->OpenFile(String(name), ModeRead, false, nullptr) : RefPointer<File>();
        if (!member)
            return std::string();
        std::string bytes(member->GetSize(), '\0');
        if (!member->ReadAt(0, bytes.size(), bytes.data(), nullptr))
            return std::string();
        return bytes;
    }

    // The value a report line "<key> <value>" gives.
    std::string Reported(const std::string& key) const
    {
        const std::size_t at = report.find("\n" + key + " ");
        return at == std::string::npos ? std::string()
                                       : report.substr(at + key.size() + 2,
                                                       report.find('\n', at + 1) - at - key.size() - 2);
    }
};

constexpr const char* kPresentationSteps = R"lua(
local common = KIV.commands.common
local function Until(condition)
    return function() resumeWhen = condition end
end
local function Deconstructing() return view:IsDeconstructing(viewMode) end
return {
    function() Record('edit') end,
    function() common.viewMode:Do() end,
    Wait(2),
    Look('sky'),
    function() Say('sound ' .. tostring(view:IsAmbientSoundPlaying(viewMode))) Record('sky') end,
    function() KIV.commands.viewMode.deconstruction:Do() end,
    Wait(3),
    function() Say('falling ' .. tostring(Deconstructing())) end,
    Look('falling'),
    Until(function() return not Deconstructing() end),
    Wait(1),
    Look('rebuilt'),
    function() Record('rebuilt') end,
    function() common.fullScreen:Do() end,
    Wait(2),
    function() Say('full ' .. tostring(common.fullScreen:GetToggled())) end,
    Look('full'),
    function() common.fullScreen:Do() end,
    Wait(2),
    function() Say('windowed ' .. tostring(common.fullScreen:GetToggled())) end,
    Look('windowed'),
    function() common.editMode:Do() end,
    Wait(2),
    function() Keep('saved') end,
}
)lua";

TEST_F(KivmakerPresentationGuiTest, TheViewModeShowsPlaysAndGivesTheSavedModelToTheDesktop)
{
    ASSERT_NO_FATAL_FAILURE(
        RunSession(WriteModelWithLaunchers(), std::string(BuildingSession::kEditSessionHelpers) + kPresentationSteps));
    for (const char* name : {"sky", "falling", "rebuilt", "full", "windowed"})
        ASSERT_EQ(looks.count(name), 1u) << name << "\n" << report;

    EXPECT_EQ(Reported("sound"), "true") << "the sky's ambient sound plays";

    // Mid-fall the model's red is found away from where it stood.
    const QRect model = RedRectangle(looks["sky"]);
    ASSERT_FALSE(model.isEmpty()) << "the red brick shows in the view mode";
    EXPECT_EQ(Reported("falling"), "true");
    EXPECT_GT(RedOutside(looks["falling"], model.adjusted(-4, -4, 4, 4)), 50) << "the bricks fly apart";

    // After the rebuild the model stands and looks as before, and nothing was added to undo.
    const std::map<std::string, Record> records = Records();
    ASSERT_EQ(records.count("sky"), 1u) << report;
    ASSERT_EQ(records.count("rebuilt"), 1u) << report;
    EXPECT_EQ(records.at("rebuilt").model, records.at("sky").model);
    EXPECT_EQ(records.at("rebuilt").undo, records.at("sky").undo);
    EXPECT_EQ(records.at("rebuilt").undo, records.at("edit").undo) << "the view mode adds no undo step";
    const int area = ViewIn(looks["sky"]).width() * ViewIn(looks["sky"]).height();
    EXPECT_LT(Differing(looks["sky"], looks["rebuilt"]), area / 200) << "the rebuilt model looks as before";

    // Full screen covers the virtual screen; leaving it gives the window back its size.
    EXPECT_EQ(Reported("full"), "true");
    EXPECT_EQ(Reported("windowed"), "false");
    EXPECT_GT(looks["full"].picture.width() * looks["full"].picture.height(),
              looks["windowed"].picture.width() * looks["windowed"].picture.height())
        << "full screen fills the screen";
    EXPECT_EQ(looks["windowed"].picture.size(), looks["sky"].picture.size()) << "full screen is left";

    // The desktop's programs, installed as a package installs them, read the saved model.
    const std::string saved = home.Child("saved.qbz");
    const std::string picture = MemberOf(saved, "IMAGE100.PNG");
    ASSERT_FALSE(picture.empty()) << "the saved QBZ holds its picture";
    const std::string prefix = home.Child("prefix");
    const ProgramOutput installed = Run(KIVMAKER_CMAKE, {"--install", KIVMAKER_BINARY_DIR, "--prefix",
                                                         QString::fromStdString(prefix), "--component", "Desktop"});
    ASSERT_EQ(installed.exitCode, 0) << installed.output;
    const std::string thumbnail = home.Child("thumbnail.png");
    const ProgramOutput thumbnailer =
        Run(QString::fromStdString(prefix + "/bin/qbz-thumbnailer"),
            {QString::fromStdString(saved), QString::fromStdString(thumbnail), "128"});
    EXPECT_EQ(thumbnailer.exitCode, 0) << thumbnailer.output;
    EXPECT_EQ(Testing::ReadWholeFile(thumbnail), picture) << "the thumbnail is the stored picture";
    const ProgramOutput metadata =
        Run(QString::fromStdString(prefix + "/bin/qbz-metadata"), {QString::fromStdString(saved)});
    EXPECT_EQ(metadata.exitCode, 0);
    EXPECT_NE(metadata.output.find("\"numberOfBricks\": 3,"), std::string::npos) << metadata.output;
}

} // namespace PresentationSession
} // namespace VARO
