#include "Render/OpenGLRender/ShadedMaterial.h"

#include "Base/ObjectFactory.h"
#include "Base/Platform.h"
#include "Base/TraceHook.h"
#include "OpenGLTestContext.h"
#include "Render/OpenGLRender/OpenGLCrashGuard.h"
#include "Render/OpenGLRender/OpenGLRender.h"
#include "Render/OpenGLRender/ShadedColorChangeMaterial.h"
#include "Render/OpenGLRender/Shader.h"
#include "Render/OpenGLRender/VertexBuffer.h"
#include "Storage/Directory.h"
#include "Storage/RegisterStorageFactories.h"
#include "Storage/RootDirectory.h"

#include <QImage>
#include <gtest/gtest.h>

#include <string>

using namespace VARO;
using namespace VARO::Testing;

namespace {

constexpr int kSize = 64;

class MaterialGuiTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetOpenGLCrashReport();
        ASSERT_TRUE(context.IsCurrent()) << "no OpenGL context (run under xvfb-run)";
        // Another test of this process may have registered them already.
        static const bool registered = RegisterStorageFactories();
        (void)registered;
        folder = RootDirectory::Get()->OpenDirectory(
            Platform::NativePathToPath(String(KIVMAKER_TEST_DATA "/Shaders")), false);
        ASSERT_TRUE(folder);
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

    RefPointer<Shader> Load(const char* name)
    {
        Shader::LoadArgs args;
        args.path.SetFromElement(folder.Get());
        EXPECT_TRUE(args.path.Append(String(name)));
        Object* made = render->GetObjectFactory()->Create(typeid(Shader), &args);
        return RefPointer<Shader>(dynamic_cast<Shader*>(made));
    }

    QOpenGLFramebufferObject& BeginDrawing()
    {
        QOpenGLFramebufferObject& framebuffer = context.BindFramebuffer(kSize, kSize);
        const float size = static_cast<float>(kSize);
        render->OnResize(Vector2(size, size), Vector2(size, size));
        EXPECT_TRUE(render->BeginFrame());
        render->SetViewport(Rect(0.0f, 0.0f, size, size));
        Matrix3D projection;
        projection.SetOrthographic(Rect(0.0f, 0.0f, size, size), -1.0f, 1.0f);
        render->SetProjectionMatrix(projection);
        render->SetViewMatrix(Matrix3D());
        render->SetClearColor(Color::Black());
        render->Clear(Render::kClearColor | Render::kClearDepth);
        return framebuffer;
    }

    OpenGLTestContext context;
    RefPointer<Directory> folder;
    RefPointer<OpenGLRender> render;
};

MaterialColor Diffuse(float r, float g, float b)
{
    MaterialColor colors;
    colors.diffuse = Color(r, g, b, 1.0f);
    return colors;
}

} // namespace

TEST_F(MaterialGuiTest, AShadedMaterialDrawsInItsColourThroughTheRenderer)
{
    RefPointer<Shader> shader = Load("Solid.sh");
    ASSERT_TRUE(shader);
    RefPointer<ShadedMaterial> material(new ShadedMaterial(render.Get(), shader.Get(), Diffuse(0.0f, 0.0f, 1.0f)));
    EXPECT_TRUE(material->IsOpaque());
    QOpenGLFramebufferObject& framebuffer = BeginDrawing();
    render->SetMaterial(material.Get());
    render->DrawBox(Vector3(16.0f, 16.0f, 0.0f), Vector3(48.0f, 48.0f, 0.0f), false);
    render->SetMaterial(nullptr);
    render->EndFrame();
    const QImage image = framebuffer.toImage();
    EXPECT_EQ(image.pixel(kSize / 2, kSize / 2), qRgb(0, 0, 255));
    EXPECT_EQ(image.pixel(4, 4), qRgb(0, 0, 0));
}

TEST_F(MaterialGuiTest, OneColourChangeMaterialDrawsEachColourTheRendererHolds)
{
    RefPointer<Shader> shader = Load("Solid.sh");
    ASSERT_TRUE(shader);
    RefPointer<ShadedColorChangeMaterial> material(
        new ShadedColorChangeMaterial(render.Get(), shader.Get(), Diffuse(1.0f, 1.0f, 1.0f)));
    QOpenGLFramebufferObject& framebuffer = BeginDrawing();
    render->SetMaterialColors(Diffuse(1.0f, 0.0f, 0.0f));
    render->SetMaterial(material.Get());
    render->DrawBox(Vector3(0.0f, 16.0f, 0.0f), Vector3(32.0f, 48.0f, 0.0f), false);
    render->SetMaterialColors(Diffuse(0.0f, 1.0f, 0.0f));
    render->SetMaterial(material.Get());
    render->DrawBox(Vector3(32.0f, 16.0f, 0.0f), Vector3(64.0f, 48.0f, 0.0f), false);
    render->SetMaterial(nullptr);
    render->EndFrame();
    const QImage image = framebuffer.toImage();
    EXPECT_EQ(image.pixel(16, kSize / 2), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(48, kSize / 2), qRgb(0, 255, 0));
    EXPECT_EQ(image.pixel(16, 4), qRgb(0, 0, 0));
}
