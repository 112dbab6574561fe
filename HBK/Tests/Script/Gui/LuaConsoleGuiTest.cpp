/*
 * Checks text input controls and the Lua console against the Qt widgets that stand behind them, in
 * a window that is really shown. The fixture builds the window, its control manager and two object
 * factories; each test then creates controls, fetches the QLineEdit of a text control and feeds it
 * synthetic keys and clicks. Results are read from both sides, since text, focus and position have
 * to agree between the control and the widget. Fonts and text layouts come from the factories
 * registered with the manager, which has to happen before a control needs one.
 */
#include "Script/LuaConsole.h"

#include "Base/AString.h"
#include "Base/SpecificObjectFactory.h"
#include "Platform/Qt/FontPlatformFactory.h"
#include "Platform/Qt/PlatformTestApplication.h"
#include "Platform/Qt/QtNativeTextField.h"
#include "Platform/Qt/VAROMacContentView.h"
#include "Platform/Qt/VAROMacDrawingView.h"
#include "Platform/Qt/VAROMacWindow.h"
#include "Script/LuaState.h"
#include "Script/LuaStateSetup.h"
#include "UI/ControlManager.h"
#include "UI/KIVWindowControl.h"
#include "UI/RenderControl.h"
#include "UI/ScrollContainerControl.h"
#include "UI/TextInputControl.h"
#include "UI/TextOutputControl.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include <string>

namespace VARO {
namespace {

// Keeps the text it is given; one line of 20 pixels.
class GuiTextLayout : public TextLayoutRender
{
public:
    GuiTextLayout()
        : TextLayoutRender(String(), nullptr, HorizontalAlignment::Left, VerticalAlignment::Top, 0)
    {
    }
    Vector2 GetSize() override { return Vector2(100.0f, 20.0f); }
    Rect GetTextureRect() override { return Rect(); }
    Vector2 GetTextureSize() override { return Vector2(); }
    // With no texture and empty texture rectangles, a layout here has a size and a text but
    // nothing to draw.
    Texture* GetTexture() override { return nullptr; }
};

class GuiTextLayoutFactory : public SpecificObjectFactory
{
public:
    // The arguments are ignored, so each request yields a new layout with an empty string, and its
    // text has to be set on it afterwards.
    RefPointer<Object> MakeObject(ObjectFactoryArgs*) override { return Make<GuiTextLayout>(); }
};

// Counts reports instead of flagging them, so that a test can tell a single report from a doubled
// one.
class GuiTextLog : public TextInputControlObserver
{
public:
    void OnTextEntered(TextInputControl*) override { ++entered; }
    void OnTextChanged(TextInputControl*) override { ++changed; }
    int entered = 0;
    int changed = 0;
};

// A shown, active window whose control manager makes desktop fonts, with
// native text fields over its drawing view.
class TextFieldGuiTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window = Make<Window>();
        WindowStyle style;
        style.title = String("Text Field Gui Test");
        style.position = Vector2(10, 10);
        style.size = Vector2(480, 360);
        ASSERT_TRUE(window->SetStyle(style));
        manager = Make<ControlManager>(window.Get());
        ASSERT_TRUE(manager->Initialize());
        manager->GetObjectFactory()->RegisterSpecific(typeid(Font), fonts.Get());
        manager->GetObjectFactory()->RegisterSpecific(typeid(TextLayoutRender), layouts.Get());
        VAROMacWindow* native = window->GetNativeWindow();
        QApplication::setActiveWindow(native);
        // Activation is asynchronous, and Qt grants keyboard focus only within the active window,
        // so the focus and key checks need this wait.
        ASSERT_TRUE(QTest::qWaitForWindowActive(native, PlatformTest::kPatienceMilliseconds));
        window->Update();
    }

    void TearDown() override
    {
        // The manager was made with a raw pointer to the window, so it is shut down and released
        // while the window still exists.
        manager->Shutdown();
        manager = nullptr;
        window->Destroy();
        window = nullptr;
        // Objects given to deleteLater() go away only when their DeferredDelete events are
        // handled; sending those here keeps widgets of one test out of the next.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QWidget* DrawingView() const { return window->GetNativeWindow()->GetContentView()->GetDrawingView(); }

    // Gives null when the control has no native field or one of another kind, so callers assert on
    // the result before using it.
    static QLineEdit* LineEditOf(TextInputControl* input)
    {
        auto* field = dynamic_cast<QtNativeTextField*>(input->GetNativeTextField());
        return field != nullptr ? field->GetLineEdit() : nullptr;
    }

    // Uses the absolute position because a control's own position is relative to its parent. The
    // casts cut off fractions, so 12.9 becomes 12.
    static QRect RectOf(const Control& control)
    {
        const Vector2 position = control.GetAbsolutePosition();
        return QRect(static_cast<int>(position.x), static_cast<int>(position.y),
                     static_cast<int>(control.GetSize().x), static_cast<int>(control.GetSize().y));
    }

    // Both points are in the drawing view's coordinates. The window is updated after each step, so
    // the press is dealt with before the move and the move before the release.
    void Drag(const QPoint& from, const QPoint& to)
    {
        QTest::mousePress(DrawingView(), Qt::LeftButton, Qt::NoModifier, from);
        window->Update();
        QTest::mouseMove(DrawingView(), to);
        window->Update();
        QTest::mouseRelease(DrawingView(), Qt::LeftButton, Qt::NoModifier, to);
        window->Update();
    }

    RefPointer<Window> window;
    RefPointer<ControlManager> manager;
    // The manager is given these factories as raw pointers; TearDown releases it before the
    // fixture's members are destroyed.
    RefPointer<FontPlatformFactory> fonts = Make<FontPlatformFactory>();
    RefPointer<GuiTextLayoutFactory> layouts = Make<GuiTextLayoutFactory>();
};

TEST_F(TextFieldGuiTest, TheFieldFollowsItsParentAndReportsReturnAndCodeChangesOnce)
{
    const RefPointer<Control> panel = Make<Control>(manager.Get());
    ASSERT_TRUE(
        panel->Create(manager->GetBackground(), nullptr, 7, Rect(Vector2(20, 30), 300, 100), 0, false));
    const RefPointer<TextInputControl> input = Make<TextInputControl>(manager.Get());
    ASSERT_TRUE(input->Create(panel.Get(), nullptr, 7, Rect(Vector2(10, 10), 150, 24), 0, false));
    ASSERT_TRUE(input->CreateNativeTextField());
    QLineEdit* edit = LineEditOf(input.Get());
    ASSERT_NE(edit, nullptr);
    EXPECT_TRUE(edit->isVisible());
    // The panel at (20, 30) plus the input at (10, 10) gives (30, 40).
    EXPECT_EQ(edit->geometry(), QRect(30, 40, 150, 24));
    panel->SetPosition(Vector2(60, 70));
    // No update runs in between, so moving the parent must move the widget within the call itself:
    // (60, 70) plus (10, 10).
    EXPECT_EQ(edit->geometry(), QRect(70, 80, 150, 24));

    GuiTextLog log;
    log.Connect(input.Get());
    input->SetText(String("12"));
    // Setting the text also changes the widget; if the widget's own change came back as a second
    // report, this would be 2.
    EXPECT_EQ(log.changed, 1);
    EXPECT_EQ(edit->text(), QString("12"));
    QTest::keyClicks(edit, "3");
    EXPECT_EQ(log.changed, 2);
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(log.entered, 1);
    EXPECT_EQ(std::string(input->GetText().ToUTF8().GetData()), "123");

    // Numbers only: letters do not reach the text.
    input->SetInputType(TextInputControl::UInt);
    QTest::keyClicks(edit, "-4a2");
    // The minus sign and the a are dropped. Nothing of the earlier 123 is expected either, so it
    // must be gone by the time the 4 arrives.
    EXPECT_EQ(edit->text(), QString("42"));
    // The log is a local declared after the input and is destroyed first, so it has to be
    // disconnected before the test ends.
    log.Disconnect(input.Get());
}

TEST_F(TextFieldGuiTest, AControlOfOursTakesTheKeyboardBackFromTheField)
{
    const RefPointer<TextInputControl> input = Make<TextInputControl>(manager.Get());
    ASSERT_TRUE(
        input->Create(manager->GetBackground(), nullptr, 7, Rect(Vector2(10, 10), 150, 24), 0, false));
    ASSERT_TRUE(input->CreateNativeTextField());
    const RefPointer<Control> other = Make<Control>(manager.Get());
    ASSERT_TRUE(other->Create(manager->GetBackground(), nullptr, 7 | Control::StyleKeyboardFocus,
                              Rect(Vector2(10, 100), 50, 50), 0, false));
    QLineEdit* edit = LineEditOf(input.Get());
    ASSERT_NE(edit, nullptr);

    input->SetFocus(true);
    EXPECT_TRUE(edit->hasFocus());
    other->SetFocus(true);
    EXPECT_FALSE(edit->hasFocus());
    // The other control has no native field, so the keyboard goes to the drawing view and not
    // merely away from the line edit.
    EXPECT_TRUE(DrawingView()->hasFocus());

    // A click into the field gives the control the focus as well.
    QTest::mouseClick(edit, Qt::LeftButton);
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_TRUE(input->HasKeyboardFocus());
}

TEST_F(TextFieldGuiTest, TheConsoleInAWindowRunsTypedLinesAndMovesWithIt)
{
    LuaPlus::LuaState* state = CreateLuaState();
    ASSERT_NE(state, nullptr);
    {
        // The inner block drops the local references to the console, which was given the raw state
        // pointer, before the state is destroyed.
        const RefPointer<ScrollContainerControl> scroll = Make<ScrollContainerControl>(manager.Get());
        // Naming Control:: selects the base class's Create. The control starts with no parent and
        // an empty rectangle, and gets its place once the console becomes the frame's content.
        ASSERT_TRUE(scroll->Control::Create(nullptr, nullptr, 7, Rect(), 0, false));
        const RefPointer<LuaConsole> console = Make<LuaConsole>(manager.Get(), scroll.Get(), state);
        ASSERT_TRUE(console->OnCreate());
        // Without the renderer's skin the frame only lays out and answers the mouse.
        const RefPointer<KIVWindowControl> frame = Make<KIVWindowControl>(manager.Get());
        frame->Create(true, false);
        ASSERT_TRUE(frame->Control::Create(manager->GetBackground(), nullptr, 7,
                                           Rect(Vector2(40, 40), 320, 220), 1, true));
        frame->SetCaption(String("Lua console"));
        frame->SetContent(console.Get());
        window->Update();

        QLineEdit* edit = LineEditOf(console->GetInputLine());
        ASSERT_NE(edit, nullptr);
        EXPECT_TRUE(edit->isVisible());
        // The expected rectangle is taken from the control, because the frame decides where its
        // content lies.
        EXPECT_EQ(edit->geometry(), RectOf(*console->GetInputLine()));

        QTest::keyClicks(edit, "x = 5");
        QTest::keyClick(edit, Qt::Key_Return);
        QTest::keyClicks(edit, "/p x");
        QTest::keyClick(edit, Qt::Key_Return);
        EXPECT_TRUE(edit->text().isEmpty());
        TextOutputControl* output = console->GetOutput();
        // Fatal on a mismatch, because the code below steps back from the end and needs at least
        // one entry.
        ASSERT_EQ(output->GetNumberOfControls(), 3u);
        RefPointer<TextLayoutRender> last;
        // The end iterator is one past the last entry, which holds the value printed by /p. The
        // cast is unchecked and relies on the output holding render controls.
        static_cast<RenderControl*>((output->GetControlsEnd() - 1)->Get())->GetTextLayout(last, false);
        ASSERT_TRUE(last);
        EXPECT_EQ(std::string(last->GetText().ToUTF8().GetData()), "5");

        // The caption bar drags the window, and the field goes with it.
        Drag(QPoint(100, 48), QPoint(150, 98));
        // The press at y 48 lies 8 pixels below the frame's top edge, inside the caption. The drag
        // covers (50, 50), which takes the frame from (40, 40) to (90, 90).
        EXPECT_EQ(frame->GetPosition(), Vector2(90, 90));
        EXPECT_EQ(edit->geometry(), RectOf(*console->GetInputLine()));
    }
    LuaPlus::LuaState::Destroy(state);
}

} // namespace
} // namespace VARO
