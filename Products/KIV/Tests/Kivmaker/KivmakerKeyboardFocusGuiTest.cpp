#include "AskedKeys.h"
#include "BuildingSession.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <cstdlib>
#include <string>

// Where the keyboard goes in the real program when the user has not clicked anywhere yet: a
// model opened at start-up, and a trip into the building guide and back.

namespace VARO {
namespace KeyboardFocusSession {

using BuildingSession::KivmakerBuildingGuiTest;

class KivmakerKeyboardFocusGuiTest : public KivmakerBuildingGuiTest
{
protected:
    void SetUp() override
    {
        KivmakerBuildingGuiTest::SetUp();
        placeACopyFirst = false;
        Testing::InstallShippedLibrary(home.Native(), KIVMAKER_ASSETS);
    }

    // Runs the steps in developer mode on a model named on the command line; keys the driver
    // asks for are typed into the window as the X server delivers them, and nothing clicks.
    void RunInDeveloperMode(const std::string& steps)
    {
        const std::string model = WriteStartModel();
        ASSERT_FALSE(model.empty());
        const Testing::ProgramRun run = Testing::RunProgramUntil(
            home.Native(), AssetsWithDriver(model, std::string(Testing::kTypeStepHelper) + steps),
            {"-DoStartupChecks", "0", "-DeveloperMode", "1", QString::fromStdString(model)},
            [this] { return Testing::ReadWholeFile(Report()).find("all steps ran") != std::string::npos; },
            BuildingSession::kRunTimeoutMs, [this](qint64 pid) {
                TakeAskedLooks(pid);
                keys.TypeAsked(pid, Report(), home.Native());
            });
        report = Testing::ReadWholeFile(Report());
        errors = run.errors;
        ASSERT_TRUE(run.finished) << report << errors;
        ASSERT_NE(report.find("all steps ran"), std::string::npos) << report << errors;
        EXPECT_EQ(report.find("failed"), std::string::npos) << report;
    }

    // How many pixels of the view differ clearly between two looks.
    int ViewPixelsChanged(const std::string& first, const std::string& second) const
    {
        const auto a = looks.find(first);
        const auto b = looks.find(second);
        if (a == looks.end() || b == looks.end() || a->second.picture.size() != b->second.picture.size())
            return -1;
        const QImage& before = a->second.picture;
        const QImage& after = b->second.picture;
        const int menuBar = before.height() - (a->second.view.y() + a->second.view.height());
        const QRect area = a->second.view.translated(0, menuBar).intersected(before.rect());
        int count = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
        {
            for (int x = area.left(); x <= area.right(); ++x)
            {
                const QColor p(before.pixel(x, y));
                const QColor q(after.pixel(x, y));
                const int difference = std::abs(p.red() - q.red()) + std::abs(p.green() - q.green()) +
                                       std::abs(p.blue() - q.blue());
                count += difference > 24 ? 1 : 0;
            }
        }
        return count;
    }

    Testing::AskedKeys keys;
};

// "S" shows the developer's statistics over the view and hides them again; it reaches the
// view only while the view holds the keyboard. 39 is the virtual display's keycode of "s", 1
// its Shift.
constexpr const char* kStatisticsSteps = R"lua(
local guide = KIV.commands.common.bgAutomaticMode
local edit = KIV.commands.common.editMode
return {
    Look('started'),
    Type('shown', 39, 1),
    Wait(2),
    Look('statistics'),
    function() guide:Do() end,
    Wait(2),
    function() edit:Do() end,
    Wait(2),
    Look('back'),
    Type('hidden', 39, 1),
    Wait(2),
    Look('hidden'),
}
)lua";

TEST_F(KivmakerKeyboardFocusGuiTest, TheViewHoldsTheKeyboardWithoutAClick)
{
    ASSERT_NO_FATAL_FAILURE(RunInDeveloperMode(kStatisticsSteps));
    for (const char* name : {"started", "statistics", "back", "hidden"})
        ASSERT_EQ(looks.count(name), 1u) << name << "\n" << report;
    EXPECT_GT(ViewPixelsChanged("started", "statistics"), 2000)
        << "\"S\" typed after a start with a model shows the statistics";
    EXPECT_GT(ViewPixelsChanged("back", "hidden"), 2000)
        << "\"S\" typed after the guide and back hides them again";
}

} // namespace KeyboardFocusSession
} // namespace VARO
