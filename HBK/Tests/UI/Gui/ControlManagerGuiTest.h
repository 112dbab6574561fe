#pragma once

#include "Render/OpenGLRender/OpenGLCrashGuard.h"
#include "Render/OpenGLRender/OpenGLRender.h"
#include "Support/OpenGLGuiFixture.h"
#include "UI/ControlTestSupport.h"
#include "UI/RenderControlManager.h"

#include <gtest/gtest.h>

namespace VARO::Testing {

// A render control manager that draws into a framebuffer object of the given size on a real
// OpenGL context, as a window of the application would.
template <int Width, int Height> class ControlManagerGuiTest : public OpenGLGuiFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(OpenGLGuiFixture::SetUp());
        framebuffer = &context.BindFramebuffer(Width, Height);
        ASSERT_NO_FATAL_FAILURE(StartRenderer());
        render->SetWindowFramebufferSource([this] { return framebuffer->handle(); });
        render->OnResize(Vector2(Width, Height), Vector2(Width, Height));
        window->contentSize = Vector2(Width, Height);
        manager = new RenderControlManager(window.Get(), render.Get());
        ASSERT_TRUE(manager->Initialize());
    }

    void TearDown() override
    {
        if (manager)
            manager->Shutdown();
        manager = nullptr;
        OpenGLGuiFixture::TearDown();
    }

    QOpenGLFramebufferObject* framebuffer = nullptr;
    RefPointer<FakeWindow> window{new FakeWindow()};
    RefPointer<RenderControlManager> manager;
};

} // namespace VARO::Testing
