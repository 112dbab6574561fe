#pragma once

#include "Render/OpenGLRender/OpenGLCrashGuard.h"
#include "Render/OpenGLRender/OpenGLRender.h"
#include "Support/OpenGLGuiFixture.h"
#include "UI/ControlTestSupport.h"
#include "UI/RenderControl.h"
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
        manager = Make<RenderControlManager>(window.Get(), render.Get());
        ASSERT_TRUE(manager->Initialize());
    }

    void TearDown() override
    {
        if (manager)
            manager->Shutdown();
        manager = nullptr;
        OpenGLGuiFixture::TearDown();
    }

    // A plain rectangle of one colour, as a stand-in for any picture.
    RefPointer<RenderControl> MakeFilled(Control* parent, const Rect& rect, const Color& color,
                                         u32 interaction = 0)
    {
        RefPointer<RenderControl> control = Make<RenderControl>(manager.Get());
        EXPECT_TRUE(control->OnCreate());
        EXPECT_TRUE(control->Create(parent, nullptr, 7, rect, interaction, true));
        control->SetBlendColor(color);
        return control;
    }

    QOpenGLFramebufferObject* framebuffer = nullptr;
    RefPointer<FakeWindow> window = Make<FakeWindow>();
    RefPointer<RenderControlManager> manager;
};

} // namespace VARO::Testing
