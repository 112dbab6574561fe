/*
 * Answers real message boxes from the keyboard and checks the returned button index and the
 * displayed text. Since ShowMessageBox() blocks, the answering timer is armed first and fires
 * inside the panel's own event loop, where it finds the active modal box.
 */
#include "Platform/Qt/AlertPanels.h"

#include "Platform/Qt/Application.h"
#include "Platform/Qt/PlatformTestApplication.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QLabel>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace VARO {
namespace {

// Waits for the panel to come up, however long a loaded machine takes, notes its text and
// presses the key.
void PressOnPanel(Qt::Key key, QString& shownText,
                  QDeadlineTimer patience = QDeadlineTimer(PlatformTest::kPatienceMilliseconds))
{
    // shownText is held by reference, so the caller's string must outlive the retries. The
    // deadline is copied along, so all retries share one time limit.
    QTimer::singleShot(20, [key, &shownText, patience] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr || !box->isVisible())
        {
            if (!patience.hasExpired())
                PressOnPanel(key, shownText, patience);
            return;
        }
        shownText = box->text();
        QTest::keyClick(box, key);
    });
}

TEST(AlertPanelGuiTest, RealPanelBeforeTheMainLoopIsAnsweredByTheKeyboard)
{
    Application application(String("Alert Gui Test"), PlatformTest::TestArguments(), nullptr);
    const String title("Kivmaker");
    const String save("Save");
    const String dontSave("Don't Save");
    const String later("Later");
    const struct
    {
        Qt::Key key;
        // Return picks the first button, so 0; Escape picks the second, so 1.
        int expected;
    } cases[] = {{Qt::Key_Return, 0}, {Qt::Key_Escape, 1}};
    for (const auto& testCase : cases)
    {
        QString shownText;
        PressOnPanel(testCase.key, shownText);
        const int answer = ShowMessageBox(String("50% saved <b>x</b>"), &title, &save, &dontSave, &later);
        EXPECT_EQ(answer, testCase.expected) << "key " << testCase.key;
        // Neither the percent sign nor the tags may be altered on the way.
        EXPECT_EQ(shownText, QString("50% saved <b>x</b>"));
        EXPECT_FALSE(application.IsRunning());
    }
}

} // namespace
} // namespace VARO
