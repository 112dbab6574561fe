/*
 * Turns the Qt events of a top-level window into calls on its bound Window, and carries out that
 * Window's requests on the widget. The bond may end at any time: Unbind clears the pointer, and a
 * call into the Window can lead there, so the pointer is tested again after such calls. The
 * content view is the central widget and can be taken out to outlive this window. The depth of
 * running events tells the Window whether deleting this object at once is possible.
 */
#include "Platform/Qt/VAROMacWindow.h"

#include "Platform/Qt/VAROMacContentView.h"
#include "Platform/Qt/VAROMacDrawingView.h"
#include "Platform/Qt/VAROOpenGLView.h"
#include "Platform/Qt/Window.h"

#include <QCloseEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QWindow>

namespace VARO {

namespace {

Vector2 ToVectorVAROMacWindow(const QSize& size)
{
    return Vector2(static_cast<float>(size.width()), static_cast<float>(size.height()));
}

QSize ToSize(const Vector2& size)
{
    return QSize(static_cast<int>(size.x), static_cast<int>(size.y));
}

} // namespace

// A window without a title bar is not resizable, whatever the caller asks.
VAROMacWindow::VAROMacWindow(Window* varoWindow, bool titled, bool canResize)
    : window(varoWindow), resizable(titled && canResize)
{
    // Qt deletes the widget after an accepted close, so closeEvent has to cut the bond to the
    // Window before it returns.
    setAttribute(Qt::WA_DeleteOnClose);
    if (!titled)
        setWindowFlag(Qt::FramelessWindowHint);
    setStyleSheet(QStringLiteral("QMainWindow { background: black; }"));
}

VAROMacWindow::~VAROMacWindow() = default;

void VAROMacWindow::Unbind()
{
    window = nullptr;
    if (contentView != nullptr)
        contentView->SetManager(nullptr);
}

void VAROMacWindow::SetContentView(VAROMacContentView* view)
{
    contentView = view;
    setCentralWidget(view);
}

VAROMacContentView* VAROMacWindow::TakeContentView()
{
    VAROMacContentView* view = contentView;
    // takeCentralWidget gives up ownership without deleting; the view would otherwise die with
    // this window as its child.
    if (view != nullptr)
        takeCentralWidget();
    contentView = nullptr;
    return view;
}

bool VAROMacWindow::IsKeyPressed(Key key) const
{
    return contentView != nullptr && contentView->GetDrawingView()->IsKeyPressed(key);
}

bool VAROMacWindow::IsModal() const
{
    return window != nullptr && window->GetModalDepth() != 0;
}

void VAROMacWindow::SetHitTester(HitTester* tester)
{
    if (contentView != nullptr)
        contentView->GetDrawingView()->SetHitTester(tester);
}

void VAROMacWindow::OrderFront()
{
    ++orderFrontCount;
    show();
    RaiseWithNativeFields();
    activateWindow();
}

void VAROMacWindow::RaiseWithNativeFields()
{
    raise();
    for (VAROOpenGLView* view : findChildren<VAROOpenGLView*>())
        view->RaiseNativeFields();
}

void VAROMacWindow::OrderOut()
{
    hide();
}

void VAROMacWindow::SetFrame(const Vector2& position, const Vector2& frameSize)
{
    // Qt sizes a window without its decoration but moves it by its frame's corner, so the size is
    // corrected and the position is not. With a frame of 800x600 and a decoration of 2x30 the
    // content gets 798x570.
    const QSize decoration = frameGeometry().size() - geometry().size();
    const QSize contentSize = ToSize(frameSize) - decoration;
    if (resizable)
        resize(contentSize);
    else
        setFixedSize(contentSize);
    move(static_cast<int>(position.x), static_cast<int>(position.y));
}

void VAROMacWindow::SetMinimumFrameSize(const Vector2& minimumSize)
{
    setMinimumSize(ToSize(minimumSize));
}

void VAROMacWindow::ShowFullScreen(const Vector2& size)
{
    ++fullScreenCount;
    resize(ToSize(size));
    showFullScreen();
}

void VAROMacWindow::LeaveFullScreen()
{
    if (isFullScreen())
        showNormal();
}

void VAROMacWindow::SetCloseButtonEnabled(bool enabled)
{
    if (closeButtonEnabled == enabled)
        return;
    closeButtonEnabled = enabled;
    ReapplyFlags();
}

void VAROMacWindow::Restore()
{
    if (!isMinimized())
        return;
    ++restoreCount;
    showNormal();
}

// Qt takes a new modality only while a window is hidden, and hiding a shown
// window would cost it the keyboard: a shown one is kept in front instead.
void VAROMacWindow::SetApplicationModal(bool modal)
{
    if (!isVisible())
    {
        setWindowModality(modal ? Qt::ApplicationModal : Qt::NonModal);
        return;
    }
    if (modal)
    {
        RaiseWithNativeFields();
        activateWindow();
    }
}

// The native window takes the new flags in place: setting them on the widget would hide a
// shown window and show it again, which flickers and costs it the keyboard and the pointer.
void VAROMacWindow::ReapplyFlags()
{
    Qt::WindowFlags flags = windowFlags();
    flags.setFlag(Qt::WindowCloseButtonHint, closeButtonEnabled);
    overrideWindowFlags(flags);
    // Before the native window exists there is no handle, and the flags stored on the widget serve
    // when it is created.
    if (QWindow* handle = windowHandle())
        handle->setFlags(flags);
}

Vector2 VAROMacWindow::GetFrameSize() const
{
    return ToVectorVAROMacWindow(frameGeometry().size());
}

Vector2 VAROMacWindow::GetContentSize() const
{
    return contentView != nullptr ? ToVectorVAROMacWindow(contentView->size()) : Vector2();
}

bool VAROMacWindow::event(QEvent* qtEvent)
{
    // Qt destroys the object while handling this event, so it is passed on without being counted.
    if (qtEvent->type() == QEvent::DeferredDelete)
        return QMainWindow::event(qtEvent);
    // A handler may delete this window, and the member counter must not be touched then. Events
    // can nest, so the depth returns to zero with the outermost one.
    const QPointer<VAROMacWindow> alive(this);
    ++eventDepth;
    const bool handled = QMainWindow::event(qtEvent);
    if (alive)
        --eventDepth;
    return handled;
}

void VAROMacWindow::closeEvent(QCloseEvent* closing)
{
    // Refusal leaves the window open and still bound. After consent the pointer is tested again,
    // since the observers asked may have unbound it. OnClose makes the Window forget this object,
    // and Unbind then silences the events that hiding and deletion still bring.
    if (window != nullptr && !window->OnCloseRequest())
    {
        closing->ignore();
        return;
    }
    closing->accept();
    if (window != nullptr)
        window->OnClose();
    Unbind();
}

void VAROMacWindow::moveEvent(QMoveEvent* moving)
{
    QMainWindow::moveEvent(moving);
    ReportMove();
}

void VAROMacWindow::resizeEvent(QResizeEvent* resizing)
{
    QMainWindow::resizeEvent(resizing);
    AskForTheMinimumSize();
    if (window == nullptr)
        return;
    window->OnResize(GetFrameSize(), GetContentSize());
    // Resizing by the left or top edge moves the corner too. ReportMove tests the pointer itself,
    // in case OnResize unbound it.
    ReportMove();
}

// The minimum size is only a hint to the desktop: without a window manager, or with one that
// ignores it, another program may size a shown window smaller. The window then asks for its
// minimum again, once the desktop's resize has been handled.
void VAROMacWindow::AskForTheMinimumSize()
{
    if (!isVisible() || isFullScreen() || isMaximized() || isMinimized())
        return;
    const QSize least = minimumSize();
    if (width() >= least.width() && height() >= least.height())
        return;
    // Giving this as the context drops the call if the window is deleted first. A window of
    // 350x500 with a minimum of 400x300 becomes 400x500: each side grows on its own.
    QTimer::singleShot(0, this, [this] {
        if (!isFullScreen())
            resize(size().expandedTo(minimumSize()));
    });
}

void VAROMacWindow::ReportMove()
{
    if (window == nullptr)
        return;
    const QPoint corner = frameGeometry().topLeft();
    window->OnMove(Vector2(static_cast<float>(corner.x()), static_cast<float>(corner.y())));
}

void VAROMacWindow::changeEvent(QEvent* change)
{
    QMainWindow::changeEvent(change);
    if (change->type() != QEvent::ActivationChange || window == nullptr)
        return;
    if (isActiveWindow())
        DidBecomeKey();
    else
        DidResignKey();
}

void VAROMacWindow::DidBecomeKey()
{
    if (contentView != nullptr)
        contentView->update();
    const u32 modifiers = VAROMacDrawingView::GetModifiers(QGuiApplication::queryKeyboardModifiers());
    window->OnActivate(true, modifiers, 0);
    // The pointer may have moved while another window was active, so its present place is reported
    // without waiting for a mouse event.
    if (window != nullptr && contentView != nullptr)
    {
        const QPointF cursor = contentView->mapFromGlobal(QCursor::pos());
        window->OnMouseMove(Vector2(static_cast<float>(cursor.x()), static_cast<float>(cursor.y())));
    }
    if (window != nullptr)
        window->OnFocusChanged(true);
    if (window != nullptr)
        window->Invalidate(nullptr);
}

void VAROMacWindow::DidResignKey()
{
    // Keys released while another window is active are not reported here, so the held ones are
    // dropped before the Window hears of the change.
    if (contentView != nullptr)
        contentView->GetDrawingView()->ForgetHeldKeys();
    const u32 modifiers = VAROMacDrawingView::GetModifiers(QGuiApplication::queryKeyboardModifiers());
    window->OnActivate(false, modifiers, 0);
    if (window != nullptr)
        window->OnFocusChanged(false);
    if (window != nullptr)
        window->Invalidate(nullptr);
}

} // namespace VARO
