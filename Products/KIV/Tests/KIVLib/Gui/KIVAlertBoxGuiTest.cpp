/*
 * Drives a modal alert box from inside a running event loop and checks which button index it
 * answers. Each test hands Run a callback; Run schedules the alert, and because ShowAlert blocks
 * until the box is answered, a timer started just before it delivers the callback's key presses or
 * clicks. The returned index, the modal state and a painted picture are then compared with what is
 * expected. A second timer ends a run that gets no answer and marks the test as failed.
 */
#include "KIVLib/Widgets/KIVAlertBox.h"

#include "Base/Platform.h"
#include "Platform/Qt/PlatformTestApplication.h"
#include "Storage/RegisterStorageFactories.h"
#include "Storage/RootDirectory.h"
#include "UI/Gui/AssetFolderServices.h"
#include "UI/Gui/ControlManagerGuiTest.h"

#include <QImage>
#include <QTimer>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

namespace VARO {
namespace {

using namespace Testing;

constexpr int AlertViewWidth = 640;
constexpr int AlertViewHeight = 480;
const std::string AlertPopupSheet = "Graphics/General/Popup Final.png";

// The alert box on a real OpenGL context with the built asset folder's pictures, answered by
// input that reaches its window while its modal run goes on.
class KIVAlertBoxGuiTest : public ControlManagerGuiTest<AlertViewWidth, AlertViewHeight>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(std::filesystem::exists(kAssetFolder + "/" + AlertPopupSheet));
        RegisterStorageFactories();
        ControlManagerGuiTest::SetUp();
        previousProvider = Platform::Get().GetSpecialDirectoryProvider();
        // Only id 9 resolves, to the asset folder; every other id gets null.
        Platform::Get().SetSpecialDirectoryProvider([](u32 id, bool) -> RefPointer<Directory> {
            if (id != 9)
                return nullptr;
            return RootDirectory::Get()->OpenDirectory(
                Platform::NativePathToPath(String(kAssetFolder.c_str())), false);
        });
        alert = Make<KIVAlertBox>(manager.Get());
        ASSERT_TRUE(alert->OnCreate());
        // A box that never ends its run must not hang the test.
        watchdog.setSingleShot(true);
        // timedOut is never reset, so after one timeout each later Run in the same test fails too.
        QObject::connect(&watchdog, &QTimer::timeout, [this] {
            timedOut = true;
            application.ModalStop();
        });
        input.setSingleShot(true);
    }

    void TearDown() override
    {
        watchdog.stop();
        input.stop();
        // The box was made with the manager, so this reference is dropped before the base fixture
        // tears down.
        alert = nullptr;
        Platform::Get().SetSpecialDirectoryProvider(previousProvider);
        ControlManagerGuiTest::TearDown();
    }

    // Shows the alert inside the running application; `answer` runs once the box is up.
    u32 Run(const std::function<void()>& answer, const String& text1, const String& text2,
            bool* checkValue = nullptr, const String& checkText = String())
    {
        // 99 matches no button index, so a result that was never assigned cannot pass for an
        // answer.
        u32 result = 99;
        // Disconnected after the run; otherwise a second Run in the same test would fire the first
        // answer as well, Escape along with Return.
        const QMetaObject::Connection answering = QObject::connect(&input, &QTimer::timeout, answer);
        // Capturing locals by reference works because application.Run() below keeps this frame
        // alive until Quit.
        PlatformTest::After(10, [&] {
            // Both timers must start before ShowAlert, which does not return until the modal run
            // is over.
            input.start(50);
            watchdog.start(PlatformTest::kPatienceMilliseconds);
            result = alert->ShowAlert(0, String("Replace the model?"), String("Kivmaker"), String("OK"),
                                      text1, text2, checkValue, checkText);
            watchdog.stop();
            application.Quit(0);
        });
        application.Run();
        QObject::disconnect(answering);
        EXPECT_FALSE(timedOut) << "the modal run did not end";
        return result;
    }

    void PressKey(Key key)
    {
        window->OnKeyDown(key, 0, false);
        window->OnKeyUp(key, 0);
    }

    void ClickOn(const Control* control)
    {
        // A control at (100, 200) of size 80 x 24 is clicked at (140, 212).
        const Vector2 centre = control->GetAbsolutePosition() + control->GetSize() * 0.5f;
        window->OnMouseMove(centre);
        window->OnMouseDown(centre, 0);
        window->OnMouseUp(centre, 0);
    }

    QImage Paint()
    {
        manager->OnPaint(nullptr);
        return framebuffer->toImage().convertToFormat(QImage::Format_ARGB32);
    }

    // Declared before the timers, so they are destroyed while the application still exists.
    Application application{String("Alert Gui Test"), PlatformTest::TestArguments(), nullptr};
    AssetFolderServices services;
    Platform::SpecialDirectoryProvider previousProvider;
    RefPointer<KIVAlertBox> alert;
    QTimer watchdog;
    QTimer input;
    bool timedOut = false;
};

TEST_F(KIVAlertBoxGuiTest, WithOneButtonEscapeAnswersTheFirstButton)
{
    bool shownModal = false;
    const u32 result = Run(
        [&] {
            // Read during the run, since the manager has no modal control once the box is
            // answered.
            shownModal = manager->GetModalControl() == alert.Get();
            PressKey(Key::Escape);
        },
        String(), String());
    EXPECT_TRUE(shownModal);
    EXPECT_EQ(result, 0u);
    EXPECT_EQ(manager->GetModalControl(), nullptr);
}

TEST_F(KIVAlertBoxGuiTest, WithTwoButtonsEscapeAnswersTheSecondAndReturnTheFirst)
{
    EXPECT_EQ(Run([&] { PressKey(Key::Escape); }, String("Cancel"), String()), 1u);
    EXPECT_EQ(Run([&] { PressKey(Key::Return); }, String("Cancel"), String()), 0u);
}

TEST_F(KIVAlertBoxGuiTest, AClickOnTheThirdButtonAnswersTwo)
{
    // Button indices start at 0: "OK" is 0, "Cancel" 1 and "Discard" 2.
    EXPECT_EQ(Run([&] { ClickOn(alert->GetButton(2)); }, String("Cancel"), String("Discard")), 2u);
}

TEST_F(KIVAlertBoxGuiTest, AClickOnTheCheckBoxFlipsItsValue)
{
    bool dontAskAgain = true;
    QImage shown;
    const u32 result = Run(
        [&] {
            // Painted before any input, while the box is still up; the click only flips the value,
            // and Return ends the run.
            shown = Paint();
            ClickOn(alert->GetCheckBox());
            PressKey(Key::Return);
        },
        String("Cancel"), String(), &dontAskAgain, String("Do not ask again"));
    EXPECT_EQ(result, 0u);
    EXPECT_FALSE(dontAskAgain);

    // The icon shows its part of the popup sheet.
    const QImage sheet(QString::fromStdString(kAssetFolder + "/" + AlertPopupSheet));
    ASSERT_FALSE(sheet.isNull());
    const Vector2 icon = alert->GetIcon()->GetAbsolutePosition();
    // Samples the same point, 29 pixels in from the icon's corner, in both pictures: (418, 92) on
    // the sheet.
    const QColor expected = sheet.pixelColor(389 + 29, 63 + 29);
    // A translucent pixel would be blended with what lies beneath it and could not be compared
    // directly.
    ASSERT_EQ(expected.alpha(), 255);
    const QColor drawn = shown.pixelColor(static_cast<int>(icon.x) + 29, static_cast<int>(icon.y) + 29);
    // The limit is on the sum over three channels: differences of 5, 8 and 10 give 23 and pass.
    EXPECT_LE(std::abs(drawn.red() - expected.red()) + std::abs(drawn.green() - expected.green()) +
                  std::abs(drawn.blue() - expected.blue()),
              24)
        << drawn.name().toStdString() << " " << expected.name().toStdString();
}

} // namespace
} // namespace VARO
