/*
 * Sets up an OpenGL window that lets input through, and calls back for a frame on expose events
 * that find it exposed.
 */
#include "Platform/Qt/OpenGLSurface.h"

#include <utility>

namespace VARO {

OpenGLSurface::OpenGLSurface(const QSurfaceFormat& format, std::function<void()> wanted)
    : frameWanted(std::move(wanted))
{
    setSurfaceType(QSurface::OpenGLSurface);
    setFormat(format);
    setFlags(flags() | Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus);
}

void OpenGLSurface::exposeEvent(QExposeEvent* /*event*/)
{
    if (isExposed() && frameWanted)
        frameWanted();
}

} // namespace VARO
