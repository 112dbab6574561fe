/*
 * Makes, replaces and drops the OpenGL view laid over a window's drawing view, and gives the
 * renderer access to its context. `CreateRenderView` needs the native window with its content
 * view, and leaves either a view with a working context or none. Without a view the context cannot
 * be made current, and `Invalidate` goes to the base window.
 */
#include "Platform/Qt/OpenGLWindow.h"

#include "Platform/Qt/VAROMacContentView.h"
#include "Platform/Qt/VAROMacDrawingView.h"
#include "Platform/Qt/VAROMacWindow.h"
#include "Platform/Qt/VAROOpenGLView.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QOpenGLContext>
#include <QResizeEvent>

namespace VARO {

OpenGLWindow::OpenGLWindow(u32 level) : compatibilityModeLevel(level) {}

OpenGLWindow::~OpenGLWindow() = default;

void OpenGLWindow::DropRenderView()
{
    if (view == nullptr)
        return;
    VAROOpenGLView* dropped = view;
    // Cleared first, so that a call arriving while the view is unbound and deleted finds no view
    // to use.
    view = nullptr;
    dropped->Unbind();
    delete dropped;
}

void OpenGLWindow::ForgetRenderView(const VAROOpenGLView* goingView)
{
    // A view that was already replaced must not clear the pointer to its successor.
    if (view == goingView)
        view = nullptr;
}

void OpenGLWindow::Destroy()
{
    DropRenderView();
    Window::Destroy();
}

bool OpenGLWindow::NotifyRenderContextReset()
{
    DropRenderView();
    // Without a new view the base class is not called, so nobody is told of a context that does
    // not exist.
    if (!CreateRenderView())
        return false;
    return Window::NotifyRenderContextReset();
}

void OpenGLWindow::Invalidate(const Rect* rect)
{
    if (view == nullptr)
    {
        Window::Invalidate(rect);
        return;
    }
    view->RequestFrame();
}

bool OpenGLWindow::CreateRenderView()
{
    VAROMacWindow* native = GetNativeWindow();
    if (native == nullptr || native->GetContentView() == nullptr)
        return false;
    QSurfaceFormat format;
    if (!VAROOpenGLView::ChooseFormat(format))
        return false;
    VAROMacDrawingView* drawingView = native->GetContentView()->GetDrawingView();
    view = new VAROOpenGLView(this, format, drawingView);
    auto* layout = qobject_cast<QGridLayout*>(drawingView->layout());
    if (layout == nullptr)
    {
        layout = new QGridLayout(drawingView);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    layout->addWidget(view, 0, 0);
    // The context comes with the view's first resize; a window not yet
    // shown gets that resize now, so the context exists at once.
    native->winId();
    // A drawing view of 0 by 600 gives 1 by 600, so the new view never gets an empty size.
    const QSize size = drawingView->size().expandedTo(QSize(1, 1));
    view->resize(size);
    QResizeEvent resize(size, QSize());
    QCoreApplication::sendEvent(view, &resize);
    // Tests that the context really came up; a view without one is dropped, so that
    // `HasRenderView` does not report it.
    if (!MakeRenderContextCurrent())
    {
        DropRenderView();
        return false;
    }
    return true;
}

bool OpenGLWindow::MakeRenderContextCurrent()
{
    if (view == nullptr)
        return false;
    view->makeCurrent();
    // `makeCurrent` returns nothing, so success is read from the context that is current
    // afterwards.
    return view->isValid() && QOpenGLContext::currentContext() == view->context();
}

void OpenGLWindow::DoneRenderContextCurrent()
{
    if (view != nullptr)
        view->doneCurrent();
}

u32 OpenGLWindow::GetDefaultFramebuffer() const
{
    return view != nullptr ? static_cast<u32>(view->defaultFramebufferObject()) : 0;
}

void OpenGLWindow::PresentRenderView()
{
    if (view != nullptr)
        view->Present();
}

OpenGLWindow::ProcAddress OpenGLWindow::GetProcAddress(const char* name)
{
    QOpenGLContext* context = QOpenGLContext::currentContext();
    if (context == nullptr || name == nullptr)
        return nullptr;
    return context->getProcAddress(name);
}

} // namespace VARO
