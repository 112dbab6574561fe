/*
 * Checks textures, render targets, occlusion queries and text against a real driver, by reading
 * back sizes, pixels and sample counts. SetUp binds a 64 by 64 framebuffer that stands in for the
 * window and tells the renderer how to find it. The tests then make their objects through the
 * renderer's factory, and several finish by asking the driver for a pending error. The mipmap test
 * draws with direct OpenGL calls, so its result depends on the texture and not on the renderer's
 * drawing path.
 */
#include "Base/ObjectFactory.h"
#include "Platform/Qt/FontPlatform.h"
#include "Render/OpenGLRender/Mesh.h"
#include "Render/OpenGLRender/OpenGLCrashGuard.h"
#include "Render/OpenGLRender/OpenGLRender.h"
#include "Render/OpenGLRender/OpenGLTexture2DRenderTargetFBO.h"
#include "Render/OpenGLRender/PlatformTextLayout.h"
#include "Render/OpenGLRender/RenderQueue.h"
#include "Render/OpenGLRender/Texture.h"
#include "Support/OpenGLGuiFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <typeinfo>
#include <vector>

using namespace VARO;
using namespace VARO::Testing;

namespace {

// A box drawn with the renderer's own immediate-mode helper.
class BoxMesh : public Mesh
{
public:
    BoxMesh(const Vector3& low, const Vector3& high) : minimum(low), maximum(high) {}
    // The box is drawn in its own coordinates under the matrices in force, so the placement comes
    // from whoever draws the mesh.
    void Draw(Render* render, float, bool) override { render->DrawBox(minimum, maximum, false); }

    Vector3 minimum;
    Vector3 maximum;
};

class TextureGuiTest : public OpenGLGuiFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(OpenGLGuiFixture::SetUp());
        // The context owns this framebuffer; another BindFramebuffer would destroy it and leave
        // the pointer dangling.
        window = &context.BindFramebuffer(64, 64);
        ASSERT_NO_FATAL_FAILURE(StartRenderer());
        // The handle is looked up at each call through the fixture, so the fixture and its
        // framebuffer must outlive the renderer's use of this callback.
        render->SetWindowFramebufferSource([this] { return window->handle(); });
        render->OnResize(Vector2(64, 64), Vector2(64, 64));
    }

    // Takes the arguments by value, so the factory gets the address of a copy that lives until the
    // call returns. Inside the tests this name hides VARO::Make, which has to be written with its
    // namespace.
    template <class Args>
    RefPointer<Texture> Make(Args args)
    {
        return render->GetObjectFactory()->Make<Texture>(&args);
    }
    RefPointer<Texture> Target(u32 width, u32 height, bool depthBuffer)
    {
        Texture::RenderTargetCreateArgs2D args;
        args.format = 0x40000420u;
        args.depthBuffer = depthBuffer;
        args.width = width;
        args.height = height;
        return Make(args);
    }
    void Project(float width, float height)
    {
        Matrix3D projection;
        // The depth range of 10 either way leaves room for boxes between z = -2 and z = 2.
        projection.SetOrthographic(Rect(0.0f, 0.0f, width, height), -10.0f, 10.0f);
        render->SetProjectionMatrix(projection);
        render->SetViewMatrix(Matrix3D());
    }
    // OpenGL keeps an error flag until it is read, so one call at the end of a test also reports
    // errors raised by earlier calls.
    GLenum Error() { return render->GetDispatch().GetError(); }

    QOpenGLFramebufferObject* window = nullptr;
};

TEST_F(TextureGuiTest, ImagesAndTargetsAreMadeAtPowerOfTwoStorage)
{
    std::vector<u8> pixels(100 * 60 * 4, 0x80);
    Texture::CreateArgs2D image;
    image.image.width = 100;
    image.image.height = 60;
    image.image.format = 0x40000220u;
    // Rows are packed without padding: 100 pixels of 4 bytes are 400 bytes.
    image.image.rowBytes = 400;
    image.image.size = static_cast<u32>(pixels.size());
    image.image.pixels = pixels.data();
    RefPointer<Texture> texture = Make(image);
    ASSERT_TRUE(texture);
    // Each side is rounded up on its own to a power of two: 100 to 128 and 60 to 64.
    EXPECT_EQ(texture->GetStorageSize(), Vector2(128.0f, 64.0f));

    RefPointer<Texture> first = Target(200, 100, true);
    RefPointer<Texture> second = Target(200, 100, true);
    ASSERT_TRUE(first && second) << "the driver finds both framebuffers complete";
    // Two targets of equal size share one depth buffer, whose storage is rounded up as well: 200
    // to 256 and 100 to 128.
    EXPECT_EQ(render->GetDepthBuffer(first.Get()), render->GetDepthBuffer(second.Get()));
    EXPECT_EQ(render->GetDepthBuffer(first.Get())->GetStorageSize(), Vector2(256.0f, 128.0f));
    EXPECT_EQ(Error(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(TextureGuiTest, ReadPixelsOfATargetGivesTheTopRowFirst)
{
    RefPointer<Texture> target = Target(128, 8, true);
    ASSERT_TRUE(target);
    render->BeginFrame();
    render->SetRenderTarget(target.Get());
    render->SetViewport(Rect(0.0f, 0.0f, 128.0f, 8.0f));
    render->SetClearColor(Color(0.2f, 0.4f, 0.6f, 0.8f));
    render->Clear(Render::kClearColor | Render::kClearDepth);
    // The scissor limits the second clear to a single row at y = 0, so the target holds one red
    // row above the blue-grey rest. Reading the rows in the wrong order would swap the two.
    render->SetScissor(Rect(0.0f, 0.0f, 128.0f, 1.0f));
    render->SetClearColor(Color(1.0f, 0.0f, 0.0f, 0.2f));
    render->Clear(Render::kClearColor);
    render->DisableScissor();

    // Two rows of 101 pixels take 808 bytes; the four extra bytes keep the 0xEE fill unless the
    // read runs past its end.
    std::vector<u8> pixels(101 * 2 * 4 + 4, 0xEE);
    render->ReadPixels(pixels.data(), 101, 2, 0, 0, false, true);
    render->SetRenderTarget(nullptr);
    render->EndFrame();
    EXPECT_EQ(pixels[101 * 2 * 4], 0xEE) << "nothing past the rows asked for";
    // Pixels come back as blue, green, red, alpha, in rows of 101 pixels without gaps. Pixel (50,
    // 1) starts at (101 + 50) * 4 = 604.
    const auto expectPixel = [&](u32 column, u32 row, int blue, int green, int red, int alpha) {
        const u8* pixel = pixels.data() + (row * 101 + column) * 4;
        EXPECT_NEAR(pixel[0], blue, 1) << column << "," << row;
        EXPECT_NEAR(pixel[1], green, 1) << column << "," << row;
        EXPECT_NEAR(pixel[2], red, 1) << column << "," << row;
        EXPECT_NEAR(pixel[3], alpha, 1) << column << "," << row;
    };
    // The first, middle and last columns together would show a wrong row stride.
    for (u32 column : {0u, 50u, 100u})
    {
        expectPixel(column, 0, 0, 0, 255, 51);
        // The first clear colour times 255: 0.6, 0.4, 0.2 and 0.8 give 153, 102, 51 and 204.
        expectPixel(column, 1, 153, 102, 51, 204);
    }
}

TEST_F(TextureGuiTest, OcclusionQueriesCountVisibleAndHiddenSamples)
{
    ASSERT_TRUE(render->IsOcclusionQuerySupported());
    RefPointer<Texture> target = Target(64, 64, true);
    ASSERT_TRUE(target);
    // The returned target must be kept and handed to EndOcclusionQueries, which puts it back; here
    // it is null, as the last check confirms.
    Texture* previous = render->BeginOcclusionQueries(target.Get());
    render->Clear(Render::kClearColor | Render::kClearDepth);
    Project(64.0f, 64.0f);
    // With culling off, the facing of the box's sides cannot affect the sample counts.
    render->SetCullMode(Render::kCullNone);
    // The occluder covers the left half, close to the viewer.
    RefPointer<BoxMesh> occluder(new BoxMesh(Vector3(0, 0, 1), Vector3(32, 64, 2)));
    RenderQueue* queue = render->GetRenderQueue(0);
    queue->Add(occluder.Get(), Matrix3D(), 0.0f, 0, 1.0f);
    // The occluder has to be in the depth buffer before any samples are counted, or the hidden box
    // would pass too.
    queue->Draw(0.1f, true, true);
    queue->Clear();

    // This box spans x from 8 to 24, behind the occluder's 0 to 32; the next one spans 40 to 56,
    // clear of it. Both lie at the same depth, so only the occluder makes their counts differ.
    RefPointer<BoxMesh> hidden = VARO::Make<BoxMesh>(Vector3(8, 8, -2), Vector3(24, 24, -1));
    RefPointer<BoxMesh> visible = VARO::Make<BoxMesh>(Vector3(40, 8, -2), Vector3(56, 24, -1));
    const u32 hiddenSamples = render->CountVisibleSamples(hidden.Get(), Matrix3D());
    const u32 visibleSamples = render->CountVisibleSamples(visible.Get(), Matrix3D());
    render->EndOcclusionQueries(previous);
    EXPECT_EQ(hiddenSamples, 0u);
    EXPECT_GT(visibleSamples, 0u);
    EXPECT_EQ(render->GetRenderTarget(), nullptr);
}

TEST_F(TextureGuiTest, TextOnTheDejaVuFontsBecomesATextureWithReadableGlyphs)
{
    Font::SystemFontArgs fontArgs;
    fontArgs.name = String(FontPlatform::kDefaultFamily);
    fontArgs.size = 16;
    fontArgs.color = Color(0.0f, 1.0f, 0.0f, 1.0f);
    RefPointer<Font> font = render->GetObjectFactory()->Make<Font>(&fontArgs);
    ASSERT_TRUE(font);
    TextLayout::CreateArgs layoutArgs;
    layoutArgs.text = String("Kivmaker");
    layoutArgs.font = font;
    RefPointer<TextLayoutRender> layout = render->GetObjectFactory()->Make<TextLayoutRender>(typeid(TextLayout), &layoutArgs);
    ASSERT_TRUE(layout);
    Texture* texture = layout->GetTexture();
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(Error(), static_cast<GLenum>(GL_NO_ERROR));
    const Vector2 size = layout->GetSize();
    EXPECT_EQ(texture->GetSize(), Vector2(size.x + 2.0f, size.y + 2.0f));

    const BitmapData& data = texture->GetBitmap(0)->data;
    u32 covered = 0;
    u32 solid = 0;
    for (u32 y = 0; y < data.height; ++y)
        for (u32 x = 0; x < data.width; ++x)
        {
            // Rows are stepped by rowBytes, not by width * 4, so padding at the end of a row does
            // no harm.
            const u8* pixel = data.pixels + data.rowBytes * y + x * 4;
            // Coverage only, as premultiplied white: the drawing gives the colour.
            ASSERT_EQ(pixel[0], pixel[3]);
            ASSERT_EQ(pixel[1], pixel[3]);
            ASSERT_EQ(pixel[2], pixel[3]);
            covered += pixel[3] > 0 ? 1 : 0;
            solid += pixel[3] == 255 ? 1 : 0;
        }
    const u32 total = data.width * data.height;
    // The bounds reject both an empty bitmap and a filled block: glyphs cover some of the area but
    // leave gaps.
    EXPECT_GT(covered, total / 10);
    EXPECT_LT(covered, total * 7 / 10);
    // Fully opaque pixels show that the strokes have solid cores and are not just a faint blur.
    EXPECT_GT(solid, 30u);
}

// A texture of one-pixel stripes drawn at a sixteenth of its size shows their
// mean, which only its smaller levels hold; a texture missing them samples as
// if untextured.
TEST_F(TextureGuiTest, AMipmappedTextureDrawnSmallShowsTheMeanOfItsStripes)
{
    constexpr u32 kSide = 64;
    std::vector<u8> pixels(kSide * kSide * 4, 0xFF);
    // The side is even, so every row starts on an even index and the black pixels line up in
    // columns. Alpha stays 255, and the mean of 0 and 255 is about 128.
    for (u32 pixel = 0; pixel < kSide * kSide; pixel += 2)
        std::fill_n(pixels.begin() + pixel * 4, 3, u8{0});
    Texture::CreateArgs2D args;
    args.mipMode = 1;
    args.filter = 1;
    args.image.width = kSide;
    args.image.height = kSide;
    args.image.format = 0x40000820u;
    args.image.rowBytes = kSide * 4;
    args.image.size = static_cast<u32>(pixels.size());
    args.image.pixels = pixels.data();
    RefPointer<Texture> texture = Make(args);
    ASSERT_TRUE(texture);

    const OpenGLDispatch& gl = render->GetDispatch();
    gl.Viewport(0, 0, 64, 64);
    // Red fails the last check, so pixels the quad does not reach cannot pass for the mean.
    gl.ClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    gl.Clear(GL_COLOR_BUFFER_BIT);
    gl.MatrixMode(GL_PROJECTION);
    gl.LoadIdentity();
    gl.MatrixMode(GL_MODELVIEW);
    gl.LoadIdentity();
    // Fixed-function state is shared with the renderer; any of these left on could change or drop
    // the quad's pixels.
    for (const GLenum capability : {GL_LIGHTING, GL_DEPTH_TEST, GL_BLEND, GL_CULL_FACE, GL_ALPHA_TEST})
        gl.Disable(capability);
    gl.Enable(GL_TEXTURE_2D);
    gl.BindTexture(GL_TEXTURE_2D, texture->GetHandle(0));
    // GL_REPLACE takes the colour from the texture alone; without a usable texture the white set
    // below would show as 255.
    gl.TexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    gl.Color4f(1.0f, 1.0f, 1.0f, 1.0f);
    // Four pixels square in the lower left corner.
    const GLfloat corners[] = {-1.0f, -1.0f, -0.875f, -1.0f, -0.875f, -0.875f, -1.0f, -0.875f};
    // The whole texture falls on four pixels: 0.125 of the 2-unit clip width is 0.125 / 2 * 64 =
    // 4. That is 16 texels to a pixel, which calls for level 4, itself 4 by 4.
    const GLfloat coordinates[] = {0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 1.0f, 0.0f, 1.0f};
    gl.EnableClientState(GL_VERTEX_ARRAY);
    gl.EnableClientState(GL_TEXTURE_COORD_ARRAY);
    // The arrays are read from client memory, which holds only while no array buffer is bound;
    // otherwise OpenGL takes the pointers as offsets into that buffer.
    gl.VertexPointer(2, GL_FLOAT, 0, corners);
    gl.TexCoordPointer(2, GL_FLOAT, 0, coordinates);
    gl.DrawArrays(GL_QUADS, 0, 4);
    gl.DisableClientState(GL_TEXTURE_COORD_ARRAY);
    gl.DisableClientState(GL_VERTEX_ARRAY);
    gl.BindTexture(GL_TEXTURE_2D, 0);
    gl.Disable(GL_TEXTURE_2D);

    std::vector<u8> drawn(4 * 4 * 4);
    gl.ReadPixels(0, 0, 4, 4, GL_RGBA, GL_UNSIGNED_BYTE, drawn.data());
    EXPECT_EQ(Error(), static_cast<GLenum>(GL_NO_ERROR));
    for (u32 pixel = 0; pixel < 16; ++pixel)
        for (u32 component = 0; component < 3; ++component)
            EXPECT_NEAR(drawn[pixel * 4 + component], 128, 2) << "pixel " << pixel << " component " << component;
}

} // namespace
