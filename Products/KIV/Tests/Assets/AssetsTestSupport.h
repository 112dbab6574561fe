#pragma once

#include "Base/Platform.h"
#include "Render/OpenGLRender/Gui/OpenGLTestContext.h"
#include "Render/OpenGLRender/OpenGLCrashGuard.h"
#include "Render/OpenGLRender/OpenGLRender.h"
#include "Storage/Directory.h"
#include "Storage/RegisterStorageFactories.h"
#include "Storage/RootDirectory.h"

#include <gtest/gtest.h>

#include <string>

namespace VARO::Testing {

// Registration answers true once per process; every fixture asks through here.
inline bool StartStorageOnce()
{
    static const bool registered = RegisterStorageFactories();
    return registered;
}

// A renderer on a real OpenGL context, with the built asset folder at hand.
class AssetsRenderGuiTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetOpenGLCrashReport();
        ASSERT_TRUE(context.IsCurrent()) << "no OpenGL context (run under xvfb-run)";
        ASSERT_TRUE(StartStorageOnce());
        render = new OpenGLRender(0, context.GetProcAddress());
        ASSERT_TRUE(render->Initialize());
    }

    void TearDown() override
    {
        if (render)
            render->FinalRelease();
        render = nullptr;
        EXPECT_FALSE(HasReportedOpenGLCrash());
        ResetOpenGLCrashReport();
    }

    RefPointer<Directory> OpenFolder(const char* folder)
    {
        return RootDirectory::Get()->OpenDirectory(
            Platform::NativePathToPath(String((std::string(KIVMAKER_ASSETS "/") + folder).c_str())), false);
    }

    OpenGLTestContext context;
    RefPointer<OpenGLRender> render;
};

} // namespace VARO::Testing
