/*
 * Tests windows on a real X11 display, from OpenGL frames and full screen to keys, shortcuts,
 * drops and modal state. The fixture connects a RecordingObserver to the window, and most checks
 * compare its log of short strings. Input is sent straight to a view as Qt events, and Update()
 * then passes keys and mouse events on to the observers. Tests of frames and pixels wait for the
 * count of presented frames or flush display and event queue with DeliverEverythingPending(). The
 * shortcut test runs a real Application loop, driven by callbacks it schedules itself.
 */
#include "Platform/Qt/DisplayProvider.h"
#include "Platform/Qt/KIVWindow.h"

#include "Base/AString.h"
#include "Base/MainUpdater.h"
#include "Platform/Qt/Application.h"
#include "Platform/Qt/KIVView.h"
#include "Platform/Qt/PlatformTestApplication.h"
#include "Platform/Qt/PlatformTestSupport.h"
#include "Platform/Qt/QtNativeTextField.h"
#include "Platform/Qt/VAROMacContentView.h"
#include "Platform/Qt/VAROMacDrawingView.h"
#include "Platform/Qt/VAROMacWindow.h"
#include "Platform/Qt/VAROOpenGLView.h"
#include "Platform/Qt/WindowTestSupport.h"
#include "Storage/Path.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QScreen>
#include <QTest>
#include <QUrl>
#include <QWindow>

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <string>
#include <vector>

namespace VARO {
namespace {

using PlatformTest::FakeKeyShortcuts;
using PlatformTest::kPatienceMilliseconds;
using PlatformTest::RecordingObserver;
using PlatformTest::WaitUntil;
using Events = std::vector<std::string>;

// The common starting point; tests that need another size or full screen change a copy of it.
WindowStyle ShownStyle()
{
    WindowStyle style;
    style.title = String("Window Gui Test");
    style.position = Vector2(10, 10);
    style.size = Vector2(320, 240);
    return style;
}

// Keys and the run loop are tested on a plain window: once the desktop
// composes an OpenGL view on screen, Mesa keeps a few allocations to the end
// of the process, which the leak checker cannot tell from ours.
template <class WindowType>
class WindowFixture : public ::testing::Test
{
protected:
    // Only makes and connects the window. Each test calls SetStyle() itself, directly or through
    // ShowActive(), so it can set the observer's answers or connect further observers before the
    // window is shown.
    void SetUp() override
    {
        window = MakeWindow();
        observer = new RecordingObserver;
        observer->Connect(window.Get());
    }
    void TearDown() override
    {
        observer = nullptr;
        window->Destroy();
        window = nullptr;
        // No event loop runs between tests, so deletions put off with deleteLater() are carried
        // out here and do not spill over into the next test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    static WindowType* MakeWindow();

    // Shows the window and makes it the active one, so that keys reach it.
    void ShowActive()
    {
        ASSERT_TRUE(window->SetStyle(ShownStyle()));
        VAROMacWindow* native = window->GetNativeWindow();
        QApplication::setActiveWindow(native);
        ASSERT_TRUE(QTest::qWaitForWindowActive(native, kPatienceMilliseconds));
        // Hands out what showing and activating the window has queued; the log is then emptied, so
        // a test starts with its own events only.
        window->Update();
        observer->events.clear();
    }

    VAROMacDrawingView* DrawingView() const
    {
        return window->GetNativeWindow()->GetContentView()->GetDrawingView();
    }

    void SendKey(QEvent::Type type, int key, Qt::KeyboardModifiers modifiers, const QString& text = QString())
    {
        QKeyEvent event(type, key, modifiers, text);
        // sendEvent() delivers before it returns, so the event can live on the stack. It also goes
        // to the drawing view directly, whichever widget has the focus.
        QCoreApplication::sendEvent(DrawingView(), &event);
    }

    void SendMouse(QWidget* target, QEvent::Type type, QPointF at, Qt::MouseButton button,
                   Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // Qt reports the buttons still held after the event: a left press carries the left button,
        // its release none. A move passes its button here too, which makes it a drag.
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
        QMouseEvent event(type, at, target->mapToGlobal(at), button, held, modifiers);
        QCoreApplication::sendEvent(target, &event);
    }

    RefPointer<WindowType> window;
    RefPointer<RecordingObserver> observer;
};

// Explicit specializations have to stand before the first use that would instantiate them, so both
// come ahead of the tests.
template <>
Window* WindowFixture<Window>::MakeWindow()
{
    return new Window;
}

template <>
KIVWindow* WindowFixture<KIVWindow>::MakeWindow()
{
    // The 40 is the level that the first test reads back through GetCompatibilityModeLevel().
    return new KIVWindow(40);
}

using WindowGuiTest = WindowFixture<Window>;
using KIVWindowGuiTest = WindowFixture<KIVWindow>;

TEST_F(KIVWindowGuiTest, TheMainWindowDrawsThroughACompatibilityContextWithADepthBuffer)
{
    ASSERT_TRUE(window->SetStyle(ShownStyle()));
    EXPECT_EQ(window->GetCompatibilityModeLevel(), 40u);
    EXPECT_EQ(observer->Only("reset"), (Events{"reset"}));
    // The second round repeats every check after NotifyRenderContextReset(), so the drawing
    // context must work just as well after a reset. The log grows from one "reset", made by
    // SetStyle(), to two.
    for (int round = 0; round < 2; ++round)
    {
        ASSERT_TRUE(window->HasRenderView()) << "round " << round;
        ASSERT_TRUE(window->MakeRenderContextCurrent()) << "round " << round;
        QOpenGLContext* context = QOpenGLContext::currentContext();
        ASSERT_NE(context, nullptr);
        EXPECT_EQ(context->format().profile(), QSurfaceFormat::CompatibilityProfile);
        QOpenGLFunctions* gl = context->functions();
        const std::string version = reinterpret_cast<const char*>(gl->glGetString(GL_VERSION));
        EXPECT_NE(version.find("Mesa"), std::string::npos) << version;
        // The depth query, the clear and the pixel read below all refer to the bound framebuffer,
        // so the window's own has to be bound first.
        gl->glBindFramebuffer(GL_FRAMEBUFFER, window->GetDefaultFramebuffer());
        GLint depthBits = 0;
        gl->glGetIntegerv(GL_DEPTH_BITS, &depthBits);
        EXPECT_EQ(depthBits, 24);
        // Works only while a context is current; the last line of the test makes the same call
        // without one and expects null.
        EXPECT_NE(OpenGLWindow::GetProcAddress("glClear"), nullptr);

        gl->glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
        gl->glClear(GL_COLOR_BUFFER_BIT);
        unsigned char pixel[4] = {};
        // Reads one pixel back before the frame is presented: red must be 255 and green 0, as
        // cleared.
        gl->glReadPixels(2, 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        EXPECT_EQ(pixel[0], 255);
        EXPECT_EQ(pixel[1], 0);
        window->DoneRenderContextCurrent();
        window->PresentRenderView();
        if (round == 0)
        {
            ASSERT_TRUE(window->NotifyRenderContextReset());
        }
    }
    EXPECT_EQ(observer->Only("reset"), (Events{"reset", "reset"}));
    EXPECT_NE(window->GetDropTarget(), nullptr);
    EXPECT_EQ(OpenGLWindow::GetProcAddress("glClear"), nullptr) << "no context is current";
}

// Catches the marker message that the display hands back to the window that sent it.
class RoundTripMarkerFilter : public QAbstractNativeEventFilter
{
public:
    static constexpr u32 kMarker = 0x4B495654;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
        // Only messages of this type may be read as xcb events.
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        // The top bit marks events that were sent by a client rather than made by the display, and
        // the marker is one of these. A client message is type 33 and arrives as 161; 161 & 0x7F
        // gives 33 again.
        if ((event->response_type & 0x7F) != XCB_CLIENT_MESSAGE)
            return false;
        const auto* client = static_cast<const xcb_client_message_event_t*>(message);
        // data32 is meaningful only with format 32, so the format is checked before the first word
        // is compared.
        if (client->format != 32 || client->data.data32[0] != kMarker)
            return false;
        returned = client->data.data32[1];
        // Swallows the marker, so Qt does not go on to handle it.
        return true;
    }

    // Zero means that nothing has come back yet; the numbers sent start at 1.
    u32 returned = 0;
};

// Brings everything under way to its end, however slow the machine: a message sent through the
// display to the window comes back behind every event the display sent before it (exposures,
// focus changes), and a call posted once it is back runs behind everything those events asked
// for (frames among them). Whatever is still to come afterwards was not under way before.
bool DeliverEverythingPending(QWidget* nativeWindow)
{
    // Counts across all calls, so a marker that comes back late from an earlier call is not taken
    // for the current one.
    static u32 sent = 0;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    // Without X11 there is no display connection to send through; the false makes the caller's
    // assertion fail.
    if (x11 == nullptr)
        return false;
    RoundTripMarkerFilter filter;
    // Qt keeps a bare pointer to the local filter, so it has to be removed again before the
    // function returns. There is no early return in between.
    qApp->installNativeEventFilter(&filter);
    xcb_client_message_event_t marker = {};
    marker.response_type = XCB_CLIENT_MESSAGE;
    marker.format = 32;
    marker.window = static_cast<xcb_window_t>(nativeWindow->winId());
    marker.type = XCB_ATOM_STRING;
    marker.data.data32[0] = RoundTripMarkerFilter::kMarker;
    marker.data.data32[1] = ++sent;
    // With an empty event mask the display delivers the message to the client that created the
    // window, which is this process.
    xcb_send_event(x11->connection(), false, marker.window, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&marker));
    // The request may still sit in the output buffer; unsent, it would never come back and the
    // wait below would run out.
    xcb_flush(x11->connection());
    const bool displayDone = WaitUntil([&] { return filter.returned == sent; });
    qApp->removeNativeEventFilter(&filter);
    bool postedDone = false;
    QMetaObject::invokeMethod(
        qApp, [&postedDone] { postedDone = true; }, Qt::QueuedConnection);
    // The posted call writes to a local variable, so it is waited for even when the display did
    // not answer. With displayDone first, a false there would skip the wait and leave the call
    // pending.
    return WaitUntil([&] { return postedDone; }) && displayDone;
}

TEST_F(KIVWindowGuiTest, AStillViewDrawsNothingAndInvalidationsOfOneTickDrawOneSwappedFrame)
{
    ASSERT_TRUE(window->SetStyle(ShownStyle()));
    ASSERT_TRUE(WaitUntil([&] { return window->GetPresentedFrameCount() > 0; })) << "the window shows";
    ASSERT_TRUE(DeliverEverythingPending(window->GetNativeWindow()));
    // Switched on only after the window has settled, so the paints of its first appearance are not
    // counted.
    observer->recordPaints = true;
    observer->events.clear();
    // Twice: a frame that asked for another would show in the second round.
    ASSERT_TRUE(DeliverEverythingPending(window->GetNativeWindow()));
    ASSERT_TRUE(DeliverEverythingPending(window->GetNativeWindow()));
    EXPECT_EQ(observer->Only("paint"), Events{}) << "nothing changed";

    const u64 framesBefore = window->GetPresentedFrameCount();
    window->Invalidate();
    window->Invalidate(nullptr);
    window->Invalidate();
    // Three invalidations in a row have not painted anything yet, because Invalidate() only asks
    // for a frame.
    EXPECT_EQ(observer->Only("paint"), Events{}) << "the frame is drawn after the tick";
    ASSERT_TRUE(WaitUntil([&] { return window->GetPresentedFrameCount() > framesBefore; }));
    // The wait above ends with the first new frame. Draining the queues gives a surplus second one
    // the chance to show, which the exact counts below would catch.
    ASSERT_TRUE(DeliverEverythingPending(window->GetNativeWindow()));
    EXPECT_EQ(observer->Only("paint"), (Events{"paint"}));
    EXPECT_EQ(window->GetPresentedFrameCount(), framesBefore + 1);
    EXPECT_EQ(window->GetDefaultFramebuffer(), 0u) << "the window's own framebuffer, swapped";
}

TEST(OpenGLFormatGuiTest, TheDepthBufferAsksFor24BitsAndFallsBackTo16)
{
    QSurfaceFormat format;
    ASSERT_TRUE(VAROOpenGLView::ChooseFormat(format));
    EXPECT_EQ(format.depthBufferSize(), 24);
    EXPECT_EQ(format.profile(), QSurfaceFormat::CompatibilityProfile);
    EXPECT_EQ(format.alphaBufferSize(), 8);

    // The callback decides which candidates are acceptable. Refusing 24 bits and more leaves 16 as
    // the choice; refusing everything returns false, and the 16 from this call must still be
    // there.
    ASSERT_TRUE(VAROOpenGLView::ChooseFormat(format, [](const QSurfaceFormat& candidate) {
        return candidate.depthBufferSize() < 24;
    }));
    EXPECT_EQ(format.depthBufferSize(), 16);
    EXPECT_FALSE(VAROOpenGLView::ChooseFormat(format, [](const QSurfaceFormat&) { return false; }));
    EXPECT_EQ(format.depthBufferSize(), 16) << "a refused choice leaves the format as it was";
}

// The desktop shows the window itself full screen, in the display's mode: the native
// window, the view and its drawing context stay, and nobody hears of a close or a reset.
TEST_F(KIVWindowGuiTest, FullScreenAndAWindowedResizeKeepTheNativeWindowAndTheView)
{
    ASSERT_TRUE(window->SetStyle(ShownStyle()));
    // Remembered to compare by address later: equal pointers show that the window was restyled in
    // place and not built anew.
    VAROOpenGLView* view = window->GetRenderView();
    VAROMacWindow* native = window->GetNativeWindow();
    WindowStyle larger = ShownStyle();
    larger.size = Vector2(400, 300);
    ASSERT_TRUE(window->SetStyle(larger));
    EXPECT_EQ(window->GetRenderView(), view);
    EXPECT_EQ(observer->Only("close"), Events{});

    // Drops the reset logged when the window was first made, so the empty "reset" list at the end
    // covers the way into full screen and back.
    observer->events.clear();
    // Full screen is the screen's own size.
    WindowStyle full = larger;
    full.fullScreen = true;
    // At 400 by 300 the style does not have the screen's size, so it is refused and no display is
    // captured. The same style with the current mode's size is accepted next.
    EXPECT_FALSE(window->SetStyle(full));
    EXPECT_FALSE(window->AreDisplaysCaptured());
    const DisplayMode screen = DisplayProvider::Get().GetCurrentMode();
    full.size = Vector2(static_cast<float>(screen.width), static_cast<float>(screen.height));
    ASSERT_TRUE(window->SetStyle(full));
    EXPECT_EQ(window->GetNativeWindow(), native);
    EXPECT_EQ(window->GetRenderView(), view);
    // Still 1, so the refused attempt did not enter full screen.
    EXPECT_EQ(native->GetFullScreenCount(), 1);
    EXPECT_TRUE(native->isFullScreen());
    EXPECT_TRUE(window->AreDisplaysCaptured());
    EXPECT_TRUE(window->MakeRenderContextCurrent());
    window->DoneRenderContextCurrent();

    ASSERT_TRUE(window->SetStyle(larger));
    EXPECT_FALSE(window->AreDisplaysCaptured());
    EXPECT_EQ(window->GetNativeWindow(), native);
    EXPECT_EQ(window->GetRenderView(), view);
    EXPECT_FALSE(native->isFullScreen());
    EXPECT_EQ(observer->Only("close"), Events{});
    EXPECT_EQ(observer->Only("reset"), Events{});
}

// Paints the whole view red in every frame.
class RedPainter : public RecordingObserver
{
public:
    void OnPaint(void*) override
    {
        QOpenGLFunctions* gl = QOpenGLContext::currentContext()->functions();
        // glClear() is limited to the scissor box while that test is on, so a setting left over
        // from elsewhere could keep part of the view from turning red.
        gl->glDisable(GL_SCISSOR_TEST);
        gl->glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
        gl->glClear(GL_COLOR_BUFFER_BIT);
        ++paints;
    }
    int paints = 0;
};

// The view's OpenGL window gets its buffers while it still has its default size, smaller than
// the view; the first frame must fill the whole view all the same.
TEST_F(KIVWindowGuiTest, TheFirstFrameFillsTheWholeView)
{
    RefPointer<RedPainter> painter = new RedPainter;
    // Connected before SetStyle(), so that even the very first frame is painted red.
    painter->Connect(window.Get());
    WindowStyle style = ShownStyle();
    style.size = Vector2(480, 360);
    ASSERT_TRUE(window->SetStyle(style));
    ASSERT_TRUE(WaitUntil([&] { return window->GetPresentedFrameCount() > 0; })) << "the window shows";
    // Looked at before any later frame could mend it.
    ASSERT_EQ(window->GetPresentedFrameCount(), 1u);
    ASSERT_EQ(painter->paints, 1);

    QWidget* view = window->GetRenderView();
    const QPoint origin = view->mapToGlobal(QPoint(0, 0));
    // Takes the pixels from the screen and not from the framebuffer, so it sees what the display
    // really shows in the view's place.
    const QImage shown = QGuiApplication::primaryScreen()
                             ->grabWindow(0, origin.x(), origin.y(), view->width(), view->height())
                             .toImage();
    // Guards the sample points: a grab much smaller than the 480 by 360 view would not prove that
    // the frame fills it.
    ASSERT_GT(shown.width(), 400);
    ASSERT_GT(shown.height(), 300);
    // Samples the centre and a point near each corner, 4 pixels in from the edges. For a width of
    // 480, width - 5 is column 475, and the last column is 479.
    for (const QPoint at :
         {QPoint(4, 4), QPoint(shown.width() - 5, 4), QPoint(4, shown.height() - 5),
          QPoint(shown.width() - 5, shown.height() - 5), QPoint(shown.width() / 2, shown.height() / 2)})
    {
        EXPECT_EQ(shown.pixelColor(at).rgb(), qRgb(255, 0, 0)) << "at " << at.x() << "," << at.y();
    }
    // The painter is local, while the window lives on until TearDown().
    painter->Disconnect();
}

// Raising the window for full screen raises its OpenGL window as well; a native field
// laid over the picture must come out on top again, or the picture covers it.
TEST_F(KIVWindowGuiTest, ANativeFieldStaysAboveThePictureInFullScreen)
{
    ASSERT_TRUE(window->SetStyle(ShownStyle()));
    RefPointer<NativeTextField> field = NativeTextField::Create(window.Get(), nullptr);
    ASSERT_TRUE(field);
    field->SetFrame(Rect(Vector2(20, 20), 120, 24));
    // The field starts out hidden and has to be shown explicitly.
    field->SetHidden(false);
    QLineEdit* edit = dynamic_cast<QtNativeTextField*>(field.Get())->GetLineEdit();

    WindowStyle full = ShownStyle();
    full.fullScreen = true;
    const DisplayMode screen = DisplayProvider::Get().GetCurrentMode();
    // Full screen is accepted only at the size of the current display mode.
    full.size = Vector2(static_cast<float>(screen.width), static_cast<float>(screen.height));
    ASSERT_TRUE(window->SetStyle(full));
    // The display has stacked the windows once it hands the marker back; the field may still
    // be painting then, so the test waits for its colour, which a picture on top would hide.
    ASSERT_TRUE(DeliverEverythingPending(window->GetNativeWindow()));
    const QPoint centre = edit->mapToGlobal(edit->rect().center());
    const QRgb fieldColour = edit->palette().color(QPalette::Base).rgb();
    QRgb shown = 0;
    EXPECT_TRUE(WaitUntil([&] {
        shown = QGuiApplication::primaryScreen()
                    ->grabWindow(0, centre.x(), centre.y(), 1, 1)
                    .toImage()
                    .pixel(0, 0);
        // Rebuilding the colour sets its alpha to 255, as in the palette's value. A grabbed pixel
        // 0x00FFFFFF becomes 0xFFFFFFFF, so only red, green and blue decide.
        return qRgb(qRed(shown), qGreen(shown), qBlue(shown)) == fieldColour;
    })) << "the field shows through: "
        << std::hex << shown;
    // Let go here, before TearDown() destroys the window it was created for.
    field = nullptr;
}

// A field shown over the picture would stand on the picture before until the next frame
// draws what lies around it: it appears with that frame, and the focus asked for meanwhile
// comes with it. Hidden again before that frame, it does not appear.
TEST_F(KIVWindowGuiTest, ANativeFieldAppearsWithTheNextFrame)
{
    RefPointer<RedPainter> painter = new RedPainter;
    painter->Connect(window.Get());
    ShowActive();
    const auto waitForFrameAfter = [&](u64 frames) {
        return WaitUntil([&] { return window->GetPresentedFrameCount() > frames; });
    };
    // Waits for the first frame, so that the window already has a picture when the fields are
    // shown.
    ASSERT_TRUE(waitForFrameAfter(0));
    // Both rounds take the same steps, except that the second hides the field again before the
    // frame arrives. The field must then be hidden and without focus, although TakeFocus() was
    // called.
    for (const bool hiddenAgain : {false, true})
    {
        SCOPED_TRACE(hiddenAgain ? "hidden again before the frame" : "left shown");
        RefPointer<NativeTextField> field = NativeTextField::Create(window.Get(), nullptr);
        ASSERT_TRUE(field);
        field->SetFrame(Rect(Vector2(20, 20), 120, 24));
        QLineEdit* edit = dynamic_cast<QtNativeTextField*>(field.Get())->GetLineEdit();
        // Both counts are taken before the field is shown, so the frame waited for below comes
        // after that request.
        const int paintsBefore = painter->paints;
        const u64 framesBefore = window->GetPresentedFrameCount();

        field->SetHidden(false);
        field->TakeFocus();
        // SetHidden(false) has returned, yet the line edit is still hidden; it waits for the
        // frame.
        EXPECT_TRUE(edit->isHidden()) << "shown before the frame";
        if (hiddenAgain)
            field->SetHidden(true);
        ASSERT_TRUE(waitForFrameAfter(framesBefore));

        EXPECT_GT(painter->paints, paintsBefore) << "the frame is drawn anew, not only swapped";
        EXPECT_EQ(edit->isHidden(), hiddenAgain);
        EXPECT_EQ(edit->hasFocus(), !hiddenAgain);
        field = nullptr;
    }
    painter->Disconnect();
}

TEST_F(KIVWindowGuiTest, ARefusedContextResetClosesTheNewNativeWindow)
{
    // Set before SetStyle(), because the reset is announced while the native window is being made.
    // The refusal makes SetStyle() fail, takes the new window down again and logs one "close".
    observer->resetAnswer = false;
    EXPECT_FALSE(window->SetStyle(ShownStyle()));
    EXPECT_EQ(window->GetNativeWindow(), nullptr);
    EXPECT_EQ(observer->Only("close"), (Events{"close"}));
}

TEST_F(KIVWindowGuiTest, MouseEventsOnTheOpenGLViewReachTheWindowInOrder)
{
    ASSERT_TRUE(window->SetStyle(ShownStyle()));
    window->Update();
    observer->events.clear();
    QWidget* view = window->GetRenderView();
    SendMouse(view, QEvent::MouseButtonPress, QPointF(10, 20), Qt::LeftButton);
    SendMouse(view, QEvent::MouseMove, QPointF(11, 21), Qt::LeftButton);
    SendMouse(view, QEvent::MouseButtonRelease, QPointF(12, 22), Qt::LeftButton);
    SendMouse(view, QEvent::MouseButtonPress, QPointF(12, 22), Qt::LeftButton);
    SendMouse(view, QEvent::MouseButtonRelease, QPointF(12, 22), Qt::LeftButton);
    // Qt sends a double-click in place of the second press, so the log shows "double" where a
    // "down" would otherwise stand, followed by its own "up".
    SendMouse(view, QEvent::MouseButtonDblClick, QPointF(12, 22), Qt::LeftButton);
    SendMouse(view, QEvent::MouseButtonRelease, QPointF(12, 22), Qt::LeftButton);
    SendMouse(view, QEvent::MouseButtonPress, QPointF(5, 5), Qt::RightButton);
    SendMouse(view, QEvent::MouseButtonRelease, QPointF(5, 5), Qt::RightButton);
    // Control (Super here) makes the left button the alternate one; the
    // release keeps the press's flag.
    SendMouse(view, QEvent::MouseButtonPress, QPointF(6, 6), Qt::LeftButton, Qt::MetaModifier);
    // The release no longer carries the modifier, yet it is expected as "up 6,6 1": the flag
    // chosen at the press is kept until the release.
    SendMouse(view, QEvent::MouseButtonRelease, QPointF(6, 6), Qt::LeftButton, Qt::NoModifier);
    window->Update();
    const Events mouse = [&] {
        Events found;
        for (const std::string& event : observer->events)
        {
            // Sets the key entries aside; they are checked on their own below.
            if (event.rfind("key", 0) != 0)
                found.push_back(event);
        }
        return found;
    }();
    // The move comes first although it was sent after the press, so one Update() reports it ahead
    // of the queued button events. Those keep their order.
    EXPECT_EQ(mouse, (Events{"move 11,21", "down 10,20 0", "up 12,22 0", "down 12,22 0", "up 12,22 0",
                             "double 12,22 0", "up 12,22 0", "down 5,5 1", "up 5,5 1", "down 6,6 1", "up 6,6 1"}));
    // No key event was sent. The modifier on the mouse press alone is reported as key 29 going
    // down, and its absence on the release as the key going up.
    EXPECT_EQ(observer->Only("keydown"), (Events{"keydown 29 0"}));
    EXPECT_EQ(observer->Only("keyup"), (Events{"keyup 29 0"}));
}

TEST_F(WindowGuiTest, KeysAreMappedAsTheDesktopTypesThem)
{
    ShowActive();
    const struct
    {
        const char* name;
        int qtKey;
        Qt::KeyboardModifiers modifiers;
        QString text;
        // Entries read "keydown", the key's code and the modifier mask, or "char", the character
        // and the mask. In the mask 1 is Ctrl, 2 is Shift and 4 is Alt. Return and e acute appear
        // as the numbers 13 and 233.
        Events down;
    } cases[] = {
        {"a", Qt::Key_A, Qt::NoModifier, "a", {"keydown 30 0", "char a 0"}},
        {"Shift+a", Qt::Key_A, Qt::ShiftModifier, "A", {"keydown 30 2", "char A 2"}},
        {"Ctrl+a", Qt::Key_A, Qt::ControlModifier, QString(QChar(1)), {"keydown 30 1", "char a 1"}},
        {"Shift+2", Qt::Key_At, Qt::ShiftModifier, "@", {"keydown 145 2", "char @ 2"}},
        {"Shift+1", Qt::Key_Exclam, Qt::ShiftModifier, "!", {"char ! 2"}},
        {"keypad 1", Qt::Key_1, Qt::KeypadModifier, "1", {"keydown 79 0", "char 1 0"}},
        {"main-row 1", Qt::Key_1, Qt::NoModifier, "1", {"keydown 2 0", "char 1 0"}},
        {"keypad enter", Qt::Key_Enter, Qt::KeypadModifier, "\r", {"keydown 156 0", "char 3 0"}},
        {"return", Qt::Key_Return, Qt::NoModifier, "\r", {"keydown 28 0", "char 13 0"}},
        {"up arrow", Qt::Key_Up, Qt::KeypadModifier, QString(), {"keydown 200 0"}},
        {"escape", Qt::Key_Escape, Qt::NoModifier, QString(QChar(27)), {"keydown 1 0"}},
        {"backspace", Qt::Key_Backspace, Qt::NoModifier, QString(QChar(8)), {"keydown 14 0"}},
        {"F16", Qt::Key_F16, Qt::NoModifier, QString(), {"keydown 0 0"}},
        {"e acute", Qt::Key_Eacute, Qt::NoModifier, QString(QChar(0xE9)), {"char 233 0"}},
        {"Alt+s", Qt::Key_S, Qt::AltModifier, "s", {"keydown 31 4", "char s 4"}},
    };
    // Some keys give just one kind of entry: "!" and e acute a char without a keydown, arrows and
    // Escape a keydown without a char. Ctrl+a arrives with the control character 1 as its text but
    // must come out as "a". Both 1 keys share one Qt key, and the keypad modifier alone makes the
    // code 79 instead of 2.
    for (const auto& testCase : cases)
    {
        observer->events.clear();
        SendKey(QEvent::KeyPress, testCase.qtKey, testCase.modifiers, testCase.text);
        window->Update();
        EXPECT_EQ(observer->events, testCase.down) << testCase.name;
        // Lets the key go before the next case, so that no case starts with a key held. The
        // resulting keyup is wiped by the clear at the top of the loop.
        SendKey(QEvent::KeyRelease, testCase.qtKey, testCase.modifiers, testCase.text);
        window->Update();
    }
}

TEST_F(WindowGuiTest, ModifierKeysAloneAreKeysOfTheirOwnAndHeldKeysAreKnown)
{
    ShowActive();
    const struct
    {
        // Qt's Control key arrives as Key::MacCommand with the command mask, and Super as
        // Key::Command with no mask at all.
        const char* name;
        int qtKey;
        Qt::KeyboardModifier modifier;
        Key key;
        u32 mask;
    } cases[] = {
        {"Shift", Qt::Key_Shift, Qt::ShiftModifier, Key::Shift, KeyModifierShift},
        {"Ctrl", Qt::Key_Control, Qt::ControlModifier, Key::MacCommand, KeyModifierCommand},
        {"Alt", Qt::Key_Alt, Qt::AltModifier, Key::Alt, KeyModifierOption},
        {"Super", Qt::Key_Super_L, Qt::MetaModifier, Key::Command, 0},
    };
    for (const auto& testCase : cases)
    {
        observer->events.clear();
        SendKey(QEvent::KeyPress, testCase.qtKey, testCase.modifier);
        // The held state changes as soon as the event is delivered, before Update() has told the
        // observers of the key.
        EXPECT_TRUE(window->IsKeyPressed(testCase.key)) << testCase.name;
        // Sent without the modifier, so the keyup is expected with mask 0.
        SendKey(QEvent::KeyRelease, testCase.qtKey, Qt::NoModifier);
        EXPECT_FALSE(window->IsKeyPressed(testCase.key)) << testCase.name;
        window->Update();
        const int code = static_cast<int>(testCase.key);
        EXPECT_EQ(observer->events, (Events{"keydown " + std::to_string(code) + " " + std::to_string(testCase.mask),
                                            "keyup " + std::to_string(code) + " 0"}))
            << testCase.name;
    }

    observer->events.clear();
    // Press, release and press again leave just one keydown and one keyup. An ordinary key would
    // have logged a second keydown.
    SendKey(QEvent::KeyPress, Qt::Key_CapsLock, Qt::NoModifier);
    SendKey(QEvent::KeyRelease, Qt::Key_CapsLock, Qt::NoModifier);
    SendKey(QEvent::KeyPress, Qt::Key_CapsLock, Qt::NoModifier);
    window->Update();
    EXPECT_EQ(observer->events, (Events{"keydown 58 0", "keyup 58 0"}));

    SendKey(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
    EXPECT_TRUE(window->IsKeyPressed(Key::A));
    EXPECT_FALSE(window->IsKeyPressed(Key::B));
    // Built by hand because SendKey() has no parameter for the auto-repeat flag, the last argument
    // here.
    QKeyEvent repeatedRelease(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, "a", true);
    QCoreApplication::sendEvent(DrawingView(), &repeatedRelease);
    EXPECT_TRUE(window->IsKeyPressed(Key::A)) << "auto-repeat does not let the key go";
    SendKey(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, "a");
    EXPECT_FALSE(window->IsKeyPressed(Key::A));
}

// Keeps the content size of the last resize the window reported.
class ContentSizeObserver : public WindowObserver
{
public:
    void OnResize(const Vector2&, const Vector2& contentSize) override { reported = contentSize; }
    Vector2 reported;
};

// A menu bar takes its rows from the content: the drawing must learn the smaller size, or it
// would draw its top rows under the bar.
TEST_F(WindowGuiTest, AMenuBarShrinksTheContentAndTheObserversHearOfIt)
{
    ShowActive();
    RefPointer<ContentSizeObserver> sizes = Make<ContentSizeObserver>();
    sizes->Connect(window.Get());
    const Vector2 before = window->GetContentSize();
    window->ShowApplicationMenu();
    // Qt works off layout changes through posted events, so they are processed before Update() and
    // the size is read after both.
    QCoreApplication::processEvents();
    window->Update();
    const Vector2 after = window->GetContentSize();
    EXPECT_LT(after.y, before.y) << "the bar stands above the content";
    EXPECT_EQ(after.y, static_cast<float>(DrawingView()->height()));
    // The reported size must equal the one the window returns itself, so that an observer relying
    // on the event draws at the right size.
    EXPECT_EQ(sizes->reported.x, after.x);
    EXPECT_EQ(sizes->reported.y, after.y);
    sizes->Disconnect();
}

TEST_F(WindowGuiTest, CtrlWAsksTheObserversAndCloses)
{
    ShowActive();
    // The observer refuses at first: the request is logged and the native window stays. With the
    // answer changed, the second press closes it, this time with Shift held as well. Neither press
    // needs an Update().
    observer->closeAnswer = false;
    SendKey(QEvent::KeyPress, Qt::Key_W, Qt::ControlModifier, QString(QChar(23)));
    EXPECT_EQ(observer->Only("closerequest"), (Events{"closerequest"}));
    ASSERT_NE(window->GetNativeWindow(), nullptr);
    observer->closeAnswer = true;
    SendKey(QEvent::KeyPress, Qt::Key_W, Qt::ControlModifier | Qt::ShiftModifier, QString(QChar(23)));
    EXPECT_EQ(window->GetNativeWindow(), nullptr);
    EXPECT_EQ(observer->Only("close"), (Events{"close"}));
}

class ShortcutApplication : public Application
{
public:
    ShortcutApplication() : Application(String("Window Gui Test"), PlatformTest::TestArguments(), nullptr) {}

    bool OpenFile(const Path& path) override
    {
        // Notes the bare file name, so the tests can compare without the folder.
        opened.push_back(path.GetName().ToUTF8().GetData());
        return openAnswer;
    }

    std::vector<std::string> opened;
    bool openAnswer = true;
};

TEST_F(WindowGuiTest, AShortcutRunsOnceOnTheTickAndNotDuringAModalRun)
{
    ShortcutApplication application;
    ShowActive();
    RefPointer<FakeKeyShortcuts> shortcuts = Make<FakeKeyShortcuts>();
    window->SetKeyShortcuts(shortcuts.Get());
    // Starts at -1, which no run count can be, so a step that was never reached differs from a
    // shortcut that never ran.
    int runsDuringModal = -1;
    int runsAfter = -1;
    // Without a window manager the display may take the focus back once
    // the loop runs; each press makes sure the window has it.
    const auto pressS = [&](bool andRelease) {
        QApplication::setActiveWindow(window->GetNativeWindow());
        SendKey(QEvent::KeyPress, Qt::Key_S, Qt::NoModifier, "s");
        if (andRelease)
            SendKey(QEvent::KeyRelease, Qt::Key_S, Qt::NoModifier, "s");
    };
    const auto runModal = [&] {
        // Scheduled before ModalRun(), which blocks; the press is then delivered from inside the
        // modal loop.
        PlatformTest::After(0, [&] { pressS(false); });
        application.ModalRun(window.Get(), nullptr);
        runsAfter = shortcuts->runs;
        application.Quit(0);
    };
    // Each step waits for the tick that hands the key before it out: the window looks for the
    // shortcut before the observers hear of the key, so by then the shortcut has run or not.
    observer->onEvent = [&] {
        if (observer->events.back().rfind("keydown", 0) != 0)
            return;
        if (observer->Only("keydown").size() == 1)
            PlatformTest::After(0, runModal);
        else
            PlatformTest::After(0, [&] {
                runsDuringModal = shortcuts->runs;
                application.ModalStop();
            });
    };
    PlatformTest::After(0, [&] { pressS(true); });
    // Should a key get lost, the loop ends with 2 and the check on Run() fails instead of the test
    // hanging.
    PlatformTest::Patience patience([&] { application.Quit(2); });
    EXPECT_EQ(application.Run(), 0) << "a key never reached the observers";
    // The callback refers to locals of this test, while the observer stays until TearDown().
    observer->onEvent = nullptr;
    EXPECT_EQ(runsDuringModal, 1);
    EXPECT_EQ(runsAfter, 1);
    EXPECT_EQ(window->GetModalDepth(), 0u);
    EXPECT_EQ(observer->Only("keydown").size(), 2u) << "the key reaches the observers all the same";
}

TEST_F(KIVWindowGuiTest, TheDropTargetOpensTheFirstModelFile)
{
    ShortcutApplication application;
    // Mounted so that the native paths of the dropped files can be turned into program paths.
    PlatformTest::NativeVolume volume;
    ASSERT_TRUE(volume.IsMounted());
    ASSERT_TRUE(window->SetStyle(ShownStyle()));
    KIVView* target = window->GetDropTarget();
    ASSERT_NE(target, nullptr);
    // Only the first file counts: a model after an .ldr file is refused, and a second model is not
    // opened. The extension may be in capitals, but a file merely called "qbz" has none. None of
    // these files is created; the application just records the names.
    const struct
    {
        std::vector<const char*> files;
        bool modal;
        bool accepted;
        const char* opened;
    } cases[] = {
        {{"/tmp/x.qbz"}, false, true, "x.qbz"},
        {{"/tmp/x.QBZ"}, false, true, "x.QBZ"},
        {{"/tmp/model.qbzml", "/tmp/other.qbz"}, false, true, "model.qbzml"},
        {{"/tmp/x.ldr"}, false, false, nullptr},
        {{"/tmp/x.ldr", "/tmp/y.qbz"}, false, false, nullptr},
        {{"/tmp/qbz"}, false, false, nullptr},
        {{"/tmp/x.qbz"}, true, false, nullptr},
    };
    for (const auto& testCase : cases)
    {
        application.opened.clear();
        QMimeData data;
        QList<QUrl> urls;
        for (const char* file : testCase.files)
            urls.append(QUrl::fromLocalFile(QString::fromUtf8(file)));
        data.setUrls(urls);
        // Set only around the two events and taken back before the checks, so the modal state does
        // not leak into another case.
        if (testCase.modal)
            window->SetModal(true);
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &enter);
        // Entering is accepted for whatever files are dragged, unless the window is modal. The
        // file itself is judged at the drop.
        EXPECT_EQ(enter.isAccepted(), !testCase.modal) << testCase.files[0];
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &drop);
        if (testCase.modal)
            window->SetModal(false);
        EXPECT_EQ(drop.isAccepted(), testCase.accepted) << testCase.files[0];
        const std::vector<std::string> expected =
            testCase.opened != nullptr ? std::vector<std::string>{testCase.opened} : std::vector<std::string>{};
        EXPECT_EQ(application.opened, expected) << testCase.files[0];
    }
}

// Going modal and back turns the close button off and on in place: the window is not hidden
// and shown again, so it neither flickers nor loses the keyboard and the pointer.
TEST_F(WindowGuiTest, GoingModalAndBackKeepsTheWindowShownAndActive)
{
    ShowActive();
    VAROMacWindow* native = window->GetNativeWindow();
    // The second round relies on the first: it brings the window back from the modal state that
    // the first one left behind.
    for (const bool modal : {true, false})
    {
        SCOPED_TRACE(modal ? "modal" : "no longer modal");
        observer->events.clear();
        window->SetModal(modal);
        // A window hidden or let go would have heard of it by the time the marker is back.
        ASSERT_TRUE(DeliverEverythingPending(native));
        window->Update();
        EXPECT_TRUE(native->isVisible());
        EXPECT_TRUE(native->isActiveWindow());
        // Setting flags through QWidget::setWindowFlags() hides a visible window. Even if it were
        // shown again at once, the lost activation would be in the log.
        EXPECT_TRUE(observer->Only("deactivate").empty());
        EXPECT_EQ(native->IsCloseButtonEnabled(), !modal);
        // The flag is checked on the widget and on its QWindow, since the two hold separate copies
        // and changing the button in place must leave them in agreement.
        EXPECT_EQ(native->windowFlags().testFlag(Qt::WindowCloseButtonHint), !modal);
        ASSERT_NE(native->windowHandle(), nullptr);
        EXPECT_EQ(native->windowHandle()->flags().testFlag(Qt::WindowCloseButtonHint), !modal);
    }
}

} // namespace
} // namespace VARO
