/*
 * Draws flat boxes with shaded materials through the renderer and reads single pixels back to
 * check their colours. Both tests load the same shader, begin a frame, set a material before each
 * box and end the frame before taking the image. They differ in where the colour comes from: the
 * material itself in one, the colours last given to the renderer in the other.
 */
#include "Render/OpenGLRender/ShadedMaterial.h"

#include "Base/ObjectFactory.h"
#include "Base/Platform.h"
#include "Base/TraceHook.h"
#include "OpenGLTestContext.h"
#include "ShaderGuiFixture.h"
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


class MaterialGuiTest : public ShaderGuiFixture
{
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
    RefPointer<ShadedMaterial> material = Make<ShadedMaterial>(render.Get(), shader.Get(), Diffuse(0.0f, 0.0f, 1.0f));
    EXPECT_TRUE(material->IsOpaque());
    QOpenGLFramebufferObject& framebuffer = BeginDrawing();
    render->SetMaterial(material.Get());
    render->DrawBox(Vector3(16.0f, 16.0f, 0.0f), Vector3(48.0f, 48.0f, 0.0f), false);
    render->SetMaterial(nullptr);
    render->EndFrame();
    const QImage image = framebuffer.toImage();
    EXPECT_EQ(image.pixel(kShaderGuiSize / 2, kShaderGuiSize / 2), qRgb(0, 0, 255));
    // The box spans 16 to 48 on both axes, so (4, 4) lies outside it and must keep the black
    // background.
    EXPECT_EQ(image.pixel(4, 4), qRgb(0, 0, 0));
}

TEST_F(MaterialGuiTest, OneColourChangeMaterialDrawsEachColourTheRendererHolds)
{
    RefPointer<Shader> shader = Load("Solid.sh");
    ASSERT_TRUE(shader);
    // The material's own diffuse is white, which neither box is expected to show, so red and green
    // have to come from SetMaterialColors.
    RefPointer<ShadedColorChangeMaterial> material = Make<ShadedColorChangeMaterial>(render.Get(), shader.Get(), Diffuse(1.0f, 1.0f, 1.0f));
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
    // Each sample is the middle of its box: 16 for the one from 0 to 32, 48 for the one from 32 to
    // 64.
    EXPECT_EQ(image.pixel(16, kShaderGuiSize / 2), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(48, kShaderGuiSize / 2), qRgb(0, 255, 0));
    EXPECT_EQ(image.pixel(16, 4), qRgb(0, 0, 0));
}
