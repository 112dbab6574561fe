#include "BuildingSession.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

namespace VARO {
namespace ViewModeSession {

using BuildingSession::KivmakerBuildingGuiTest;

// The view mode in the real program: the model in front of its background, then the next one.
class KivmakerViewModeGuiTest : public KivmakerBuildingGuiTest
{
protected:
    void SetUp() override
    {
        KivmakerBuildingGuiTest::SetUp();
        placeACopyFirst = false;
        Testing::InstallShippedLibrary(home.Native(), KIVMAKER_ASSETS);
    }

    // The view's rectangle in the window's picture, below the menu bar.
    static QRect ViewIn(const Look& look)
    {
        const int menuBar = look.picture.height() - (look.view.y() + look.view.height());
        return look.view.translated(0, menuBar);
    }

    // The share of the view's pixels, every fourth each way, for which the test holds.
    template <class Test>
    static double ShareOfView(const Look& look, Test test)
    {
        const QRect area = ViewIn(look).intersected(look.picture.rect());
        int hits = 0;
        int all = 0;
        for (int y = area.top(); y <= area.bottom(); y += 4)
        {
            for (int x = area.left(); x <= area.right(); x += 4)
            {
                ++all;
                hits += test(x, y) ? 1 : 0;
            }
        }
        return all > 0 ? double(hits) / all : 0.0;
    }
};

TEST_F(KivmakerViewModeGuiTest, TheSkyFillsTheBackgroundWithoutGridAndTheNextBackgroundLooksOtherwise)
{
    ASSERT_NO_FATAL_FAILURE(RunSession(WriteStartModel(), std::string(BuildingSession::kEditSessionHelpers) + R"lua(
return {
    Look('edit'),
    function() KIV.commands.common.viewMode:Do() end,
    Look('sky'),
    function() KIV.commands.viewMode.changeBackground:Do() end,
    Look('next'),
}
)lua"));
    ASSERT_EQ(looks.count("edit"), 1u) << report;
    ASSERT_EQ(looks.count("sky"), 1u) << report;
    ASSERT_EQ(looks.count("next"), 1u) << report;
    const Look& edit = looks["edit"];
    const Look& sky = looks["sky"];
    const Look& next = looks["next"];
    // The greys the edit mode's floor and grid lines show most (the red model and the white
    // panels, which stay, are left out).
    std::map<QRgb, int> editColours;
    ShareOfView(edit, [&](int x, int y) { return ++editColours[edit.picture.pixel(x, y)] > 0; });
    std::vector<std::pair<int, QRgb>> common;
    for (const auto& [colour, count] : editColours)
    {
        if (qRed(colour) < 245 && std::abs(qRed(colour) - qGreen(colour)) <= 3 &&
            std::abs(qGreen(colour) - qBlue(colour)) <= 3)
            common.push_back({count, colour});
    }
    std::sort(common.rbegin(), common.rend());
    ASSERT_GE(common.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i)
    {
        const QRgb floor = common[i].second;
        EXPECT_LT(ShareOfView(sky, [&](int x, int y) { return sky.picture.pixel(x, y) == floor; }), 0.02)
            << "the sky covers the floor's colour " << std::hex << floor;
    }
    const auto differs = [](const QImage& first, const QImage& second) {
        return [&first, &second](int x, int y) {
            const QColor a(first.pixel(x, y));
            const QColor b(second.pixel(x, y));
            return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) > 24;
        };
    };
    EXPECT_GT(ShareOfView(sky, differs(edit.picture, sky.picture)), 0.5) << "the sky fills the background";
    const double changed = ShareOfView(sky, differs(sky.picture, next.picture));
    EXPECT_GT(changed, 0.5) << "the next background looks otherwise";
}

} // namespace ViewModeSession
} // namespace VARO
