/*
 * Runs the shipped post-processing shaders on small known scenes and checks the pixels they write.
 * The fixture draws boxes through a camera into a target, which leaves their depth behind, then
 * runs a shader over a screen-sized quad that samples those textures, and reads the result back as
 * a Picture. PixelOf projects scene points with the same camera, so it has to be placed before
 * anything is drawn or looked up. Later passes rely on the depth left by the last box drawing,
 * which makes the order of the draws part of each test. A null resource in a pass shows up as an
 * empty Picture.
 */
#include "AssetsTestSupport.h"
#include "Base/Geometry/Matrix3D.h"
#include "Base/ObjectFactory.h"
#include "Base/Platform.h"
#include "BrickMesh/BrickMeshGeometry.h"
#include "BrickMesh/MeshShapes.h"
#include "BrickMesh/RoundEdges.h"
#include "Render/OpenGLRender/Camera.h"
#include "Render/OpenGLRender/Gui/OpenGLTestContext.h"
#include "Render/OpenGLRender/OpenGLCrashGuard.h"
#include "Render/OpenGLRender/OpenGLRender.h"
#include "Render/OpenGLRender/OpenGLShader20.h"
#include "Render/OpenGLRender/SceneNormalsMaterial.h"
#include "Render/OpenGLRender/SceneNormalsRoundEdgeMaterial.h"
#include "Render/OpenGLRender/Shader.h"
#include "Render/OpenGLRender/Texture.h"
#include "Render/OpenGLRender/VertexBuffer.h"
#include "Storage/Directory.h"
#include "Storage/RootDirectory.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

using namespace VARO;
using namespace VARO::Testing;

namespace {

// Width and height of every target, and also the row length that Picture reckons with. Probe
// distances in the tests are in pixels of this size.
constexpr u32 kEffectSize = 128;
// Targets that hold colours or grey levels are made with the first format, targets that hold
// normals with the second.
constexpr u32 kColorFormat = 0x40000420;
constexpr u32 kFloatFormat = 0x40000440;

// An axis-aligned box given by its two opposite corners, passed as they are to the renderer's box
// drawing.
struct Box
{
    Vector3 minimum;
    Vector3 maximum;
};

// A floor meeting a wall, seen from above the floor.
const std::vector<Box> kCorner = {{{-10.0f, -1.0f, -10.0f}, {10.0f, 0.0f, 10.0f}},
                                  {{-10.0f, 0.0f, -10.0f}, {10.0f, 10.0f, -9.0f}}};
// The floor's top is y = 0 and the wall's front is z = -9, so the crease the tests look for runs
// along (x, 0, -9).
const Vector3 kCornerEye(0.0f, 3.0f, -1.0f);
const Vector3 kCornerTarget(0.0f, 0.5f, -9.0f);

// A cube floating well in front of a backdrop, both faced squarely: every
// normal the same, and a depth step around the cube.
const std::vector<Box> kCubeBeforeBackdrop = {{{-50.0f, -50.0f, -21.0f}, {50.0f, 50.0f, -20.0f}},
                                              {{-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}}};
// The cube's front at z = 0.5 is 5.5 from the eye and the backdrop's front at z = -20 is 26 from
// it. That gap is the depth step the silhouette tests depend on.
const Vector3 kCubeEye(0.0f, 0.0f, 6.0f);
const Vector3 kCubeTarget(0.0f, 0.0f, 0.0f);

// What a pass wrote, read back from its target: rows from the top.
class Picture
{
public:
    // A default Picture holds no bytes and stands for a pass that could not run. Tests check
    // IsEmpty before reading a pixel, because the accessors index straight into the bytes.
    Picture() = default;
    explicit Picture(std::vector<u8> bytes) : pixels(std::move(bytes)) {}
    bool IsEmpty() const { return pixels.empty(); }
    // 0 to 255; the renderer reads blue, green, red, alpha.
    int Red(int x, int y) const { return At(x, y, 2); }
    int Green(int x, int y) const { return At(x, y, 1); }
    int Blue(int x, int y) const { return At(x, y, 0); }
    int Alpha(int x, int y) const { return At(x, y, 3); }
    // The added 1 rounds to the nearest whole number: 128, 128, 127 gives 384 / 3 = 128. A grey of
    // 255 therefore means that all three channels are 255, or that just one of them is 254.
    int Grey(int x, int y) const { return (Red(x, y) + Green(x, y) + Blue(x, y) + 1) / 3; }

private:
    int At(int x, int y, int channel) const
    {
        // Four bytes per pixel, row after row. Red at (1, 2) is byte (2 * 128 + 1) * 4 + 2 = 1030.
        // Both x and y must lie within 0 to 127.
        return pixels[(std::size_t(y) * kEffectSize + std::size_t(x)) * 4 + channel];
    }
    std::vector<u8> pixels;
};

// A whole pixel position as PixelOf returns it, with y counted from the top like the rows of a
// Picture.
struct Pixel
{
    int x;
    int y;
};

// Draws the post-processing shaders the way the effects do: targets of one
// size sharing one depth buffer, a screen quad with the effects' two
// texture-coordinate sets, and the samplers on the units the effects use.
class PostProcessingShadersGuiTest : public AssetsRenderGuiTest
{
protected:
    void SetUp() override
    {
        AssetsRenderGuiTest::SetUp();
        // The base class reports failure through gtest and not through a return value, so the rest
        // is skipped here when there may be no renderer to use.
        if (HasFatalFailure())
            return;
        context.BindFramebuffer(int(kEffectSize), int(kEffectSize));
        render->OnResize(Vector2(float(kEffectSize), float(kEffectSize)), Vector2(float(kEffectSize), float(kEffectSize)));
        // The frame opened here stays open for the whole test body and is closed in TearDown, so
        // the tests can run several passes without frame calls of their own.
        ASSERT_TRUE(render->BeginFrame());
    }
    void TearDown() override
    {
        // gtest runs TearDown even after SetUp has failed, so the renderer may not exist yet.
        if (render)
        {
            // The textures a test drew into were locals of its body and are out of scope by now,
            // so the target is let go before the frame ends.
            render->SetRenderTarget(nullptr);
            render->EndFrame();
        }
        AssetsRenderGuiTest::TearDown();
    }

    // Reports a missing folder or shader by name and returns null, leaving it to the caller
    // whether to stop. Pass takes a null shader and answers with an empty Picture.
    RefPointer<Shader> Load(const char* folder, const char* name)
    {
        RefPointer<Directory> directory = RootDirectory::Get()->OpenDirectory(
            Platform::NativePathToPath(String((std::string(KIVMAKER_ASSETS "/") + folder).c_str())), false);
        EXPECT_TRUE(directory) << folder;
        if (!directory)
            return RefPointer<Shader>();
        Shader::LoadArgs args;
        args.path.SetFromElement(directory.Get());
        EXPECT_TRUE(args.path.Append(String(name)));
        RefPointer<Shader> shader = render->GetObjectFactory()->Make<Shader>(&args);
        EXPECT_TRUE(shader) << name;
        return shader;
    }

    // Asks for a depth buffer with the colour texture, since DrawBoxes needs one for its depth
    // test and the passes sample it afterwards through GetDepthBuffer.
    RefPointer<Texture> NewTarget(u32 format)
    {
        Texture::RenderTargetCreateArgs2D args;
        args.format = format;
        args.depthBuffer = true;
        args.wrap = 1;
        args.width = kEffectSize;
        args.height = kEffectSize;
        RefPointer<Texture> target = render->GetObjectFactory()->Make<Texture>(&args);
        EXPECT_TRUE(target);
        return target;
    }

    // An occlusion picture, grey levels by pixel (rows from the top).
    template <typename GreyAt> RefPointer<Texture> NewOcclusionTexture(GreyAt greyAt)
    {
        // The grey function is asked in Picture coordinates and the result is stored upside down:
        // the top row 0 goes to stored row 127, which begins at byte 127 * 128 * 4 = 65024. A test
        // can therefore use the same x and y here and when it reads a Picture.
        std::vector<u8> bytes(std::size_t(kEffectSize) * kEffectSize * 4);
        for (u32 row = 0; row < kEffectSize; ++row)
            for (u32 x = 0; x < kEffectSize; ++x)
            {
                // Texture rows run from the bottom.
                u8* pixel = &bytes[(std::size_t(kEffectSize - 1 - row) * kEffectSize + x) * 4];
                // All three colour channels get the same grey, so their order in memory makes no
                // difference.
                std::fill(pixel, pixel + 3, u8(greyAt(int(x), int(row))));
                pixel[3] = 255;
            }
        Texture::CreateArgs2D args;
        args.wrap = 1;
        args.filter = 0;
        // The two sizes are the whole picture, 128 * 128 * 4 = 65536 bytes, and one row, 128 * 4 =
        // 512 bytes. Both follow from the four bytes per pixel filled in above.
        args.image = {kEffectSize, kEffectSize, 1, 0x40000220, kEffectSize * kEffectSize * 4, kEffectSize * 4, bytes.data(), 0};
        RefPointer<Texture> texture = render->GetObjectFactory()->Make<Texture>(&args);
        EXPECT_TRUE(texture);
        return texture;
    }

    // Call this before DrawBoxes, PixelOf and LoadOcclusion, which read the camera at the moment
    // they are called. Moving it between drawing and probing would make PixelOf point at the wrong
    // pixels.
    void PlaceCamera(const Vector3& eye, const Vector3& target)
    {
        camera.SetView(eye, target, Vector3(0.0f, 1.0f, 0.0f));
        camera.UpdateProjection(float(kEffectSize), float(kEffectSize));
    }

    // Fills the target with the boxes through the camera: unlit, in one colour
    // or, with a shader, in what it writes. The depth lands in the shared buffer.
    void DrawBoxes(Texture* target, const std::vector<Box>& boxes, const Color& background, Shader* shader)
    {
        render->SetRenderTarget(target);
        render->SetViewport(Rect(0.0f, 0.0f, float(kEffectSize), float(kEffectSize)));
        render->SetScissor(Rect(0.0f, 0.0f, float(kEffectSize), float(kEffectSize)));
        render->SetProjectionMatrix(camera.GetProjectionMatrix());
        render->SetViewMatrix(camera.GetViewMatrix());
        render->SetClearColor(background);
        // Depth is cleared along with the colour, so each call starts the scene anew, and what
        // later passes sample is the depth of the latest call only.
        render->Clear(Render::kClearColor | Render::kClearDepth | Render::kClearStencil);
        render->EnableDepthTest(true);
        render->SetDepthWrite(true);
        render->SetCullMode(1);
        render->EnableLighting(false);
        render->EnableBlending(false);
        render->SetShader(shader);
        render->SetColor(Color(1.0f, 1.0f, 1.0f, 1.0f));
        MaterialColor white;
        white.diffuse = white.ambient = white.emissive = Color(1.0f, 1.0f, 1.0f, 1.0f);
        render->SetMaterialColors(white);
        // An empty list is allowed: the call then just clears the target and sets the camera's
        // matrices and the render state, which the brick test uses before drawing its own buffer.
        for (const Box& box : boxes)
            render->DrawBox(box.minimum, box.maximum, false);
        render->SetShader(nullptr);
    }

    // Builds the screen quad in pixel units, with y running downwards, to be used with the
    // orthographic projection in Pass. Its two texture-coordinate sets differ only in their
    // vertical direction.
    RefPointer<VertexBuffer> NewQuad()
    {
        VertexBuffer::CreateArgs args;
        args.vertexCount = 4;
        args.indexCount = 4;
        args.textureCoordinateComponents = BasicArray<u32>{2, 2};
        RefPointer<VertexBuffer> quad = render->GetObjectFactory()->Make<VertexBuffer>(&args);
        EXPECT_TRUE(quad);
        if (!quad)
            return quad;
        const float size = float(kEffectSize);
        // Top left, top right, bottom left, bottom right.
        const float positions[] = {0, 0, 0, size, 0, 0, 0, size, 0, size, size, 0};
        // This set has v = 1 at the top, to match textures whose rows run from the bottom; the
        // next one has v = 0 at the top.
        const float scene[] = {0, 1, 1, 1, 0, 0, 1, 0};
        const float view[] = {0, 0, 1, 0, 0, 1, 1, 1};
        // As a triangle strip, the four corners in this order make the triangles 0, 1, 2 and 1, 2,
        // 3, which together cover the square.
        const u32 indices[] = {0, 1, 2, 3};
        EXPECT_TRUE(quad->SetPositions(positions, 0, 4, 0));
        EXPECT_TRUE(quad->SetTextureCoordinates(scene, 0));
        EXPECT_TRUE(quad->SetTextureCoordinates(view, 1));
        EXPECT_TRUE(quad->SetIndices(indices, 0, 4, 0));
        EXPECT_TRUE(quad->SetPrimitiveType(VertexBuffer::kTriangleStrip));
        return quad;
    }

    // One screen pass: the shader over the whole target, textures on units 0, 1, ...
    Picture Pass(Shader* shader, Texture* target, const std::vector<Texture*>& textures)
    {
        RefPointer<VertexBuffer> quad = NewQuad();
        // Any missing piece gives an empty Picture, so a test needs a single check on the result.
        if (!shader || !target || !quad)
            return Picture();
        render->SetRenderTarget(target);
        const Rect screen(0.0f, 0.0f, float(kEffectSize), float(kEffectSize));
        render->SetViewport(screen);
        render->SetScissor(screen);
        render->SetViewMatrix(Matrix3D());
        Matrix3D orthographic;
        // Maps pixel units straight onto the target. Together with the identity view it makes the
        // quad cover exactly the whole picture.
        orthographic.SetOrthographic(screen, -1.0f, 1.0f);
        render->SetProjectionMatrix(orthographic);
        render->SetCullMode(0);
        // Besides letting the quad through whatever depth is stored, this stops OpenGL from
        // writing depth. The shader samples that depth in the same pass, and later passes need it
        // unchanged.
        render->EnableDepthTest(false);
        render->EnableBlending(false);
        render->SetShader(shader);
        render->SetVertexBuffer(quad.Get());
        // The position in the list is the unit, so callers must list the textures in the order in
        // which the shader's samplers were given their units.
        for (u32 unit = 0; unit < textures.size(); ++unit)
            render->SetTexture(textures[unit], unit);
        render->DrawVertexBuffer();
        render->SetShader(nullptr);
        // Counts down with an unsigned number without going below zero: three textures clear units
        // 2, 1 and 0. Empty units keep a texture from being sampled in a later pass that draws
        // into it.
        for (u32 unit = u32(textures.size()); unit-- > 0;)
            render->SetTexture(nullptr, unit);
        render->SetVertexBuffer(nullptr);
        render->EnableDepthTest(true);
        return Read(target);
    }

    // Makes the target current to read it and leaves it so. A caller that goes on drawing has to
    // set its own target, as DrawBoxes and Pass do.
    Picture Read(Texture* target)
    {
        render->SetRenderTarget(target);
        std::vector<u8> bytes(std::size_t(kEffectSize) * kEffectSize * 4);
        render->ReadPixels(bytes.data(), kEffectSize, kEffectSize, 0, 0, false, true);
        return Picture(std::move(bytes));
    }

    // Shared by the occlusion shaders and the blur. The distances have to be those of the camera
    // that drew the scene, as stored depth can be turned back into distance only with the same
    // near and far.
    static void SetOcclusionUniforms(Shader* shader, float nearDistance, float farDistance)
    {
        shader->SetFloat2("screen_size", float(kEffectSize), float(kEffectSize), false);
        shader->SetFloat("near", nearDistance, false);
        shader->SetFloat("far", farDistance, false);
    }

    // Gives the samplers the units in which Occlusion lists its textures: scene, random vectors,
    // depth and, for the directional kind, normals. The camera's values are copied into the shader
    // here, so a shader loaded before PlaceCamera would keep the old ones.
    RefPointer<Shader> LoadOcclusion(const char* name, bool directional)
    {
        RefPointer<Shader> shader = Load("Shaders", name);
        if (!shader)
            return shader;
        shader->SetInt("ScreenMap", 0, false);
        shader->SetInt("RandomMap", 1, false);
        shader->SetInt("DepthMap", 2, false);
        if (directional)
            shader->SetInt("NormalMap", 3, false);
        SetOcclusionUniforms(shader.Get(), camera.GetNear(), camera.GetFar());
        if (directional)
        {
            // The building view's three lights.
            shader->SetFloat3("light_vec0", 1.01f, 1.01f, 1.01f, false);
            shader->SetFloat3("light_vec1", -1.01f, 1.01f, -1.01f, false);
            shader->SetFloat3("light_vec2", 0.501f, -1.01f, -1.01f, false);
            // Half the height of the view at distance 1. The same value serves for both axes
            // because the picture is square.
            const float t = std::tan(camera.GetFieldOfView() * 0.5f);
            shader->SetFloat2("invFocalLen", t, t, false);
            shader->SetMatrix("proj_matrix", camera.GetProjectionMatrix(), false, false);
        }
        return shader;
    }

    // Callers must pass the scene, the occlusion and the depth in this order, to match units 0, 1
    // and 2. The distances come from the camera as it stands at loading.
    RefPointer<Shader> LoadBlur()
    {
        RefPointer<Shader> shader = Load("Shaders", "blur.sh");
        if (!shader)
            return shader;
        shader->SetInt("ScreenMap", 0, false);
        shader->SetInt("SsaoMap", 1, false);
        shader->SetInt("DepthMap", 2, false);
        SetOcclusionUniforms(shader.Get(), camera.GetNear(), camera.GetFar());
        return shader;
    }

    RefPointer<Texture> LoadRandomVectors()
    {
        RefPointer<Directory> directory = RootDirectory::Get()->OpenDirectory(
            Platform::NativePathToPath(String(KIVMAKER_ASSETS "/Shaders")), false);
        Texture::LoadArgs2D args;
        args.path.SetFromElement(directory.Get());
        EXPECT_TRUE(args.path.Append(String("SSAOVectorTexture.png")));
        args.create.alphaMode = 2;
        RefPointer<Texture> texture = render->GetObjectFactory()->Make<Texture>(&args);
        EXPECT_TRUE(texture);
        return texture;
    }

    // Where a scene point lands in the pictures, rows from the top.
    Pixel PixelOf(const Vector3& point) const
    {
        // Applies the view and then the projection by hand. The matrices are stored by columns, so
        // entry (row, column) is at column * 4 + row, and 12 + row is the translation, taken with
        // w = 1.
        const float* view = camera.GetViewMatrix().m;
        const float* projection = camera.GetProjectionMatrix().m;
        float eye[4];
        for (int row = 0; row < 4; ++row)
            eye[row] =
                view[row] * point.x + view[4 + row] * point.y + view[8 + row] * point.z + view[12 + row];
        float clip[4];
        for (int row = 0; row < 4; ++row)
            clip[row] = projection[row] * eye[0] + projection[4 + row] * eye[1] +
                        projection[8 + row] * eye[2] + projection[12 + row] * eye[3];
        // Dividing by w gives -1 to 1 across the view, and y is turned over to count rows from the
        // top. A point in the middle of the view, where clip x and y are 0, lands on (64, 64).
        return {int((clip[0] / clip[3] * 0.5f + 0.5f) * kEffectSize),
                int((0.5f - clip[1] / clip[3] * 0.5f) * kEffectSize)};
    }

    // The scene (white boxes on black) and its occlusion, drawn by ssao.sh or
    // ssdo.sh; the latter with the building view's lights or all three from one direction.
    Picture Occlusion(const char* name, const std::vector<Box>& boxes, RefPointer<Texture>& scene,
                      RefPointer<Texture>& occlusion, const Vector3* light = nullptr)
    {
        // The name alone decides whether normals are drawn and bound. The scene and the occlusion
        // go back through the reference parameters because the blur tests feed them into another
        // pass.
        const bool directional = std::string(name) == "ssdo.sh";
        RefPointer<Shader> shader = LoadOcclusion(name, directional);
        // Replaces the three lights that LoadOcclusion set. With all of them equal, the result
        // depends on a single direction.
        if (shader && light)
            for (const char* lightName : {"light_vec0", "light_vec1", "light_vec2"})
                shader->SetFloat3(lightName, light->x, light->y, light->z, false);
        RefPointer<Texture> random = LoadRandomVectors();
        scene = NewTarget(kColorFormat);
        occlusion = NewTarget(kColorFormat);
        RefPointer<Texture> normals = NewTarget(kFloatFormat);
        if (!shader || !random || !scene || !occlusion || !normals)
            return Picture();
        // The normals first: their own depth clear must not wipe the scene's.
        if (directional)
        {
            RefPointer<Shader> normalShader = Load("Shaders", "Normals.sh");
            DrawBoxes(normals.Get(), boxes, Color(0.8f, 0.8f, 0.8f, 0.0f), normalShader.Get());
        }
        DrawBoxes(scene.Get(), boxes, Color(0.0f, 0.0f, 0.0f, 1.0f), nullptr);
        // Taken after the scene is drawn, so it holds the depth of the boxes that the occlusion
        // pass has to judge.
        Texture* depth = render->GetDepthBuffer(scene.Get());
        EXPECT_TRUE(depth);
        std::vector<Texture*> textures = {scene.Get(), random.Get(), depth};
        if (directional)
            textures.push_back(normals.Get());
        return Pass(shader.Get(), occlusion.Get(), textures);
    }

    // Shared by all helpers of the fixture: drawing, the shader values and PixelOf read the same
    // camera, which keeps the probes in line with the picture.
    Camera camera{0.9f, 1500.0f, 80.0f, 1400.0f, 1};
};

// The driver knows whether a name is read; a name the program never uses has no location.
GLint UniformLocation(Shader* shader, const char* name)
{
    // A null shader or one of another class gives -1, the same answer OpenGL gives for a name that
    // is not in use. The OpenGL context must be current.
    auto* program = dynamic_cast<OpenGLShader20*>(shader);
    if (program == nullptr)
        return -1;
    return QOpenGLContext::currentContext()->functions()->glGetUniformLocation(program->GetProgram(), name);
}

// Asks the driver for the link result of the program itself. Null or another class of shader
// counts as not linked.
bool Links(Shader* shader)
{
    auto* program = dynamic_cast<OpenGLShader20*>(shader);
    if (program == nullptr)
        return false;
    GLint linked = 0;
    QOpenGLContext::currentContext()->functions()->glGetProgramiv(program->GetProgram(), GL_LINK_STATUS,
                                                                  &linked);
    return linked != 0;
}

// Guards the names shared between the shaders and the code that sets them. Setting a misspelt or
// unused name would otherwise show only as a wrong picture.
TEST_F(PostProcessingShadersGuiTest, EveryPassReadsAllTheNamesItsEffectSets)
{
    // An empty list, as for Normals.sh, still has the shader loaded and its linking checked.
    const struct
    {
        const char* folder;
        const char* name;
        std::vector<const char*> names;
    } passes[] = {
        {"Shaders", "ssao.sh", {"ScreenMap", "RandomMap", "DepthMap", "screen_size", "near", "far"}},
        {"Shaders",
         "ssdo.sh",
         {"ScreenMap", "RandomMap", "DepthMap", "NormalMap", "screen_size", "near", "far", "light_vec0",
          "light_vec1", "light_vec2", "invFocalLen", "proj_matrix"}},
        {"Shaders", "blur.sh", {"ScreenMap", "SsaoMap", "DepthMap", "screen_size", "near", "far"}},
        {"Shaders", "DownSamplingShader.sh", {"high_res_texture", "high_res_size"}},
        {"Shaders", "RenderScreenSizedTexture.sh", {"TexMap"}},
        {"Shaders", "EdgeDetection.sh", {"NormalMap", "DepthMap", "pixelSizeX", "pixelSizeY"}},
        {"Shaders", "Normals.sh", {}},
        // What the round-edge normals material sets.
        {"Shaders/RoundEdge", "RENormals.sh", {"VertexTexture", "vertexNormalTexelOffset"}},
    };
    for (const auto& pass : passes)
    {
        SCOPED_TRACE(pass.name);
        RefPointer<Shader> shader = Load(pass.folder, pass.name);
        ASSERT_TRUE(shader);
        EXPECT_TRUE(Links(shader.Get()));
        // EXPECT lets the loop go on, so one run lists every missing name of a shader; only a
        // shader that does not load ends the test.
        for (const char* name : pass.names)
            EXPECT_NE(UniformLocation(shader.Get(), name), -1) << name;
    }
}

TEST_F(PostProcessingShadersGuiTest, OcclusionDarkensTheCornerAndLeavesOpenSurfacesAlone)
{
    PlaceCamera(kCornerEye, kCornerTarget);
    // The probe is 0.1 in front of the wall. The open floor starts 1.6 from the wall and the open
    // wall 1.6 above the floor, both out of the occlusion's reach.
    const Pixel corner = PixelOf({0.0f, 0.0f, -8.9f});
    const Pixel openFloor = PixelOf({0.0f, 0.0f, -7.4f});
    const Pixel openWall = PixelOf({0.0f, 1.6f, -9.0f});
    for (const char* name : {"ssao.sh", "ssdo.sh"})
    {
        SCOPED_TRACE(name);
        RefPointer<Texture> scene;
        RefPointer<Texture> occlusion;
        const Picture light = Occlusion(name, kCorner, scene, occlusion);
        ASSERT_FALSE(light.IsEmpty());
        // Open floor and wall, however slanted, stay exactly as they were.
        for (int x = 0; x < int(kEffectSize); x += 9)
        {
            // Rows below the open floor point are nearer to the eye and further from the wall, so
            // all of them must be pure white. The wall is checked the same way, from the top row
            // down to its own open point.
            for (int y = openFloor.y; y < int(kEffectSize); ++y)
                ASSERT_EQ(light.Grey(x, y), 255) << "floor " << x << "," << y;
            for (int y = 0; y <= openWall.y; ++y)
                ASSERT_EQ(light.Grey(x, y), 255) << "wall " << x << "," << y;
        }
        EXPECT_LT(light.Grey(corner.x, corner.y), 215);
        // Darkest right in the crease, fading out across the floor.
        const Pixel between = PixelOf({0.0f, 0.0f, -8.5f});
        // The second probe lies 0.5 from the wall against 0.1 for the first and has to be lighter,
        // which checks the direction of the fade and not only that there is a shadow.
        EXPECT_LT(light.Grey(corner.x, corner.y), light.Grey(between.x, between.y));
    }
}

TEST_F(PostProcessingShadersGuiTest, DirectionalOcclusionWeighsTheCreaseByItsLight)
{
    // Light from the wall's side falls on the floor's corner from the very
    // directions the wall blocks; light from behind the eye does not.
    PlaceCamera(kCornerEye, kCornerTarget);
    const Pixel corner = PixelOf({0.0f, 0.0f, -8.9f});
    const Vector3 fromWall(0.0f, 0.3f, -1.0f);
    const Vector3 fromEye(0.0f, 0.3f, 1.0f);
    RefPointer<Texture> scene;
    RefPointer<Texture> occlusion;
    // Both pictures use the same scene, camera and probe and differ only in the light, so the
    // required gap of more than 20 grey levels comes from the direction alone.
    const Picture litFromWall = Occlusion("ssdo.sh", kCorner, scene, occlusion, &fromWall);
    const Picture litFromEye = Occlusion("ssdo.sh", kCorner, scene, occlusion, &fromEye);
    ASSERT_FALSE(litFromWall.IsEmpty());
    ASSERT_FALSE(litFromEye.IsEmpty());
    EXPECT_LT(litFromWall.Grey(corner.x, corner.y) + 20, litFromEye.Grey(corner.x, corner.y));
}

TEST_F(PostProcessingShadersGuiTest, NothingShadesAcrossASilhouette)
{
    PlaceCamera(kCubeEye, kCubeTarget);
    RefPointer<Texture> scene;
    RefPointer<Texture> occlusion;
    const Picture light = Occlusion("ssao.sh", kCubeBeforeBackdrop, scene, occlusion);
    ASSERT_FALSE(light.IsEmpty());
    // The backdrop lies far behind the cube: no halo right outside its outline,
    // and the cube's face is open too.
    const Pixel right = PixelOf({0.5f, 0.0f, 0.5f});
    const Pixel top = PixelOf({0.0f, 0.5f, 0.5f});
    // Looks at six pixels to the right of the cube and six above it. On the inside it starts 3
    // pixels from the edge, so that rounding in PixelOf cannot put a probe on the outline.
    for (int step = 1; step <= 6; ++step)
    {
        EXPECT_EQ(light.Grey(right.x + step, right.y), 255) << step;
        EXPECT_EQ(light.Grey(top.x, top.y - step), 255) << step;
        EXPECT_EQ(light.Grey(right.x - 2 - step, right.y), 255) << step;
    }

    // Laid over the scene, the picture stays as it was.
    RefPointer<Shader> blur = LoadBlur();
    RefPointer<Texture> destination = NewTarget(kColorFormat);
    const Picture before = Read(scene.Get());
    // The depth is still that of the scene Occlusion drew, because the passes since then ran with
    // the depth test off.
    const Picture after = Pass(blur.Get(), destination.Get(),
                               {scene.Get(), occlusion.Get(), render->GetDepthBuffer(scene.Get())});
    ASSERT_FALSE(after.IsEmpty());
    for (int y = 0; y < int(kEffectSize); y += 3)
        for (int x = 0; x < int(kEffectSize); x += 3)
            ASSERT_EQ(after.Grey(x, y), before.Grey(x, y)) << x << "," << y;
}

TEST_F(PostProcessingShadersGuiTest, TheBlurLaysTheOcclusionOverTheSceneWithoutItsPattern)
{
    PlaceCamera(kCubeEye, kCubeTarget);
    RefPointer<Shader> blur = LoadBlur();
    RefPointer<Texture> scene = NewTarget(kColorFormat);
    RefPointer<Texture> destination = NewTarget(kColorFormat);
    ASSERT_TRUE(blur && scene && destination);
    // One flat surface over the whole picture, in a colour of the scene.
    DrawBoxes(scene.Get(), {kCubeBeforeBackdrop[0]}, Color(0.0f, 0.0f, 0.0f, 1.0f), nullptr);
    // Repaints the colour only. The depth of the backdrop stays, so the blur sees one flat surface
    // and has no depth step to stop at.
    render->SetRenderTarget(scene.Get());
    render->SetClearColor(Color(0.6f, 0.4f, 0.2f, 1.0f));
    render->Clear(Render::kClearColor);
    Texture* depth = render->GetDepthBuffer(scene.Get());

    // Each expected value is the mean of its grey function. The pattern runs through 40, 52 and so
    // on up to 220, and its mean is 40 + 12 * 7.5 = 130.
    const struct
    {
        const char* what;
        std::function<int(int, int)> greyAt;
        int expected;
    } cases[] = {
        {"uniform and open", [](int, int) { return 255; }, 255},
        {"uniform, half shaded", [](int, int) { return 128; }, 128},
        // The occlusion passes' 4 x 4 pattern: averaged away.
        {"patterned", [](int x, int y) { return 40 + 12 * (x % 4 + 4 * (y % 4)); }, 130},
    };
    for (const auto& entry : cases)
    {
        SCOPED_TRACE(entry.what);
        RefPointer<Texture> occlusion = NewOcclusionTexture(entry.greyAt);
        const Picture picture = Pass(blur.Get(), destination.Get(), {scene.Get(), occlusion.Get(), depth});
        ASSERT_FALSE(picture.IsEmpty());
        // The margin of 8 keeps the blur's neighbourhood inside the picture. A step of 5 against a
        // pattern of 4 visits each of its columns and rows in turn: 8, 13, 18 and 23 leave 0, 1, 2
        // and 3.
        for (int y = 8; y < int(kEffectSize) - 8; y += 5)
            for (int x = 8; x < int(kEffectSize) - 8; x += 5)
            {
                // The scene's 0.6, 0.4 and 0.2 are 153, 102 and 51 of 255, scaled by the
                // occlusion. Half shaded, red comes to 153 * 128 / 255, about 77.
                ASSERT_NEAR(picture.Red(x, y), std::lround(153 * entry.expected / 255.0), 2) << x << "," << y;
                ASSERT_NEAR(picture.Green(x, y), std::lround(102 * entry.expected / 255.0), 2)
                    << x << "," << y;
                ASSERT_NEAR(picture.Blue(x, y), std::lround(51 * entry.expected / 255.0), 2) << x << "," << y;
            }
    }
}

TEST_F(PostProcessingShadersGuiTest, TheBlurKeepsAShadowOnItsSideOfADepthStep)
{
    PlaceCamera(kCubeEye, kCubeTarget);
    RefPointer<Shader> blur = LoadBlur();
    RefPointer<Texture> scene = NewTarget(kColorFormat);
    RefPointer<Texture> destination = NewTarget(kColorFormat);
    ASSERT_TRUE(blur && scene && destination);
    // Which pixels the cube covers: drawn alone first.
    DrawBoxes(scene.Get(), {kCubeBeforeBackdrop[1]}, Color(0.0f, 0.0f, 0.0f, 1.0f), nullptr);
    // The cube and the backdrop are both drawn white, so the full scene cannot tell them apart.
    // This picture of the cube alone serves as the mask, and the next call brings back the depth
    // of both.
    const Picture cube = Read(scene.Get());
    DrawBoxes(scene.Get(), kCubeBeforeBackdrop, Color(0.0f, 0.0f, 0.0f, 1.0f), nullptr);
    // The cube's face shaded to its edge, the backdrop open.
    RefPointer<Texture> occlusion =
        NewOcclusionTexture([&](int x, int y) { return cube.Grey(x, y) == 255 ? 128 : 255; });
    const Picture after = Pass(blur.Get(), destination.Get(),
                               {scene.Get(), occlusion.Get(), render->GetDepthBuffer(scene.Get())});
    ASSERT_FALSE(after.IsEmpty());
    int edges = 0;
    for (int y = 0; y < int(kEffectSize); ++y)
        for (int x = 1; x < int(kEffectSize); ++x)
        {
            // Keeps only the places where the left pixel is cube and this one is not, which is the
            // cube's right outline.
            if (cube.Grey(x - 1, y) != 255 || cube.Grey(x, y) == 255)
                continue;
            // The cube's right edge: its side stays shaded, the backdrop beside it keeps its colour.
            ++edges;
            // The scene is white, so the shaded side should show the occlusion value itself, 255 *
            // 128 / 255 = 128. If the blur mixed across the step, this side would be lighter and
            // the backdrop darker than 255.
            EXPECT_NEAR(after.Grey(x - 1, y), 128, 2) << x - 1 << "," << y;
            EXPECT_EQ(after.Grey(x, y), 255) << x << "," << y;
            EXPECT_EQ(after.Grey(x + 1, y), 255) << x + 1 << "," << y;
        }
    // Makes sure the loop found the outline at all; without any edge the checks inside it would
    // never run.
    EXPECT_GT(edges, 20);
}

TEST_F(PostProcessingShadersGuiTest, EdgesMarkDepthStepsAndCreasesButNotFlatSurfaces)
{
    RefPointer<Shader> normalShader = Load("Shaders", "Normals.sh");
    RefPointer<Shader> edges = Load("Shaders", "EdgeDetection.sh");
    RefPointer<Texture> normals = NewTarget(kFloatFormat);
    RefPointer<Texture> destination = NewTarget(kColorFormat);
    ASSERT_TRUE(normalShader && edges && normals && destination);
    edges->SetInt("NormalMap", 0, false);
    edges->SetInt("DepthMap", 1, false);
    // The shader is given the picture's size in pixels here, 128, and not the size of one pixel.
    edges->SetFloat("pixelSizeX", float(kEffectSize), false);
    edges->SetFloat("pixelSizeY", float(kEffectSize), false);
    // Draws the normals and uses the depth from that same drawing, so the two inputs always show
    // the same boxes. Both scenes share the targets, which works because the returned Picture
    // holds its own bytes.
    auto drawEdges = [&](const std::vector<Box>& boxes) {
        DrawBoxes(normals.Get(), boxes, Color(0.8f, 0.8f, 0.8f, 0.0f), normalShader.Get());
        return Pass(edges.Get(), destination.Get(), {normals.Get(), render->GetDepthBuffer(normals.Get())});
    };

    // Every normal faces the eye here: only the depth tells the cube from the backdrop.
    PlaceCamera(kCubeEye, kCubeTarget);
    const Picture step = drawEdges(kCubeBeforeBackdrop);
    ASSERT_FALSE(step.IsEmpty());
    const Pixel right = PixelOf({0.5f, 0.0f, 0.5f});
    int darkest = 255;
    // The line may fall on either side of the projected edge, so the darkest of five pixels is
    // taken.
    for (int x = right.x - 2; x <= right.x + 2; ++x)
        darkest = std::min(darkest, step.Grey(x, right.y));
    EXPECT_LT(darkest, 100) << "the cube's outline";
    const Pixel face = PixelOf({0.0f, 0.0f, 0.5f});
    EXPECT_EQ(step.Grey(face.x, face.y), 255);
    // Twelve pixels beyond the outline there is only backdrop, which must stay unmarked like the
    // middle of the cube's face.
    EXPECT_EQ(step.Grey(right.x + 12, right.y), 255);

    // The floor and the wall, seen at a slant, stay clear; their crease is marked.
    PlaceCamera(kCornerEye, kCornerTarget);
    const Picture corner = drawEdges(kCorner);
    ASSERT_FALSE(corner.IsEmpty());
    const Pixel crease = PixelOf({0.0f, 0.0f, -9.0f});
    darkest = 255;
    for (int y = crease.y - 2; y <= crease.y + 2; ++y)
        darkest = std::min(darkest, corner.Grey(crease.x, y));
    EXPECT_LT(darkest, 100) << "the crease";
    for (int y = 4; y < int(kEffectSize) - 4; ++y)
    {
        // Leaves out 3 rows on either side of the crease, one more than the search above, so that
        // the line's soft border is not taken for a mark on a flat surface.
        if (std::abs(y - crease.y) > 3)
        {
            ASSERT_EQ(corner.Grey(crease.x, y), 255) << "row " << y;
        }
    }
}

TEST_F(PostProcessingShadersGuiTest, TheNormalsViewShowsEyeSpaceNormalsAsColours)
{
    RefPointer<Shader> normalShader = Load("Shaders", "Normals.sh");
    RefPointer<Shader> screen = Load("Shaders", "RenderScreenSizedTexture.sh");
    RefPointer<Texture> normals = NewTarget(kFloatFormat);
    RefPointer<Texture> destination = NewTarget(kColorFormat);
    ASSERT_TRUE(normalShader && screen && normals && destination);
    screen->SetInt("TexMap", 0, false);
    PlaceCamera(kCornerEye, kCornerTarget);
    DrawBoxes(normals.Get(), kCorner, Color(0.8f, 0.8f, 0.8f, 0.0f), normalShader.Get());
    // The normals are shown through the screen shader into a colour target, which is the path
    // under test, and are not read from their own target.
    const Picture picture = Pass(screen.Get(), destination.Get(), {normals.Get()});
    ASSERT_FALSE(picture.IsEmpty());

    // The floor's up and the wall's forward, turned into the eye's frame.
    const float* view = camera.GetViewMatrix().m;
    const struct
    {
        Vector3 point;
        Vector3 normal;
    } surfaces[] = {{{0.0f, 0.0f, -7.4f}, {0.0f, 1.0f, 0.0f}}, {{0.0f, 1.6f, -9.0f}, {0.0f, 0.0f, 1.0f}}};
    for (const auto& surface : surfaces)
    {
        const Pixel at = PixelOf(surface.point);
        float eye[3];
        // Only the turning part of the view matrix is used: a normal is a direction, so the
        // translation in entries 12 to 14 must not touch it.
        for (int row = 0; row < 3; ++row)
            eye[row] = view[row] * surface.normal.x + view[4 + row] * surface.normal.y +
                       view[8 + row] * surface.normal.z;
        // Each component goes from -1 to 1 into 0 to 255. This camera looks along the scene
        // without turning sideways, so both normals have an eye x of 0 and red should be near
        // 127.5.
        EXPECT_NEAR(picture.Red(at.x, at.y), (eye[0] * 0.5f + 0.5f) * 255.0f, 2.0f);
        EXPECT_NEAR(picture.Green(at.x, at.y), (eye[1] * 0.5f + 0.5f) * 255.0f, 2.0f);
        EXPECT_NEAR(picture.Blue(at.x, at.y), (eye[2] * 0.5f + 0.5f) * 255.0f, 2.0f);
    }
}

TEST_F(PostProcessingShadersGuiTest, RoundEdgeBricksGiveTheNormalsOfPlainOnes)
{
    // A 2 x 4 brick body, once from a plain buffer and once from a round-edge
    // buffer, each through its normals material as the effects draw them.
    RefPointer<BrickGeometry> geometry =
        ToBrickGeometry(MeshShapes::MakeBox({-0.8f, 0.0f, -1.6f}, {0.8f, 0.96f, 1.6f}));
    // The round-edge data is added before the counts are taken, so both buffers are filled from
    // the same finished geometry.
    RoundEdges::Add(*geometry);
    const u32 vertexCount = geometry->GetVertexCount();
    const u32 indexCount = geometry->GetIndexCount();
    PlaceCamera({6.0f, 6.0f, 9.0f}, {0.0f, 0.4f, 0.0f});

    auto draw = [&](bool roundEdges) {
        RefPointer<Texture> normals = NewTarget(kFloatFormat);
        RefPointer<Shader> shader =
            roundEdges ? Load("Shaders/RoundEdge", "RENormals.sh") : Load("Shaders", "Normals.sh");
        RefPointer<VertexBuffer> buffer;
        // Held by the base class, so that applying, drawing and unapplying below are the same for
        // both kinds.
        RefPointer<Material> material;
        if (roundEdges)
        {
            VertexBuffer::CreateArgsRoundEdge args;
            args.vertexCount = vertexCount;
            args.indexCount = indexCount;
            args.normals = true;
            args.roundEdgeDataCount = geometry->GetRoundEdgeDataCount();
            args.roundEdgeVectorCount = geometry->GetRoundEdgeVectorCount();
            buffer = render->GetObjectFactory()->Make<VertexBuffer>(&args);
            if (shader)
                material = Make<SceneNormalsRoundEdgeMaterial>(render.Get(), shader.Get());
        }
        else
        {
            VertexBuffer::CreateArgs args;
            args.vertexCount = vertexCount;
            args.indexCount = indexCount;
            args.normals = true;
            buffer = render->GetObjectFactory()->Make<VertexBuffer>(&args);
            if (shader)
                material = Make<SceneNormalsMaterial>(render.Get(), shader.Get());
        }
        EXPECT_TRUE(buffer && material && normals);
        if (!buffer || !material || !normals)
            return Picture();
        EXPECT_TRUE(buffer->SetPositions(&geometry->GetPositions()[0].x, 0, vertexCount, 0));
        EXPECT_TRUE(buffer->SetNormals(&geometry->GetNormals()[0].x, 0, vertexCount));
        EXPECT_TRUE(buffer->SetIndices(geometry->GetIndices(), 0, indexCount, 0));
        if (roundEdges)
        {
            EXPECT_TRUE(buffer->SetRoundEdgeData(reinterpret_cast<const float*>(geometry->GetRoundEdgeData()),
                                                 geometry->GetRoundEdgeDataCount()));
            EXPECT_TRUE(buffer->SetRoundEdgeVectors(&geometry->GetRoundEdgeVectors()[0].x,
                                                    geometry->GetRoundEdgeVectorCount()));
            EXPECT_TRUE(
                buffer->SetRoundEdgeVectorIndices(geometry->GetRoundEdgeVectorPerIndex(), indexCount));
            EXPECT_TRUE(buffer->SetRoundEdgeDataIndices(geometry->GetRoundEdgeDataPerIndex(), indexCount));
        }
        // With no boxes this only clears colour and depth and sets the camera's matrices. It must
        // come before the material is applied, because it ends by taking the shader away, and
        // without the clear the second brick would be tested against the first one's depth.
        DrawBoxes(normals.Get(), {}, Color(0.8f, 0.8f, 0.8f, 0.0f), nullptr);
        if (roundEdges)
            render->BindDataTextures(buffer.Get());
        material->Apply(render.Get());
        render->SetVertexBuffer(buffer.Get());
        render->DrawVertexBuffer();
        material->Unapply(render.Get());
        render->SetVertexBuffer(nullptr);
        if (roundEdges)
            render->UnbindDataTextures(buffer.Get());
        return Read(normals.Get());
    };
    const Picture plain = draw(false);
    const Picture rounded = draw(true);
    ASSERT_FALSE(plain.IsEmpty());
    ASSERT_FALSE(rounded.IsEmpty());
    // Face middles: the top, the front and the right side.
    for (const Vector3& middle :
         {Vector3(0.0f, 0.96f, 0.0f), Vector3(0.0f, 0.48f, 1.6f), Vector3(0.8f, 0.48f, 0.0f)})
    {
        const Pixel at = PixelOf(middle);
        // The target was cleared with alpha 0, so 255 proves that the brick covers this pixel.
        // Otherwise two equal backgrounds would pass as equal normals.
        EXPECT_EQ(plain.Alpha(at.x, at.y), 255) << at.x << "," << at.y;
        EXPECT_NEAR(rounded.Red(at.x, at.y), plain.Red(at.x, at.y), 1) << at.x << "," << at.y;
        EXPECT_NEAR(rounded.Green(at.x, at.y), plain.Green(at.x, at.y), 1) << at.x << "," << at.y;
        EXPECT_NEAR(rounded.Blue(at.x, at.y), plain.Blue(at.x, at.y), 1) << at.x << "," << at.y;
    }
}

// Averaging equal pixels must give the same colour again, so any change of level or darkening at
// the borders would show here.
TEST_F(PostProcessingShadersGuiTest, TheBlurEffectKeepsAUniformPicture)
{
    RefPointer<Shader> shader = Load("Shaders", "DownSamplingShader.sh");
    RefPointer<Texture> scene = NewTarget(kColorFormat);
    RefPointer<Texture> destination = NewTarget(kColorFormat);
    ASSERT_TRUE(shader && scene && destination);
    shader->SetInt("high_res_texture", 0, false);
    shader->SetFloat2("high_res_size", float(kEffectSize), float(kEffectSize), false);
    render->SetRenderTarget(scene.Get());
    render->SetClearColor(Color(0.6f, 0.4f, 0.2f, 1.0f));
    // Clearing is enough to make the scene, as this shader samples a single colour texture and no
    // depth.
    render->Clear(Render::kClearColor);
    const Picture picture = Pass(shader.Get(), destination.Get(), {scene.Get()});
    ASSERT_FALSE(picture.IsEmpty());
    for (int y = 0; y < int(kEffectSize); y += 7)
        for (int x = 0; x < int(kEffectSize); x += 7)
        {
            // The cleared 0.6 and 0.2 are 153 and 51 of 255. The grid starts at column and row 0,
            // so the picture's border is checked as well.
            ASSERT_NEAR(picture.Red(x, y), 153, 1);
            ASSERT_NEAR(picture.Blue(x, y), 51, 1);
        }
}

} // namespace
