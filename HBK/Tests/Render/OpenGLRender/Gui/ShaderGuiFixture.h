/*
 * Gives shader tests a frame whose coordinates are pixels. SetUp opens the folder that Load
 * resolves names against and then starts the renderer whose factory Load uses, so neither helper
 * works before it. BeginDrawing opens a frame and leaves it open: the test draws, calls EndFrame
 * and then reads the framebuffer. The context owns that framebuffer and replaces it at the next
 * BindFramebuffer, which ends the life of the returned reference.
 */
#pragma once

#include "Base/Platform.h"
#include "Render/OpenGLRender/OpenGLCrashGuard.h"
#include "Render/OpenGLRender/OpenGLRender.h"
#include "Render/OpenGLRender/Shader.h"
#include "Storage/Directory.h"
#include "Storage/RegisterStorageFactories.h"
#include "Storage/RootDirectory.h"
#include "Support/OpenGLGuiFixture.h"

#include <QOpenGLFramebufferObject>
#include <gtest/gtest.h>

namespace VARO::Testing {

// A renderer on an offscreen context, the test shaders' folder, and a framebuffer of
// kShaderGuiSize pixels a side cleared to black with a pixel-for-unit projection.
constexpr int kShaderGuiSize = 64;

class ShaderGuiFixture : public OpenGLGuiFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(OpenGLGuiFixture::SetUp());
        // Another test of this process may have registered them already.
        static const bool registered = RegisterStorageFactories();
        (void)registered;
        folder = RootDirectory::Get()->OpenDirectory(
            Platform::NativePathToPath(String(KIVMAKER_TEST_DATA "/Shaders")), false);
        ASSERT_TRUE(folder);
        ASSERT_NO_FATAL_FAILURE(StartRenderer());
    }

    // A null result is left to the caller to judge, since a test may expect the load to fail; only
    // a path that cannot be built is reported here.
    RefPointer<Shader> Load(const char* name)
    {
        Shader::LoadArgs args;
        args.path.SetFromElement(folder.Get());
        EXPECT_TRUE(args.path.Append(String(name)));
        return render->GetObjectFactory()->Make<Shader>(&args);
    }

    QOpenGLFramebufferObject& BeginDrawing()
    {
        QOpenGLFramebufferObject& framebuffer = context.BindFramebuffer(kShaderGuiSize, kShaderGuiSize);
        const float size = static_cast<float>(kShaderGuiSize);
        render->OnResize(Vector2(size, size), Vector2(size, size));
        EXPECT_TRUE(render->BeginFrame());
        render->SetViewport(Rect(0.0f, 0.0f, size, size));
        Matrix3D projection;
        // One unit is one pixel, so x from 16 to 48 covers pixel columns 16 to 47.
        projection.SetOrthographic(Rect(0.0f, 0.0f, size, size), -1.0f, 1.0f);
        render->SetProjectionMatrix(projection);
        render->SetViewMatrix(Matrix3D());
        render->SetClearColor(Color::Black());
        render->Clear(Render::kClearColor | Render::kClearDepth);
        return framebuffer;
    }

    RefPointer<Directory> folder;
};

} // namespace VARO::Testing
