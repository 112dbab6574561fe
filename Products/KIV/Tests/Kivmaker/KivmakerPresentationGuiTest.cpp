/*
 * Runs the built program with Lua steps and judges it by three kinds of evidence: lines the steps
 * write to a report, pictures taken of the window, and the model file it saves. A session fills
 * the report, the looks and the records, and the tests then read them through Reported, Records
 * and the pixel helpers, so a session has to finish before anything is checked. The developer
 * fixture builds on the presentation one and adds keys typed into the window while the program
 * runs. Its test runs the program twice in one home folder, so what the first run left has to be
 * cleared before the second.
 */
#include "AskedKeys.h"
#include "BuildingSession.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QProcess>
#include <QRect>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>

namespace VARO {
namespace PresentationSession {

using BuildingSession::KivmakerBuildingGuiTest;

// WriteModelWithLaunchers places one brick of each of these two designs, and the walk expects one
// ball from each.
constexpr u32 kLauncher = 41533;
constexpr u32 kShooter = 43121;

// The presentation side of the real program in one walk: the view mode with its sky and
// sound, the deconstruction and its rebuild, play ball, full screen, and the saved model as the
// desktop's programs see it.
class KivmakerPresentationGuiTest : public KivmakerBuildingGuiTest
{
protected:
    void SetUp() override
    {
        // The base set-up comes first, so nothing it does can replace the flag and the library put
        // in place after it.
        KivmakerBuildingGuiTest::SetUp();
        placeACopyFirst = false;
        Testing::InstallShippedLibrary(home.Native(), KIVMAKER_ASSETS);
    }

    // A red brick between the two blue launchers.
    std::string WriteModelWithLaunchers()
    {
        // Later checks count on this content: three bricks in the metadata, two launchers for two
        // balls, and a single red brick for the pixel checks to follow.
        return WriteStartModel({{BuildingSession::kBrick2x4, Matrix3D(), BuildingSession::kRed},
                                {kLauncher, BuildingSession::At(-4.0f, 0.0f, 0.0f), BuildingSession::kBlue},
                                {kShooter, BuildingSession::At(4.0f, 0.0f, -4.0f), BuildingSession::kBlue}});
    }

    // Red has to lead both other channels by more than 60 of 255, which rules out greys and pale
    // tints: (200, 100, 90) passes, while (200, 150, 90) fails because 200 is not above 210.
    static bool IsRed(QRgb pixel) { return qRed(pixel) > qGreen(pixel) + 60 && qRed(pixel) > qBlue(pixel) + 60; }

    // Gives the view's rectangle in the picture's coordinates. The view's own position does not
    // count the menu bar above it, so the rectangle is moved down by that height. The intersection
    // keeps the pixel loops inside the picture.
    static QRect ViewIn(const Look& look)
    {
        // Holds as long as the view reaches down to the picture's bottom edge: in a picture 800
        // high, a view at y 40 with height 700 ends at 740, so the bar is 60 high and the view
        // starts at row 100.
        const int menuBar = look.picture.height() - (look.view.y() + look.view.height());
        return look.view.translated(0, menuBar).intersected(look.picture.rect());
    }

    // The rectangle around the red pixels of the view.
    static QRect RedRectangle(const Look& look)
    {
        // Starts as a null rectangle, which a union ignores, so the first red pixel sets it and a
        // view without red returns it empty.
        QRect found;
        const QRect area = ViewIn(look);
        // Qt's bottom() and right() name the last row and column inside the rectangle, hence the
        // inclusive comparisons in these loops.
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

    // An empty rectangle contains no point, so passing QRect() counts all the red in the view.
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
                // The three channel differences are added before the comparison, so small
                // rendering noise is let through: 8 in each channel makes 24 and does not count,
                // while 9, 8 and 8 make 25 and do.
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
        // Stays -1 when the program did not start, ran out of time or crashed, so a check for exit
        // code 0 fails in those cases too.
        int exitCode = -1;
        std::string output;
    };

    static ProgramOutput Run(const QString& program, const QStringList& arguments)
    {
        QProcess process;
        process.start(program, arguments);
        ProgramOutput run;
        // The wait lasts two minutes at most. A process still running after it is killed when the
        // QProcess is destroyed on return.
        if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit)
            return run;
        run.exitCode = process.exitCode();
        run.output = process.readAllStandardOutput().toStdString() + process.readAllStandardError().toStdString();
        return run;
    }

    // The bytes of a member of a saved QBZ.
    std::string MemberOf(const std::string& archivePath, const char* name) const
    {
        // The archive is opened as if it were a folder. A missing archive, a missing member and a
        // failed read all give an empty string, so callers have to check for one.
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
        // The newline before the key and the space after it make the key match only as the whole
        // first word of a line. In "\nballs 2\n" the key is found at 0, the value starts at 0 + 5
        // + 2 = 7, and the next newline at 8 leaves a length of 1: "2".
        const std::size_t at = report.find("\n" + key + " ");
        return at == std::string::npos ? std::string()
                                       : report.substr(at + key.size() + 2,
                                                       report.find('\n', at + 1) - at - key.size() - 2);
    }
};

// The names given to Look and Record are the keys the test looks up afterwards, and the first word
// of each Say is the key for Reported, so both sides have to change together. The ball count is
// the scenery's size less one for the arena: three positions report "balls 2". The scenery is read
// once right after the throw and again after a wait, and Moved compares the two reads.
constexpr const char* kPresentationSteps = R"lua(
local common = KIV.commands.common
local function Until(condition)
    return function() resumeWhen = condition end
end
local function Deconstructing() return view:IsDeconstructing(viewMode) end
-- How many balls were thrown, and how far the one that moved most went between two reads
-- of the scenery (the arena comes first and never moves).
local thrown
local function Moved(before, after)
    local most = 0
    for index = 2, math.min(#before, #after) do
        local a, b = before[index], after[index]
        local distance = math.sqrt((a[1] - b[1]) ^ 2 + (a[2] - b[2]) ^ 2 + (a[3] - b[3]) ^ 2)
        most = math.max(most, distance)
    end
    return most
end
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
    function() Say('scenery ' .. #view:GetSceneryPositions(viewMode)) end,
    function()
        KIV.commands.viewMode.playBall:Do()
        thrown = view:GetSceneryPositions(viewMode)
        Say('balls ' .. (#thrown - 1))
    end,
    Wait(2),
    function() Say(string.format('moved %.3f', Moved(thrown, view:GetSceneryPositions(viewMode)))) end,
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
    // The helpers go in front because the steps call Wait, Look, Say, Record and Keep while their
    // table is being built or run.
    ASSERT_NO_FATAL_FAILURE(
        RunSession(WriteModelWithLaunchers(), std::string(BuildingSession::kEditSessionHelpers) + kPresentationSteps));
    // Checked before any lookup, because operator[] on the map would quietly insert an empty look
    // for a missing name.
    for (const char* name : {"sky", "falling", "rebuilt", "full", "windowed"})
        ASSERT_EQ(looks.count(name), 1u) << name << "\n" << report;

    EXPECT_EQ(Reported("sound"), "true") << "the sky's ambient sound plays";

    // Mid-fall the model's red is found away from where it stood.
    const QRect model = RedRectangle(looks["sky"]);
    ASSERT_FALSE(model.isEmpty()) << "the red brick shows in the view mode";
    EXPECT_EQ(Reported("falling"), "true");
    // The rectangle is widened by 4 pixels on each side, so that slight changes along the brick's
    // edges do not count as flying pieces.
    EXPECT_GT(RedOutside(looks["falling"], model.adjusted(-4, -4, 4, 4)), 50) << "the bricks fly apart";

    // After the rebuild the model stands and looks as before, and nothing was added to undo.
    const std::map<std::string, Record> records = Records();
    ASSERT_EQ(records.count("sky"), 1u) << report;
    ASSERT_EQ(records.count("rebuilt"), 1u) << report;
    EXPECT_EQ(records.at("rebuilt").model, records.at("sky").model);
    EXPECT_EQ(records.at("rebuilt").undo, records.at("sky").undo);
    EXPECT_EQ(records.at("rebuilt").undo, records.at("edit").undo) << "the view mode adds no undo step";
    const int area = ViewIn(looks["sky"]).width() * ViewIn(looks["sky"]).height();
    // Half a percent of the view may differ: for a view of 1000 by 700 pixels the limit is 3500.
    EXPECT_LT(Differing(looks["sky"], looks["rebuilt"]), area / 200) << "the rebuilt model looks as before";

    // Play ball throws one ball from each launcher, and the balls fly.
    EXPECT_EQ(Reported("scenery"), "0") << "nothing is thrown before play ball";
    EXPECT_EQ(Reported("balls"), "2") << report;
    // A missing line gives an empty string, which atof reads as 0, so the check fails then as
    // well.
    EXPECT_GT(std::atof(Reported("moved").c_str()), 0.01) << "the thrown balls move between frames";

    // Full screen covers the virtual screen; leaving it gives the window back its size.
    EXPECT_EQ(Reported("full"), "true");
    EXPECT_EQ(Reported("windowed"), "false");
    EXPECT_GT(looks["full"].picture.width() * looks["full"].picture.height(),
              looks["windowed"].picture.width() * looks["windowed"].picture.height())
        << "full screen fills the screen";
    // The look at the sky was taken before full screen, so it holds the size to return to.
    EXPECT_EQ(looks["windowed"].picture.size(), looks["sky"].picture.size()) << "full screen is left";

    // The desktop's programs, installed as a package installs them, read the saved model.
    const std::string saved = home.Child("saved.qbz");
    const std::string picture = MemberOf(saved, "IMAGE100.PNG");
    ASSERT_FALSE(picture.empty()) << "the saved QBZ holds its picture";
    const std::string prefix = home.Child("prefix");
    // Only the Desktop component is installed, into a prefix inside the test's own home, so the
    // machine's installed programs are neither used nor changed.
    const ProgramOutput installed = Run(KIVMAKER_CMAKE, {"--install", KIVMAKER_BINARY_DIR, "--prefix",
                                                         QString::fromStdString(prefix), "--component", "Desktop"});
    ASSERT_EQ(installed.exitCode, 0) << installed.output;
    const std::string thumbnail = home.Child("thumbnail.png");
    const ProgramOutput thumbnailer =
        Run(QString::fromStdString(prefix + "/bin/qbz-thumbnailer"),
            {QString::fromStdString(saved), QString::fromStdString(thumbnail), "128"});
    EXPECT_EQ(thumbnailer.exitCode, 0) << thumbnailer.output;
    // The bytes have to be equal, so the thumbnailer must hand on the stored picture as it is, not
    // scaled or encoded again.
    EXPECT_EQ(Testing::ReadWholeFile(thumbnail), picture) << "the thumbnail is the stored picture";
    const ProgramOutput metadata =
        Run(QString::fromStdString(prefix + "/bin/qbz-metadata"), {QString::fromStdString(saved)});
    EXPECT_EQ(metadata.exitCode, 0);
    // The three are the red brick and the two launchers. The comma in the searched text keeps a
    // count such as 30 from matching.
    EXPECT_NE(metadata.output.find("\"numberOfBricks\": 3,"), std::string::npos) << metadata.output;
}

// Developer mode with the developer's keys typed into the window, and the sample terrain
// named by the preferences.
class KivmakerDeveloperViewGuiTest : public KivmakerPresentationGuiTest
{
protected:
    // Runs the steps in a program started with the arguments given before the model; keys
    // the driver asks for are typed into the window as the X server delivers them.
    void RunWith(const QStringList& arguments, const std::string& steps)
    {
        const std::string model = WriteStartModel();
        // A failed ASSERT only leaves this method, so callers wrap RunWith in
        // ASSERT_NO_FATAL_FAILURE to stop the test as well.
        ASSERT_FALSE(model.empty());
        const Testing::ProgramRun run = Testing::RunProgramUntil(
            home.Native(),
            AssetsWithDriver(model,
                             std::string(BuildingSession::kEditSessionHelpers) + Testing::kTypeStepHelper + steps),
            QStringList{"-DoStartupChecks", "0"} + arguments + QStringList{QString::fromStdString(model)},
            [this] { return Testing::ReadWholeFile(Report()).find("all steps ran") != std::string::npos; },
            BuildingSession::kRunTimeoutMs, [this](qint64 pid) {
                // Looks and keys are served while the program runs, since the steps ask for them
                // along the way and later steps build on the result.
                TakeAskedLooks(pid);
                keys.TypeAsked(pid, Report(), home.Native());
            });
        // Read once more after the run, because the condition above reads the file without keeping
        // it, and Reported searches this member.
        report = Testing::ReadWholeFile(Report());
        ASSERT_TRUE(run.finished) << report << run.errors;
        ASSERT_NE(report.find("all steps ran"), std::string::npos) << report << run.errors;
        EXPECT_EQ(report.find("failed"), std::string::npos) << report;
    }

    Testing::AskedKeys keys;
};

// Keycodes of the virtual display's keyboard, and its Shift. The keys go to the control that
// holds the keyboard focus, so the view is clicked into first, as a user does.
constexpr const char* kDeveloperSteps = R"lua(
return {
    function() Say('developer ' .. tostring(KIV.GetDeveloperMode())) end,
    function() local width, height = view:GetSize() view:ClickPointer(width - 20, height - 20) end,
    Wait(1),
    Look('plain'),
    Type('o', 32, 0),
    Wait(2),
    Look('coloured'),
    Type('oOff', 32, 0),
    Wait(2),
    Look('uncoloured'),
    Type('S', 39, 1),
    Wait(2),
    Look('statistics'),
}
)lua";

TEST_F(KivmakerDeveloperViewGuiTest, ColouringsStatisticsAndTheTerrainShowInTheView)
{
    ASSERT_NO_FATAL_FAILURE(RunWith({"-DeveloperMode", "1"}, kDeveloperSteps));
    for (const char* name : {"plain", "coloured", "uncoloured", "statistics"})
        ASSERT_EQ(looks.count(name), 1u) << name << "\n" << report;
    EXPECT_EQ(Reported("developer"), "true") << "the argument turns developer mode on";
    const QRect model = RedRectangle(looks["plain"]);
    ASSERT_FALSE(model.isEmpty()) << "the red brick shows";
    // A lone brick has no connection filled: the colouring draws it green.
    const auto isGreen = [](QRgb pixel) { return qGreen(pixel) > qRed(pixel) + 60 && qGreen(pixel) > qBlue(pixel) + 60; };
    // The brick's rectangle comes from the plain look and is used on the coloured one, which works
    // because neither the window nor the model moves between the two.
    int green = 0;
    for (int y = model.top(); y <= model.bottom(); ++y)
    {
        for (int x = model.left(); x <= model.right(); ++x)
            green += isGreen(looks["coloured"].picture.pixel(x, y)) ? 1 : 0;
    }
    // A quarter is enough, since the rectangle around the brick also takes in background at its
    // corners: for 100 by 60 pixels, more than 1500 have to be green.
    EXPECT_GT(green, model.width() * model.height() / 4) << "the colouring draws the brick green";
    // The empty rectangle makes this count the red left anywhere in the view.
    EXPECT_LT(RedOutside(looks["coloured"], QRect()), model.width() * model.height() / 8);
    EXPECT_LT(Differing(looks["plain"], looks["uncoloured"]), 50) << "the third press ends the colouring";
    EXPECT_GT(Differing(looks["uncoloured"], looks["statistics"]), 2000) << "\"S\" shows the statistics";

    // Copied because the looks are cleared for the second run, while the terrain is compared with
    // the first run's plain look.
    const std::map<std::string, Look> developerLooks = looks;
    looks.clear();
    keys.Forget();
    // An old report already holds "all steps ran", which would end the second run's wait at once.
    std::filesystem::remove(Report());
    std::filesystem::remove_all(home.Child("assets"));
    // Covers the four looks and the three typed keys. Removing a file that does not exist is no
    // error, so both endings can be tried for each name.
    for (const char* name : {"plain", "coloured", "uncoloured", "statistics", "o", "oOff", "S"})
    {
        std::filesystem::remove(home.Child(std::string(name) + ".seen"));
        std::filesystem::remove(home.Child(std::string(name) + ".typed"));
    }
    ASSERT_NO_FATAL_FAILURE(RunWith({"-TerrainHeightMap", "Graphics/Terrain/HeightMap.bmp", "-TerrainTexture",
                                     "Graphics/Terrain/Texture.png"},
                                    "return { Look('terrain') }"));
    ASSERT_EQ(looks.count("terrain"), 1u) << report;
    // Below the model, where the floor showed, the terrain shows.
    const Look& plain = developerLooks.at("plain");
    const Look& terrain = looks["terrain"];
    const QRect view = ViewIn(plain);
    // Starts 10 pixels under the brick to stay clear of its edge: with the brick's bottom at 500
    // and the view's at 799, it covers 289 rows from 510.
    const QRect below(view.left(), model.bottom() + 10, view.width(), view.bottom() - model.bottom() - 10);
    int changed = 0;
    for (int y = below.top(); y <= below.bottom(); y += 2)
    {
        for (int x = below.left(); x <= below.right(); x += 2)
            changed += plain.picture.pixel(x, y) != terrain.picture.pixel(x, y) ? 1 : 0;
    }
    // Steps of two in both directions sample a quarter of the pixels, and a quarter of those
    // samples have to differ, hence the two divisions: 1000 by 289 pixels give a limit of 18062.
    EXPECT_GT(changed, below.width() * below.height() / 4 / 4) << "the terrain lies under the model";
    EXPECT_FALSE(RedRectangle(terrain).isEmpty()) << "the model stands on it";
}


} // namespace PresentationSession
} // namespace VARO
