#pragma once

#include "Base/Platform.h"
#include "Render/OpenGLRender/OpenGLCrashGuard.h"
#include "Render/OpenGLRender/OpenGLRender.h"
#include "Storage/Directory.h"
#include "Storage/RegisterStorageFactories.h"
#include "Storage/RootDirectory.h"
#include "Support/OpenGLGuiFixture.h"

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
class AssetsRenderGuiTest : public OpenGLGuiFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(OpenGLGuiFixture::SetUp());
        ASSERT_TRUE(StartStorageOnce());
        ASSERT_NO_FATAL_FAILURE(StartRenderer());
    }

    RefPointer<Directory> OpenFolder(const char* folder)
    {
        return RootDirectory::Get()->OpenDirectory(
            Platform::NativePathToPath(String((std::string(KIVMAKER_ASSETS "/") + folder).c_str())), false);
    }
};

} // namespace VARO::Testing
