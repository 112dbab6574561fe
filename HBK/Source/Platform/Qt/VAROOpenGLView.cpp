#include "Platform/Qt/VAROOpenGLView.h"

#include "Platform/Qt/OpenGLSurface.h"
#include "Platform/Qt/OpenGLWindow.h"

#include <QCoreApplication>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QPointer>
#include <QResizeEvent>
#include <QTimer>
#include <QWindow>

namespace VARO {

namespace {

QSurfaceFormat MakeFormat(int depthBits)
{
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setVersion(2, 1);
    format.setSwapBehavior(QSurfaceFormat::DoubleBuffer);
    format.setDepthBufferSize(depthBits);
    // With stencil bits the system picks the usual 24-bit depth and 8-bit stencil
    // configuration, not a 32-bit depth buffer.
    format.setStencilBufferSize(8);
    format.setAlphaBufferSize(8);
    format.setSwapInterval(1);
    return format;
}

// The context a probe made of the format it found good: the view made next with that format
// takes it rather than making a second one (a context costs the software driver a good part
// of a frame at start). Until then the application owns it.
QPointer<QOpenGLContext> probedContext;
QSurfaceFormat probedFormat;

bool CanMakeContext(const QSurfaceFormat& format)
{
    auto* probe = new QOpenGLContext(QCoreApplication::instance());
    probe->setFormat(format);
    if (!probe->create() || probe->format().depthBufferSize() < format.depthBufferSize())
    {
        delete probe;
        return false;
    }
    delete probedContext.data();
    probedContext = probe;
    probedFormat = format;
    return true;
}

// The probed context of the format, now the owner's, or a new one.
QOpenGLContext* MakeContext(const QSurfaceFormat& format, QObject* owner)
{
    QOpenGLContext* context = probedContext.data();
    probedContext = nullptr;
    if (context != nullptr && probedFormat == format && context->isValid())
    {
        context->setParent(owner);
        return context;
    }
    delete context;
    context = new QOpenGLContext(owner);
    context->setFormat(format);
    context->create();
    return context;
}

} // namespace

VAROOpenGLView::VAROOpenGLView(OpenGLWindow* owner, const QSurfaceFormat& format, QWidget* parent)
    : QWidget(parent), window(owner), surface(new OpenGLSurface(format, [this] { RequestFrame(); })),
      container(nullptr), glContext(nullptr)
{
    // A native text field over the view must not make its siblings native: the drop
    // target, see-through, would cover the picture.
    QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    container = QWidget::createWindowContainer(surface, this);
    container->setFocusPolicy(Qt::NoFocus);
    // Clicks and moves go to what lies under the OpenGL window, as its own input does.
    container->setAttribute(Qt::WA_TransparentForMouseEvents);
    container->setGeometry(rect());
    surface->create();
    glContext = MakeContext(format, this);
}

VAROOpenGLView::~VAROOpenGLView()
{
    if (window != nullptr)
        window->ForgetRenderView(this);
    doneCurrent();
}

bool VAROOpenGLView::ChooseFormat(QSurfaceFormat& format, const FormatProbe& probe)
{
    // The depth buffer asks for bits of its own, not the display's bits per
    // pixel, which would ask 32-bit displays for a depth few systems have.
    static const int depths[] = {24, 16};
    for (const int depth : depths)
    {
        const QSurfaceFormat candidate = MakeFormat(depth);
        if (probe ? !probe(candidate) : !CanMakeContext(candidate))
            continue;
        format = candidate;
        return true;
    }
    return false;
}

bool VAROOpenGLView::isValid() const
{
    return glContext->isValid() && surface->handle() != nullptr;
}

void VAROOpenGLView::makeCurrent()
{
    if (isValid())
        glContext->makeCurrent(surface);
}

void VAROOpenGLView::doneCurrent()
{
    if (QOpenGLContext::currentContext() == glContext)
        glContext->doneCurrent();
}

void VAROOpenGLView::RequestFrame()
{
    if (framePending)
        return;
    framePending = true;
    QTimer::singleShot(0, this, [this] { DrawFrame(); });
}

bool VAROOpenGLView::ShowsFrames() const
{
    return window != nullptr && isValid() && surface->isExposed();
}

void VAROOpenGLView::DrawFrame()
{
    framePending = false;
    if (window == nullptr || !isValid() || !surface->isExposed())
        return;
    makeCurrent();
    if (!buffersSized)
        SizeBuffersToWindow();
    QRect dirty = rect();
    window->OnPaint(&dirty);
    Present();
}

// Mesa's software driver under X sizes the window's buffers when the context is first bound to
// it, while the window still has its default size, and measures the window again only after
// a swap: a first frame drawn before any swap shows in a corner of the window and the rest
// stays black. One cleared frame swapped first gives the buffers the window's size.
void VAROOpenGLView::SizeBuffersToWindow()
{
    buffersSized = true;
    QOpenGLFunctions* gl = glContext->functions();
    GLfloat clearColour[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    gl->glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColour);
    gl->glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    gl->glClear(GL_COLOR_BUFFER_BIT);
    gl->glClearColor(clearColour[0], clearColour[1], clearColour[2], clearColour[3]);
    glContext->swapBuffers(surface);
}

void VAROOpenGLView::Present()
{
    if (!isValid() || !surface->isExposed())
        return;
    glContext->makeCurrent(surface);
    glContext->swapBuffers(surface);
    if (window != nullptr)
        window->CountPresentedFrame();
    emit FramePresented();
}

void VAROOpenGLView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    container->setGeometry(rect());
}

void VAROOpenGLView::RaiseNativeFields()
{
    // The field is already last among the view's children, where QWidget::raise does
    // nothing: its own native window is raised instead.
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (child != container && child->isVisible() && child->windowHandle() != nullptr)
            child->windowHandle()->raise();
}

} // namespace VARO
