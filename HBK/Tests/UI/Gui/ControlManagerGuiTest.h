#pragma once

#include "Render/OpenGLRender/Gui/OpenGLTestContext.h"
#include "Render/OpenGLRender/OpenGLCrashGuard.h"
#include "Render/OpenGLRender/OpenGLRender.h"
#include "UI/ControlTestSupport.h"
#include "UI/RenderControlManager.h"

#include <gtest/gtest.h>

namespace VARO::Testing {

// A render control manager that draws into a framebuffer object of the given size on a real
// OpenGL context, as a window of the application would.
template <int Width, int Height> class ControlManagerGuiTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetOpenGLCrashReport();
        ASSERT_TRUE(context.IsCurrent()) << "no OpenGL context (run under xvfb-run)";
        framebuffer = &context.BindFramebuffer(Width, Height);
        render = new OpenGLRender(0, context.GetProcAddress());
        ASSERT_TRUE(render->Initialize());
        render->SetWindowFramebufferSource([this] { return framebuffer->handle(); });
        render->OnResize(Vector2(Width, Height), Vector2(Width, Height));
        window->contentSize = Vector2(Width, Height);
        manager = new RenderControlManager(window.Get(), render.Get());
        ASSERT_TRUE(manager->Initialize());
    }

    void TearDown() override
    {
        if (manager)
            manager->FinalRelease();
        manager = nullptr;
        if (render)
            render->FinalRelease();
        render = nullptr;
        EXPECT_FALSE(HasReportedOpenGLCrash());
        ResetOpenGLCrashReport();
    }

    OpenGLTestContext context;
    QOpenGLFramebufferObject* framebuffer = nullptr;
    RefPointer<OpenGLRender> render;
    RefPointer<FakeWindow> window{new FakeWindow()};
    RefPointer<RenderControlManager> manager;
};

} // namespace VARO::Testing
