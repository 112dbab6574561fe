/*
 * Picks an OpenGL surface format by probing contexts and paints the widget of an OpenGLWindow. An
 * ordinary paint goes to the window's OnPaint, while Present sets a flag that makes the next
 * paintGL return without drawing, so the kept frame is shown as it is.
 */
#include "Platform/Mac/VAROOpenGLView.h"

#include "Platform/Mac/OpenGLWindow.h"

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
    // Unbind nulls the pointer, so a window that let go of the view first is not called back.
    if (window != nullptr)
        window->ForgetRenderView(this);
}

const int* VAROOpenGLView::GetDepthCandidates(int& count)
{
    static const int depths[] = {24, 16};
    count = 2;
    return depths;
}

bool VAROOpenGLView::ChooseFormat(QSurfaceFormat& format)
{
    int count = 0;
    const int* depths = GetDepthCandidates(count);
    for (int index = 0; index < count; ++index)
    {
        const QSurfaceFormat candidate = MakeFormat(depths[index]);
        QOpenGLContext probe;
        probe.setFormat(candidate);
        if (!probe.create())
            continue;
        // A context can be created with less depth than was asked for. If 24 bits were asked and
        // 16 granted, the loop moves on to the 16-bit candidate; the last candidate only needs a
        // context that can be created.
        if (probe.format().depthBufferSize() < depths[index] && index + 1 < count)
            continue;
        format = candidate;
        return true;
    }
    return false;
}

void VAROOpenGLView::Present()
{
    // The update call only schedules a paint, so the flag carries the request over to paintGL,
    // which clears it.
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
