/*
 * Starts the renderer on a test context, checks the abilities it reports, then draws one red
 * triangle in several situations and reads pixels back. The drawing tests bind a framebuffer, call
 * BeginDrawing to begin and clear the frame, and draw the buffer from MakeTriangle. A pixel inside
 * the triangle must then be red, while pixels outside it show whether the drawing or the clear
 * went to the wrong place. The situations vary the kind of vertex buffer, the viewport, the
 * current context and the render target.
 */
#include "Render/OpenGLRender/OpenGLRender.h"

#include "Base/AString.h"
#include "Base/ObjectFactory.h"
#include "Render/OpenGLRender/OpenGLCrashGuard.h"
#include "Render/OpenGLRender/OpenGLGraphicsCardInfo.h"
#include "Render/OpenGLRender/OpenGLVertexBufferVBO.h"
#include "Render/OpenGLRender/Texture.h"
#include "Render/OpenGLRender/VertexBuffer.h"
#include "Support/OpenGLGuiFixture.h"

#include <QImage>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace VARO;
using namespace VARO::Testing;

namespace {

// Tests start the renderer themselves, since the level is chosen at the start. Both helpers are
// given the same size, so that the triangle's corners are pixel positions under the projection
// BeginDrawing sets.
class OpenGLRenderGuiTest : public OpenGLGuiFixture
{
protected:
    // A red triangle over the middle of a size x size destination, drawn
    // through a vertex buffer made by the renderer's factory.
    RefPointer<VertexBuffer> MakeTriangle(bool dynamic, float size)
    {
        VertexBuffer::CreateArgs args;
        args.vertexCount = 3;
        args.indexCount = 3;
        args.dynamic = dynamic;
        args.colorFrameCount = 1;
        RefPointer<VertexBuffer> buffer = render->GetObjectFactory()->Make<VertexBuffer>(&args);
        if (!buffer)
            return buffer;
        // For size 64 the corners are (6.4, 6.4), (57.6, 6.4) and (32, 57.6): the middle (32, 32)
        // is covered, the corner pixel (2, 2) is not.
        const float positions[9] = {0.1f * size, 0.1f * size, 0.0f, 0.9f * size, 0.1f * size, 0.0f,
                                    0.5f * size, 0.9f * size, 0.0f};
        const float colors[12] = {1, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1};
        const u32 indices[3] = {0, 1, 2};
        EXPECT_TRUE(buffer->SetPositions(positions, 0, 3, 0));
        EXPECT_TRUE(buffer->SetColors(colors, 0, 3, 0));
        EXPECT_TRUE(buffer->SetIndices(indices, 0, 3, 0));
        return buffer;
    }

    // Sets a top-left pixel projection over the destination and clears it black.
    void BeginDrawing(float size)
    {
        render->OnResize(Vector2(size, size), Vector2(size, size));
        EXPECT_TRUE(render->BeginFrame());
        render->SetViewport(Rect(0.0f, 0.0f, size, size));
        Matrix3D projection;
        // The depth range from -1 to 1 holds the triangle, which lies at z = 0.
        projection.SetOrthographic(Rect(0.0f, 0.0f, size, size), -1.0f, 1.0f);
        render->SetProjectionMatrix(projection);
        render->SetViewMatrix(Matrix3D());
        render->SetClearColor(Color::Black());
        render->Clear(Render::kClearColor | Render::kClearDepth);
    }
};

TEST_F(OpenGLRenderGuiTest, MesaStartsWithShadersAndFramebufferObjects)
{
    StartRenderer(0);
    const OpenGLExtensions& extensions = render->GetExtensions();
    EXPECT_TRUE(extensions.framebufferObject);
    EXPECT_TRUE(extensions.vertexBufferObject);
    EXPECT_TRUE(extensions.multitexture);
    EXPECT_TRUE(extensions.openGL20);
    EXPECT_TRUE(extensions.glsl120);
    EXPECT_TRUE(render->SupportsShaders());
    EXPECT_GE(render->GetMaxTextureSize(), 1024);
    EXPECT_GT(render->GetMaxColorAttachments(), 0);
    EXPECT_GT(render->GetMaxTextureUnits(), 0);

    RefPointer<OpenGLGraphicsCardInfo> info = Make<OpenGLGraphicsCardInfo>(render.Get());
    const std::string report = info->ToString().ToUTF8().GetData();
    // The newline is part of the pattern, so that only a version of exactly 0 matches, not one
    // that merely begins with that digit.
    EXPECT_EQ(report.find("OpenGL version: 0\n"), std::string::npos) << report;
    EXPECT_EQ(report.find("GLSL version: 0\n"), std::string::npos) << report;
}

TEST_F(OpenGLRenderGuiTest, ATriangleFromAVertexBufferReadsBackInItsColour)
{
    struct Case
    {
        const char* name;
        // Handed to StartRenderer. At 60 even a buffer that is not dynamic is expected to do
        // without buffer objects.
        u32 level;
        bool dynamic;
        bool bufferObjects;
    };
    const Case cases[] = {
        {"buffer objects", 0, false, true},
        {"dynamic client arrays", 0, true, false},
        {"client arrays at level 60", 60, false, false},
    };
    for (const Case& c : cases)
    {
        // The level is set when the renderer starts, so each case runs a renderer of its own.
        StartRenderer(c.level);
        constexpr int kSize = 64;
        QOpenGLFramebufferObject& framebuffer = context.BindFramebuffer(kSize, kSize);
        BeginDrawing(kSize);
        RefPointer<VertexBuffer> triangle = MakeTriangle(c.dynamic, kSize);
        ASSERT_TRUE(triangle) << c.name;
        // All three cases should draw the same picture, so the pixels alone cannot tell which path
        // was taken; the buffer's class does.
        EXPECT_EQ(dynamic_cast<OpenGLVertexBufferVBO*>(triangle.Get()) != nullptr, c.bufferObjects) << c.name;
        render->SetVertexBuffer(triangle.Get());
        render->DrawVertexBuffer();
        render->EndFrame();
        render->Present();

        const QImage image = framebuffer.toImage();
        EXPECT_EQ(image.pixel(kSize / 2, kSize / 2), qRgb(255, 0, 0)) << c.name;
        EXPECT_EQ(image.pixel(2, 2), qRgb(0, 0, 0)) << c.name;
        // Lets go of the buffer before the renderer whose factory made it is stopped.
        triangle = nullptr;
        StopRenderer();
    }
}

TEST_F(OpenGLRenderGuiTest, AViewportGivenFromTheTopLeftDrawsAtTheTopLeft)
{
    StartRenderer(0);
    constexpr int kSize = 64;
    QOpenGLFramebufferObject& framebuffer = context.BindFramebuffer(kSize, kSize);
    // BeginDrawing sets the viewport to the full 64 x 64 itself, so the smaller one has to come
    // after it.
    BeginDrawing(kSize);
    // The whole projection squeezed into the top-left quarter.
    render->SetViewport(Rect(0.0f, 0.0f, kSize / 2.0f, kSize / 2.0f));
    RefPointer<VertexBuffer> triangle = MakeTriangle(false, kSize);
    ASSERT_TRUE(triangle);
    render->SetVertexBuffer(triangle.Get());
    render->DrawVertexBuffer();
    render->EndFrame();

    const QImage image = framebuffer.toImage();
    EXPECT_EQ(image.pixel(kSize / 4, kSize / 4), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(3 * kSize / 4, 3 * kSize / 4), qRgb(0, 0, 0));
    // The triangle shrinks to half size with its middle at (16, 16). Were the viewport measured
    // from the bottom left, as OpenGL does, that middle would appear here, at (16, 48).
    EXPECT_EQ(image.pixel(kSize / 4, 3 * kSize / 4), qRgb(0, 0, 0));
}

// Menus run after the desktop's compositing has left a context of its own current, one that
// shares the renderer's objects but not its framebuffers; a frame begun then draws in the
// renderer's context, into the destination recorded last.
TEST_F(OpenGLRenderGuiTest, AFrameBegunWhileAnotherContextIsCurrentDrawsInTheRenderersContext)
{
    StartRenderer();
    constexpr int kSize = 64;
    QOpenGLFramebufferObject& window = context.BindFramebuffer(kSize, kSize);
    render->SetWindowFramebufferSource([&window] { return window.handle(); });
    render->SetContextActivator([this] { return context.MakeCurrent(); });
    SharingTestContext compositor(context);
    RefPointer<VertexBuffer> triangle = MakeTriangle(false, kSize);
    ASSERT_TRUE(triangle);

    // Takes the renderer's context away just before the frame, so BeginFrame has to bring it back
    // through the activator.
    ASSERT_TRUE(compositor.MakeCurrent());
    BeginDrawing(kSize);
    render->SetVertexBuffer(triangle.Get());
    render->DrawVertexBuffer();
    render->EndFrame();
    EXPECT_EQ(window.toImage().pixel(kSize / 2, kSize / 2), qRgb(255, 0, 0)) << "into the window";
    // Paints the whole window green, so that the last check can tell whether the next frame
    // touched it.
    render->BeginFrame();
    render->SetClearColor(Color(0.0f, 1.0f, 0.0f, 1.0f));
    render->Clear(Render::kClearColor);
    render->EndFrame();

    Texture::RenderTargetCreateArgs2D args;
    args.format = 0x40000420u;
    args.depthBuffer = true;
    args.width = kSize;
    args.height = kSize;
    RefPointer<Texture> target = render->GetObjectFactory()->Make<Texture>(&args);
    ASSERT_TRUE(target);
    // Recorded before the other context becomes current: the next frame must both return to the
    // renderer's context and still draw into this texture.
    render->SetRenderTarget(target.Get());
    ASSERT_TRUE(compositor.MakeCurrent());
    BeginDrawing(kSize);
    render->SetVertexBuffer(triangle.Get());
    render->DrawVertexBuffer();
    // Four bytes a pixel, 64 * 64 * 4 = 16384 in all; the middle pixel begins at (32 * 64 + 32) *
    // 4 = 8320.
    std::vector<u8> pixels(kSize * kSize * 4);
    // Read while the texture is still the render target, before the target is reset below.
    render->ReadPixels(pixels.data(), kSize, kSize, 0, 0, false, true);
    render->SetRenderTarget(nullptr);
    render->EndFrame();
    // Blue, green, red, alpha.
    const u8* middle = &pixels[(kSize / 2 * kSize + kSize / 2) * 4];
    EXPECT_EQ(middle[2], 255) << "into the render target recorded before the frame";
    EXPECT_EQ(middle[1], 0);
    // This pixel lies outside the triangle, so it would turn black if BeginDrawing's clear had
    // reached the window.
    EXPECT_EQ(window.toImage().pixel(2, 2), qRgb(0, 255, 0)) << "the window is left alone";
    target = nullptr;
    triangle = nullptr;
}

} // namespace
