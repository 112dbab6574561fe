#pragma once

#include <QWidget>

#include <functional>

class QOpenGLContext;
class QSurfaceFormat;

namespace VARO {

class OpenGLSurface;
class OpenGLWindow;

// The OpenGL view of an OpenGLWindow: a native OpenGL window filling this widget, whose
// frames are swapped to the screen rather than copied through the widget backing store.
// The native window lets input through to the widgets under it, so this view and the
// drawing view it lies in take the pointer and keys as before; native children of this
// view (text fields) lie above the OpenGL window. A frame is drawn when the window asks
// for one (Invalidate) or the desktop uncovers it, at most once per pass of the event loop.
class VAROOpenGLView : public QWidget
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
    // probe, a context of each candidate is made and asked, and the next view
    // of the chosen format takes the one made for it.
    static bool ChooseFormat(QSurfaceFormat& format, const FormatProbe& probe = FormatProbe());

    void Unbind() { window = nullptr; }

    bool isValid() const;
    QOpenGLContext* context() const { return glContext; }
    // The window's own framebuffer.
    unsigned defaultFramebufferObject() const { return 0; }
    void makeCurrent();
    void doneCurrent();

    // Asks for a frame: drawn once, after what the event loop is doing now.
    void RequestFrame();
    // Whether a requested frame will reach the screen: the window is on it.
    bool ShowsFrames() const;
    // Shows what was drawn outside a frame without drawing again.
    void Present();
    // Raising the window raises its OpenGL window too, over the native fields that
    // must lie above the picture: they go back on top.
    void RaiseNativeFields();

signals:
    // A frame went to the screen.
    void FramePresented();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void DrawFrame();
    void SizeBuffersToWindow();

    OpenGLWindow* window;
    OpenGLSurface* surface;
    QWidget* container;
    QOpenGLContext* glContext;
    bool framePending = false;
    bool buffersSized = false;
};

} // namespace VARO
