#pragma once

#include <QOpenGLWidget>

#include <functional>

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

    // Whether the system can make a context of a format.
    using FormatProbe = std::function<bool(const QSurfaceFormat&)>;

    // Compatibility profile 2.1 or later, double-buffered, 8 bits of alpha,
    // swaps on the display refresh, and a 24-bit depth buffer, or 16 bits
    // where the system has no 24; false when it can give neither. Without a
    // probe, a context of each candidate is made and asked.
    static bool ChooseFormat(QSurfaceFormat& format, const FormatProbe& probe = FormatProbe());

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
