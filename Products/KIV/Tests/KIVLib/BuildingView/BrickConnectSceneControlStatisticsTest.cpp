/*
 * Checks two developer panels of the view, one with figures about the scene and one with a report
 * in pages, by sending key presses to the view and reading the text back. Set-up goes from the
 * scene through the controls to a created and initialized view before any key is sent. The tests
 * pin down the form of the lines, when the figures are counted anew, and how repeated presses move
 * through the pages.
 */
#include "KIVLib/BuildingView/BrickConnectSceneControl.h"

#include "Base/Geometry/Rect.h"
#include "SceneControlTestSupport.h"
#include "Support/BrickNumbers.h"

#include <gtest/gtest.h>

#include <string>

namespace VARO {
namespace {

using namespace Testing;

class SceneStatisticsTest : public SceneControlFixture<>
{
protected:
    SceneStatisticsTest() : SceneControlFixture("scenestatistics") {}

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(CreateScene());
        ProvideGridPicture();
        ASSERT_TRUE(controls->Initialize());
        CreateView();
        ASSERT_TRUE(view->Create(controls->GetBackground(), nullptr, 7, Rect(0.0f, 0.0f, kWidth, kHeight),
                                 Control::InteractionMouse, true));
        ASSERT_TRUE(view->Initialize(scene.Get()));
        driver.preferences->SetPreference(String("DEVELOPERMODE"), String("true"));
    }

    void Press(char key) { view->OnChar(static_cast<u16>(key), 0, false); }

    static std::string TextOf(const String& text) { return std::string(text.ToUTF8().GetData()); }
};

TEST_F(SceneStatisticsTest, ThePanelShowsEighteenLinesOfTheScene)
{
    PutBrick(Brick2x4, Translation(Vector3()));
    // At 0.96 above, the second brick rests on the first, which gives one hinged element and one
    // connection out of two bricks of one design.
    PutBrick(Brick2x4, Translation(Vector3(0.0f, 0.96f, 0.0f)));
    view->RebuildSceneMeshes();
    Press('S');
    ASSERT_TRUE(view->GetStatisticsPanel());
    const std::string text = TextOf(view->GetStatisticsText());
    u32 lines = 0;
    // Steps over both characters of the line break just found, so each is counted once.
    for (size_t at = 0; (at = text.find("\r\n", at)) != std::string::npos; at += 2)
        ++lines;
    EXPECT_EQ(lines, 18u) << text;
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
    EXPECT_EQ(text.find('\n'), text.find("\r\n") + 1) << "no bare line feeds";
    // A reverse search from position 0 can match only at the start, which makes it a test for the
    // prefix.
    EXPECT_EQ(text.rfind("HingedElements: 1\r\n", 0), 0u) << text;
    // Line breaks on both sides pin the whole line, so a count of 20 would not pass for 2.
    EXPECT_NE(text.find("\r\nInstanceBricks: 2\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\r\nUniqueBricks: 1\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\r\nPrimitiveElements: 2, connections: 1\r\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("Brick triangles: 0\r\n"), std::string::npos) << "the merged meshes count";
    EXPECT_NE(text.find("\r\nScenery triangles: 0\r\n"), std::string::npos) << text;

    Press('S');
    EXPECT_FALSE(view->GetStatisticsPanel());
}

TEST_F(SceneStatisticsTest, NothingIsCountedWithoutThePanel)
{
    PutBrick(Brick2x4, Translation(Vector3()));
    view->RebuildSceneMeshes();
    view->UpdateStatistics();
    EXPECT_EQ(view->GetStatisticsRunCount(), 0u);
    Press('S');
    const u32 shown = view->GetStatisticsRunCount();
    EXPECT_EQ(shown, 1u);
    view->RebuildSceneMeshes();
    EXPECT_EQ(view->GetStatisticsRunCount(), shown + 1) << "a rebuild refills the shown panel";
    // Hiding the bricks leaves no brick triangles.
    view->SetShowBricks(false);
    // The text is read without asking for an update, so hiding the bricks must itself refill the
    // shown panel.
    EXPECT_NE(TextOf(view->GetStatisticsText()).find("\r\nBrick triangles: 0\r\n"), std::string::npos);
    view->SetShowBricks(true);
}

TEST_F(SceneStatisticsTest, TheReportKeyShowsTwoPagesThenCloses)
{
    struct Step
    {
        bool shown;
        u32 nextPage;
        const char* heading;
    };
    // The number read after a press is the page the next press will turn to. After the second
    // press it is 2, past the last page, so the third closes the panel and resets it to 0. The
    // fourth repeats the first to show that the cycle starts over.
    const Step steps[] = {
        {true, 1, "\nPreference values:\n"},
        {true, 2, "\nKIVCommunicator values:\n"},
        {false, 0, nullptr},
        {true, 1, "\nPreference values:\n"},
    };
    for (const Step& step : steps)
    {
        Press('A');
        ASSERT_EQ(view->GetDeveloperReportPanel() != nullptr, step.shown);
        EXPECT_EQ(view->GetDeveloperReportPage(), step.nextPage);
        if (step.heading)
        {
            EXPECT_EQ(TextOf(view->GetDeveloperReportText()).rfind(step.heading, 0), 0u);
        }
    }
}

TEST_F(SceneStatisticsTest, TheSecondPageNamesEveryBrandAndTheVersions)
{
    Press('A');
    Press('A');
    const std::string text = TextOf(view->GetDeveloperReportText());
    const size_t kiv = text.find("   Brand - KIV:\n      GetUploadModelURL = ");
    const size_t quorvik = text.find("   Brand - Quorvik:\n");
    const size_t brontel = text.find("   Brand - Brontel:\n");
    const size_t versions = text.find("\n\nVersions:\n   Brickset: ");
    // The order checks below also catch a missing heading: npos is the largest size_t, so it is
    // less than nothing, and a search that starts there finds nothing.
    ASSERT_NE(kiv, std::string::npos) << text;
    EXPECT_LT(kiv, quorvik);
    EXPECT_LT(quorvik, brontel);
    EXPECT_LT(brontel, versions);
    EXPECT_NE(text.find("\n   Application: ", versions), std::string::npos);
    EXPECT_NE(text.back(), '\n') << "no line break follows the versions";
}

} // namespace
} // namespace VARO
