#pragma once

#include "Base/RefPointer.h"
#include "Base/Types.h"
#include "Render/OpenGLRender/Gui/OpenGLTestContext.h"
#include "Render/OpenGLRender/OpenGLCrashGuard.h"
#include "Render/OpenGLRender/OpenGLRender.h"

#include <gtest/gtest.h>

namespace VARO::Testing {

// An offscreen context and a renderer on it that is shut down after each test,
// which must end without a reported driver crash. Fixtures that build on it tear
// down their own OpenGL objects first, then call this TearDown.
class OpenGLGuiFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetOpenGLCrashReport();
        ASSERT_TRUE(context.IsCurrent()) << "no OpenGL context (run under xvfb-run)";
    }
    void TearDown() override
    {
        StopRenderer();
        EXPECT_FALSE(HasReportedOpenGLCrash());
        ResetOpenGLCrashReport();
    }

    void StartRenderer(u32 compatibilityModeLevel = 0)
    {
        StopRenderer();
        render = new OpenGLRender(compatibilityModeLevel, context.GetProcAddress());
        ASSERT_TRUE(render->Initialize());
    }
    void StopRenderer()
    {
        if (render)
            render->Shutdown();
        render = nullptr;
    }

    OpenGLTestContext context;
    RefPointer<OpenGLRender> render;
};

} // namespace VARO::Testing
