#pragma once

#include "Base/Types.h"
#include "Platform/Qt/Window.h"

namespace VARO {

class VAROOpenGLView;

// The window that owns the program's one OpenGL view (compatibility
// profile, 24-bit depth when the system has it). The view is made anew with
// every native window and whenever the drawing context must be reset; the
// renderer works on its context through the operations below, which need
// no Qt on the caller's side.
class OpenGLWindow : public Window
{
public:
    // A GL entry point as the context hands it out.
    using ProcAddress = void (*)();

    explicit OpenGLWindow(u32 compatibilityModeLevel);
    ~OpenGLWindow() override;

    u32 GetCompatibilityModeLevel() const { return compatibilityModeLevel; }

    void Destroy() override;
    // Makes the view anew, then tells the observers.
    bool NotifyRenderContextReset() override;
    // The view draws one frame soon; the widgets it covers are left alone.
    void Invalidate(const Rect* rect) override;
    using Window::Invalidate;
    virtual bool CreateRenderView();

    bool HasRenderView() const { return view != nullptr; }
    // False without a view or a valid context.
    bool MakeRenderContextCurrent();
    void DoneRenderContextCurrent();
    // The framebuffer that stands for the window ("framebuffer 0"); 0 without
    // a view.
    u32 GetDefaultFramebuffer() const;
    // Has the desktop show what was drawn into the window's framebuffer.
    void PresentRenderView();
    // An entry point of the current context by name; null when it has none
    // or no context is current.
    static ProcAddress GetProcAddress(const char* name);

    // How many frames the desktop has been handed since the window was made.
    u64 GetPresentedFrameCount() const { return presentedFrames; }
    void CountPresentedFrame() { ++presentedFrames; }

    VAROOpenGLView* GetRenderView() const { return view; }
    // Called by a view that goes with its native window.
    void ForgetRenderView(const VAROOpenGLView* goingView);

protected:
    void DropRenderView();

private:
    u32 compatibilityModeLevel;
    VAROOpenGLView* view = nullptr;
    u64 presentedFrames = 0;
};

} // namespace VARO
