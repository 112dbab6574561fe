#include "BuildingSession.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <cstdlib>

namespace VARO {
namespace GuideModeSession {

using BuildingSession::KivmakerBuildingGuiTest;

// The building guide in the real program, on a stack of bricks.
class KivmakerGuideModeGuiTest : public KivmakerBuildingGuiTest
{
protected:
    void SetUp() override
    {
        KivmakerBuildingGuiTest::SetUp();
        placeACopyFirst = false;
        Testing::InstallShippedLibrary(home.Native(), KIVMAKER_ASSETS);
    }

    std::string WriteStack(int bricks)
    {
        std::vector<StartBrick> stack;
        for (int i = 0; i < bricks; ++i)
            stack.push_back({BuildingSession::kBrick2x4, BuildingSession::At(0.0f, 0.96f * i, 0.0f),
                             i % 2 ? BuildingSession::kBlue : BuildingSession::kRed});
        return WriteStartModel(stack);
    }

    // The share of the area's pixels, every second each way, for which the test holds.
    template <class Test>
    static double Share(const QRect& area, Test test)
    {
        int hits = 0;
        int all = 0;
        for (int y = area.top(); y <= area.bottom(); y += 2)
        {
            for (int x = area.left(); x <= area.right(); x += 2)
            {
                ++all;
                hits += test(x, y) ? 1 : 0;
            }
        }
        return all > 0 ? double(hits) / all : 0.0;
    }

    // The view's rectangle in the window's picture, below the menu bar.
    static QRect ViewIn(const Look& look)
    {
        const int menuBar = look.picture.height() - (look.view.y() + look.view.height());
        return look.view.translated(0, menuBar).intersected(look.picture.rect());
    }

    // The guide's background: a calm mid blue.
    static bool IsGuideBlue(QRgb colour)
    {
        return std::abs(qRed(colour) - 102) <= 12 && std::abs(qGreen(colour) - 140) <= 12 &&
               std::abs(qBlue(colour) - 201) <= 12;
    }
};

TEST_F(KivmakerGuideModeGuiTest, TheGuideShowsItsBackgroundAndTheStepsPartsAndLeavesTheViewAsItWas)
{
    ASSERT_NO_FATAL_FAILURE(RunSession(WriteStack(6), R"lua(
return {
    function() Keep('plain') end,
    Look('edit'),
    function() KIV.commands.common.bgAutomaticMode:Do() end,
    Look('guide'),
    function() KIV.commands.bgAutomaticMode.nextStep:Do() end,
    Wait(1),
    Look('step'),
    function() KIV.commands.common.editMode:Do() end,
    Look('back'),
    function() Keep('guided') end,
}
)lua"));
    for (const char* name : {"edit", "guide", "step", "back"})
        ASSERT_EQ(looks.count(name), 1u) << name << report;
    if (const char* keep = std::getenv("KIVMAKER_KEEP_LOOKS"))
    {
        for (const auto& [name, look] : looks)
            look.picture.save(QString::fromStdString(std::string(keep) + "/guide-" + name + ".png"));
    }
    const auto blue = [](const Look& look) {
        return Share(ViewIn(look), [&look](int x, int y) { return IsGuideBlue(look.picture.pixel(x, y)); });
    };
    EXPECT_LT(blue(looks["edit"]), 0.02);
    EXPECT_GT(blue(looks["guide"]), 0.3) << "the guide's background fills the view";
    EXPECT_LT(blue(looks["back"]), 0.02) << "leaving gives the view its own background back";
    // The picture frame in the view's top-left corner shows the step's part once a step is made.
    const QRect view = ViewIn(looks["guide"]);
    const QRect frame(view.left() + 20, view.top() + 20, 200, 200);
    const QImage& before = looks["guide"].picture;
    const QImage& after = looks["step"].picture;
    const double changed = Share(frame, [&](int x, int y) {
        const QColor a(before.pixel(x, y));
        const QColor b(after.pixel(x, y));
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) > 40;
    });
    EXPECT_GT(changed, 0.02) << "the step's part shows in the frame";
    // Leaving keeps the instruction with the model, which saving writes out.
    EXPECT_EQ(SnapshotDocument("plain").find("<BuildingInstruction"), std::string::npos);
    EXPECT_NE(SnapshotDocument("guided").find("<BuildingInstruction"), std::string::npos)
        << SnapshotDocument("guided");
}

} // namespace GuideModeSession
} // namespace VARO
