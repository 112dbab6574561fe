#pragma once

#include <QWindow>

#include <functional>

namespace VARO {

// The native OpenGL window inside an OpenGL view. It takes no input and no focus: the
// pointer and keys reach the widgets under it. Whenever the desktop shows it anew, it asks
// for a frame.
class OpenGLSurface : public QWindow
{
public:
    OpenGLSurface(const QSurfaceFormat& format, std::function<void()> frameWanted);

protected:
    void exposeEvent(QExposeEvent* event) override;

private:
    std::function<void()> frameWanted;
};

} // namespace VARO
