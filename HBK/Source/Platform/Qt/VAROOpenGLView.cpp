#include "Platform/Qt/VAROOpenGLView.h"

#include "Platform/Qt/OpenGLWindow.h"

#include <QOpenGLContext>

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
    format.setAlphaBufferSize(8);
    format.setSwapInterval(1);
    return format;
}

bool CanMakeContext(const QSurfaceFormat& format)
{
    QOpenGLContext probe;
    probe.setFormat(format);
    return probe.create() && probe.format().depthBufferSize() >= format.depthBufferSize();
}

} // namespace

VAROOpenGLView::VAROOpenGLView(OpenGLWindow* owner, const QSurfaceFormat& format, QWidget* parent)
    : QOpenGLWidget(parent), window(owner)
{
    setFormat(format);
    setMouseTracking(true);
    // Paints only where the window draws; what lies behind stays hidden.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // What the heartbeat drew outside a paint must survive until shown.
    setUpdateBehavior(QOpenGLWidget::PartialUpdate);
}

VAROOpenGLView::~VAROOpenGLView()
{
    if (window != nullptr)
        window->ForgetRenderView(this);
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

void VAROOpenGLView::Present()
{
    presenting = true;
    update();
}

void VAROOpenGLView::paintGL()
{
    if (presenting)
    {
        presenting = false;
        return;
    }
    if (window != nullptr)
    {
        QRect dirty = rect();
        window->OnPaint(&dirty);
    }
}

} // namespace VARO
