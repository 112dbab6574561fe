#pragma once

#include <QOpenGLWidget>

namespace VARO {

class OpenGLWindow;

// The OpenGL view of an OpenGLWindow. Input it does not take goes up to the
// drawing view it lies in; painting is the window's OnPaint.
class VAROOpenGLView : public QOpenGLWidget
{
    Q_OBJECT

public:
    VAROOpenGLView(OpenGLWindow* window, const QSurfaceFormat& format, QWidget* parent);
    ~VAROOpenGLView() override;

    // Compatibility profile 2.1 or later, double-buffered, 8 bits of alpha,
    // swaps on the display refresh, and a 24-bit depth buffer, or 16 bits
    // where the system has no 24; false when it can give neither.
    static bool ChooseFormat(QSurfaceFormat& format);
    // The depths the format asks for, best first.
    static const int* GetDepthCandidates(int& count);

    void Unbind() { window = nullptr; }
    // Shows what was drawn outside a paint without drawing again.
    void Present();

protected:
    void paintGL() override;

private:
    OpenGLWindow* window;
    bool presenting = false;
};

} // namespace VARO
