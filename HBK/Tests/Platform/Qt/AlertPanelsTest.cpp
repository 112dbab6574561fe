/*
 * Checks how the alert functions turn a panel's answer into their own result, with a scripted
 * responder in place of a person. The fixture installs the responder for the length of each test;
 * a test sets the answer, calls an alert function and then reads back what the panel held when it
 * was asked. The same route is tried directly, through an Application before and during its main
 * loop, and with alerts sent to stderr, where the responder must not be asked.
 */
#include "Platform/Qt/AlertPanels.h"

#include "Platform/Qt/AlertPanelResponder.h"
#include "Platform/Qt/Application.h"
#include "Platform/Qt/PlatformTestApplication.h"
#include "Platform/Qt/PlatformTestSupport.h"
#include "Platform/Qt/RunAlertPaneleUpdateObserver.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <utility>

namespace VARO {
namespace {

// Answers with a scripted value and keeps what the panel would have shown.
class ScriptedResponder : public AlertPanelResponder
{
public:
    int Answer(const RunAlertPaneleUpdateObserver& panel) override
    {
        ++panels;
        message = panel.GetMessage();
        hasTitle = panel.GetTitle() != nullptr;
        hasDefault = panel.GetDefaultButton() != nullptr;
        alternate = panel.GetAlternateButton() != nullptr ? *panel.GetAlternateButton() : String("<none>");
        hasOther = panel.GetOtherButton() != nullptr;
        resultWhileShown = panel.GetResult();
        appWasRunning = panel.GetAppWasRunning();
        return answer;
    }

    // Stays in force for later panels until a test sets another value.
    int answer = 0;
    int panels = 0;
    String message;
    bool hasTitle = false;
    bool hasDefault = false;
    String alternate;
    bool hasOther = false;
    int resultWhileShown = 0;
    bool appWasRunning = false;
};

class AlertPanelsTest : public ::testing::Test
{
protected:
    // The responder is registered by plain pointer, so the destructor has to take it back before
    // the member itself is destroyed.
    AlertPanelsTest() { RunAlertPaneleUpdateObserver::SetResponder(&responder); }
    ~AlertPanelsTest() override { RunAlertPaneleUpdateObserver::SetResponder(nullptr); }

    ScriptedResponder responder;
};

TEST_F(AlertPanelsTest, AnswersMapToDefaultAlternateAndOther)
{
    const String title("Title");
    const String yes("Yes");
    const String no("No");
    const String later("Later");
    // Answers 0 to 2 pass through as they are. -1 and 7 lie outside that range and must both come
    // back as 2.
    const struct
    {
        int answer;
        int expected;
    } cases[] = {{0, 0}, {1, 1}, {2, 2}, {-1, 2}, {7, 2}};
    for (const auto& testCase : cases)
    {
        responder.answer = testCase.answer;
        EXPECT_EQ(ShowMessageBox(String("Save?"), &title, &yes, &no, &later), testCase.expected)
            << "answer " << testCase.answer;
        // The panel has no answer yet while the responder is asked, which reads as -1.
        EXPECT_EQ(responder.resultWhileShown, -1);
    }
}

TEST_F(AlertPanelsTest, ConfirmationIsTrueOnlyForTheDefaultButton)
{
    for (int answer : {0, 1, 2})
    {
        responder.answer = answer;
        EXPECT_EQ(ShowConfirmation(String("Delete?"), nullptr), answer == 0) << "answer " << answer;
    }
    // These see the panel of the last round only, as each panel overwrites the record.
    EXPECT_EQ(responder.alternate, String("Cancel"));
    EXPECT_FALSE(responder.hasDefault) << "null asks for the standard default button";
    EXPECT_FALSE(responder.hasTitle);
}

TEST_F(AlertPanelsTest, MessageIsHandedOverUnchanged)
{
    // The percent signs and tags would be altered if the text were used as a printf format or as
    // markup on its way.
    ShowMessage(String("100% done, %s %d <b>not bold</b>"), nullptr);
    EXPECT_EQ(responder.panels, 1);
    EXPECT_EQ(responder.message, String("100% done, %s %d <b>not bold</b>"));
    EXPECT_EQ(responder.alternate, String("<none>"));
    EXPECT_FALSE(responder.hasOther);
}

TEST_F(AlertPanelsTest, PanelsAreAnsweredBeforeAndDuringTheMainLoop)
{
    Application application(String("Alert Test"), PlatformTest::TestArguments(), nullptr);
    const String ok("OK");
    const String cancel("Cancel");

    responder.answer = 1;
    EXPECT_EQ(application.MessageBox(2, String("Before the loop"), nullptr, &ok, &cancel, nullptr), 1);
    EXPECT_FALSE(responder.appWasRunning);
    EXPECT_FALSE(application.IsRunning());

    // Starts at -1, so a callback that never ran can't pass for the expected 0.
    int answerInLoop = -1;
    PlatformTest::After(20, [&] {
        responder.answer = 0;
        answerInLoop = application.MessageBox(0, String("In the loop"), nullptr, &ok, &cancel, nullptr);
        application.Quit(0);
    });
    application.Run();
    EXPECT_EQ(answerInLoop, 0);
    EXPECT_TRUE(responder.appWasRunning);
}

// Only the program itself sends its alerts to stderr; nothing in its environment does.
TEST_F(AlertPanelsTest, OnlyAnExplicitSwitchSendsAlertsToStandardError)
{
    const String later("Later");
    // Sets the variable in both cases, so that only the switch differs. Returns how many panels
    // reached the responder and the answer: the scripted 2 gives (1, 2) when a panel is asked, and
    // (0, 0) when the responder is passed over. Switch and variable are put back before returning,
    // so that they don't reach later tests.
    const auto askedAfter = [&](bool send) {
        setenv("KIVMAKER_ALERTS", "stderr", 1);
        SendAlertsToStandardError(send);
        const int before = responder.panels;
        responder.answer = 2;
        const int answer = ShowMessageBox(String("Save?"), nullptr, nullptr, nullptr, &later);
        SendAlertsToStandardError(false);
        unsetenv("KIVMAKER_ALERTS");
        return std::make_pair(responder.panels - before, answer);
    };
    EXPECT_EQ(askedAfter(false), std::make_pair(1, 2)) << "a person answers, whatever the environment says";
    EXPECT_EQ(askedAfter(true), std::make_pair(0, 0)) << "the default button answers on stderr";
}

} // namespace
} // namespace VARO
