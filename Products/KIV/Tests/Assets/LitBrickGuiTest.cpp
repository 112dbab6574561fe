/*
 * Draws a red brick body off screen with the shipped plastic shaders and checks the picture at
 * chosen pixels. SetUp makes the geometry and the camera, and Draw turns them into an image
 * through either a plain vertex buffer or a round-edge one, so the two can be compared pixel by
 * pixel. PixelOf runs a brick point through the same two matrices that Draw uses, which is how the
 * tests know where to look. One test checks light, shadow and highlight in both kinds; the other
 * checks that rounding shows along an edge and not in the middle of a face.
 */
#include "AssetsTestSupport.h"
#include "Base/ObjectFactory.h"
#include "Base/Platform.h"
#include "BrickMesh/BrickMeshGeometry.h"
#include "BrickMesh/MeshShapes.h"
#include "BrickMesh/RoundEdges.h"
#include "Render/OpenGLRender/Gui/OpenGLTestContext.h"
#include "Render/OpenGLRender/OpenGLCrashGuard.h"
#include "Render/OpenGLRender/OpenGLRender.h"
#include "Render/OpenGLRender/ShadedMaterial.h"
#include "Render/OpenGLRender/Shader.h"
#include "Render/OpenGLRender/Texture.h"
#include "Render/OpenGLRender/VertexBuffer.h"
#include "Storage/Directory.h"
#include "Storage/RegisterStorageFactories.h"
#include "Storage/RootDirectory.h"

#include <QImage>
#include <QMatrix4x4>
#include <QVector3D>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace VARO;
using namespace VARO::Testing;

namespace {

// Width and height of the picture in pixels. It is square because the projection in SetUp has an
// aspect ratio of 1.
constexpr int kSize = 160;

// A red 2x4 brick body seen from above front right, drawn with the shipped
// plastic shaders. The round-edge buffer is made here from the geometry's blocks.
class LitBrickGuiTest : public AssetsRenderGuiTest
{
protected:
    // The geometry, projection and view set here are shared by Draw and PixelOf. A change to the
    // camera moves the probes along with the picture, but the offsets in pixels in the tests stay
    // as they are.
    void SetUp() override
    {
        AssetsRenderGuiTest::SetUp();
        // A failed ASSERT in the base class only leaves that function, so the failure has to be
        // asked for here before anything builds on the renderer.
        if (HasFatalFailure())
            return;
        // The body is 1.6 wide, 0.96 high and 3.2 deep and stands on y = 0. The tests repeat these
        // corners as literals, for example 0.96 for the top.
        geometry = ToBrickGeometry(MeshShapes::MakeBox({-0.8f, 0.0f, -1.6f}, {0.8f, 0.96f, 1.6f}));
        RoundEdges::Add(*geometry);
        projection.perspective(30.0f, 1.0f, 1.0f, 20.0f);
        view.lookAt(QVector3D(3.2f, 3.0f, 4.6f), QVector3D(0.0f, 0.4f, 0.0f), QVector3D(0.0f, 1.0f, 0.0f));
    }
    RefPointer<Shader> LoadShader(const char* folder, const char* name)
    {
        // EXPECT is used here instead of ASSERT, as gtest's ASSERT returns without a value and so
        // does not compile in a function that returns one. Draw checks the result for null.
        Shader::LoadArgs args;
        args.path.SetFromElement(OpenFolder(folder).Get());
        EXPECT_TRUE(args.path.Append(String(name)));
        return render->GetObjectFactory()->Make<Shader>(&args);
    }

    RefPointer<Texture> LoadStrip(const char* name)
    {
        Texture::LoadArgs2D args;
        args.path.SetFromElement(OpenFolder("Shaders").Get());
        EXPECT_TRUE(args.path.Append(String(name)));
        args.create.wrap = 1;
        args.create.alphaMode = 2;
        return render->GetObjectFactory()->Make<Texture>(&args);
    }

    static Matrix3D ToMatrix(const QMatrix4x4& matrix)
    {
        Matrix3D result;
        // Qt keeps its sixteen floats column by column and hands them over in that order. The size
        // is spelled out because a QMatrix4x4 object holds more than the floats.
        std::memcpy(static_cast<float*>(result), matrix.constData(), sizeof(float) * 16);
        return result;
    }

    // Where a point of the brick lands in the picture (rows from the top).
    QPoint PixelOf(const QVector3D& point) const
    {
        // Mapping a QVector3D also divides by w, so x and y come out between -1 and 1 for points
        // in view. A mapped point (0.5, 0.5) gives column 0.75 * 160 = 120 and row 0.25 * 160 =
        // 40; y is turned over because rows count downwards.
        const QVector3D clip = (projection * view).map(point);
        return QPoint(int((clip.x() * 0.5f + 0.5f) * kSize), int((0.5f - clip.y() * 0.5f) * kSize));
    }

    static MaterialColor RedPlastic()
    {
        // Green is kept at 0.08, about 20 of 255 at full light, while the specular colour is
        // white. That lets the first test recognise the highlight by its green alone.
        MaterialColor colors;
        colors.diffuse = Color(0.70f, 0.08f, 0.06f, 1.0f);
        colors.ambient = Color(0.70f, 0.08f, 0.06f, 1.0f);
        colors.specular = Color(1.0f, 1.0f, 1.0f, 1.0f);
        colors.emissive = Color(0.0f, 0.0f, 0.0f, 1.0f);
        colors.shininess = 40.0f;
        return colors;
    }

    // Sets up the frame, fills a buffer of the wanted kind, applies the material and reads the
    // picture back. A null image means the buffer or the shader could not be made, and the tests
    // stop on it.
    QImage Draw(bool roundEdges)
    {
        QOpenGLFramebufferObject& framebuffer = context.BindFramebuffer(kSize, kSize);
        const float size = float(kSize);
        render->OnResize(Vector2(size, size), Vector2(size, size));
        EXPECT_TRUE(render->BeginFrame());
        render->SetViewport(Rect(0.0f, 0.0f, size, size));
        render->SetProjectionMatrix(ToMatrix(projection));
        render->SetViewMatrix(ToMatrix(view));
        render->SetClearColor(Color::Black());
        // The black background matters to the tests: the first one takes every pixel brighter than
        // 0 as part of the brick.
        render->Clear(Render::kClearColor | Render::kClearDepth);
        render->EnableDepthTest(true);
        render->SetDepthWrite(true);

        const u32 vertexCount = geometry->GetVertexCount();
        const u32 indexCount = geometry->GetIndexCount();
        RefPointer<VertexBuffer> buffer;
        RefPointer<Shader> shader;
        std::vector<RefPointer<Texture>> strips;
        if (roundEdges)
        {
            VertexBuffer::CreateArgsRoundEdge args;
            args.vertexCount = vertexCount;
            args.indexCount = indexCount;
            args.normals = true;
            // The round-edge buffer is told the sizes of its two extra arrays when it is made;
            // they are filled further down with the same counts.
            args.roundEdgeDataCount = geometry->GetRoundEdgeDataCount();
            args.roundEdgeVectorCount = geometry->GetRoundEdgeVectorCount();
            buffer = render->GetObjectFactory()->Make<VertexBuffer>(&args);
            shader = LoadShader("Shaders/RoundEdge", "REShinyPlastic.sh");
        }
        else
        {
            VertexBuffer::CreateArgs args;
            args.vertexCount = vertexCount;
            args.indexCount = indexCount;
            args.normals = true;
            buffer = render->GetObjectFactory()->Make<VertexBuffer>(&args);
            shader = LoadShader("Shaders", "ShinyPlastic.sh");
        }
        EXPECT_TRUE(buffer);
        EXPECT_TRUE(shader);
        if (!buffer || !shader)
            return QImage();
        EXPECT_TRUE(buffer->SetPositions(&geometry->GetPositions()[0].x, 0, vertexCount, 0));
        EXPECT_TRUE(buffer->SetNormals(&geometry->GetNormals()[0].x, 0, vertexCount));
        EXPECT_TRUE(buffer->SetIndices(geometry->GetIndices(), 0, indexCount, 0));
        if (roundEdges)
        {
            EXPECT_TRUE(buffer->SetRoundEdgeData(reinterpret_cast<const float*>(geometry->GetRoundEdgeData()),
                                                 geometry->GetRoundEdgeDataCount()));
            EXPECT_TRUE(buffer->SetRoundEdgeVectors(&geometry->GetRoundEdgeVectors()[0].x,
                                                    geometry->GetRoundEdgeVectorCount()));
            // Both round-edge index arrays have one entry per index and not per vertex, so corners
            // that share a vertex can still refer to different edge data.
            EXPECT_TRUE(
                buffer->SetRoundEdgeVectorIndices(geometry->GetRoundEdgeVectorPerIndex(), indexCount));
            EXPECT_TRUE(buffer->SetRoundEdgeDataIndices(geometry->GetRoundEdgeDataPerIndex(), indexCount));
            // Loading binds the new texture on the active unit, so it comes before the data textures.
            for (const char* file : {"blue.png", "red.png", "magenta.png"})
            {
                strips.push_back(LoadStrip(file));
                EXPECT_TRUE(strips.back()) << file;
            }
            render->BindDataTextures(buffer.Get());
            // Units 4 and 6 are read back because the shader needs the widths of the textures just
            // bound there. One over the width is the step from one texel to the next in texture
            // coordinates: 1/256 for a texture 256 texels wide.
            Texture* vertexTexture = render->GetTexture(4);
            Texture* dataTexture = render->GetTexture(6);
            EXPECT_TRUE(vertexTexture && dataTexture);
            if (vertexTexture && dataTexture)
            {
                shader->SetFloat("vertexNormalTexelOffset", 1.0f / vertexTexture->GetStorageSize().x, false);
                shader->SetFloat("packedRedTexelOffset", 1.0f / dataTexture->GetStorageSize().x, false);
            }
            const char* names[] = {"Texture0",
                                   "Texture1",
                                   "Texture2",
                                   "VertexTexture",
                                   "PackedAverageNormalTexture",
                                   "PackedRoundEdgeDataTexture"};
            // The position in the list fixes the unit: Texture0 to Texture2 read units 1 to 3,
            // where the strips go below, and the last three names read units 4 to 6. Reordering
            // the names would cross the samplers.
            for (s32 unit = 1; unit <= 6; ++unit)
                shader->SetInt(names[unit - 1], unit, false);
            for (u32 i = 0; i < 3; ++i)
                render->SetTexture(strips[i].Get(), i + 1);
        }
        // The material hands the shader its colours and its lights, here those of a view whose
        // up is the screen's; the brick is drawn in the view set above.
        RefPointer<ShadedMaterial> material = Make<ShadedMaterial>(render.Get(), shader.Get(), RedPlastic());
        render->SetViewMatrix(Matrix3D());
        material->Apply(render.Get());
        // The brick's own view has to be back before the draw call; otherwise the identity set for
        // the material would place the brick.
        render->SetViewMatrix(ToMatrix(view));
        render->SetVertexBuffer(buffer.Get());
        render->DrawVertexBuffer();
        render->SetShader(nullptr);
        // The strips are locals of this call, so their units are emptied before they go out of
        // scope.
        for (u32 unit = 1; unit <= 3; ++unit)
            render->SetTexture(nullptr, unit);
        if (roundEdges)
            render->UnbindDataTextures(buffer.Get());
        render->EndFrame();
        // Qt turns the picture over while reading it back, so row 0 is the top one, as PixelOf
        // expects.
        return framebuffer.toImage();
    }

    RefPointer<BrickGeometry> geometry;
    QMatrix4x4 projection;
    QMatrix4x4 view;
};

// Sum of the three channels, from 0 to 765. The thresholds in the tests are on this scale, not on
// that of one channel.
int Brightness(const QImage& image, QPoint point)
{
    const QRgb pixel = image.pixel(point);
    return qRed(pixel) + qGreen(pixel) + qBlue(pixel);
}

TEST_F(LitBrickGuiTest, TheKeyLightLeavesASideInShadowAndAHighlight)
{
    for (bool roundEdges : {false, true})
    {
        SCOPED_TRACE(roundEdges ? "round edges" : "sharp edges");
        const QImage image = Draw(roundEdges);
        ASSERT_FALSE(image.isNull());
        // Both sides show on the lower rows: one faces the key light, the other turns from it.
        const int row = kSize * 3 / 4;
        int left = -1;
        int right = -1;
        // The first lit column stays in left and the last one ends up in right. If nothing is lit
        // both remain -1, and the width check that follows fails.
        for (int x = 0; x < kSize; ++x)
            if (Brightness(image, QPoint(x, row)) > 0)
                right = x, left = left < 0 ? x : left;
        ASSERT_GT(right - left, 40);
        // Eight pixels inwards keeps the samples off the outline and its rounding. With a width
        // above 40 they are still at least 25 columns apart, the left one on the front and the
        // right one on the x = 0.8 side.
        const int leftSide = Brightness(image, QPoint(left + 8, row));
        const int rightSide = Brightness(image, QPoint(right - 8, row));
        EXPECT_GT(std::abs(leftSide - rightSide), 12) << "the sides take the light differently";
        EXPECT_GT(Brightness(image, PixelOf({0.0f, 0.96f, 0.0f})), std::max(leftSide, rightSide) + 60)
            << "the top faces the key light most";
        // The body has almost no green; only the white highlight brings it up.
        int brightest = 0;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
                brightest = std::max(brightest, qGreen(image.pixel(x, y)));
        EXPECT_GT(brightest, 25);
    }
}

// Compares two pictures of the same brick from the same camera, so any difference comes from the
// round-edge buffer and its shader.
TEST_F(LitBrickGuiTest, RoundEdgesChangeOnlyThePixelsAlongTheEdges)
{
    const QImage sharp = Draw(false);
    const QImage rounded = Draw(true);
    ASSERT_FALSE(sharp.isNull());
    ASSERT_FALSE(rounded.isNull());
    // Face middles stay as they were; points just inside an edge change.
    for (const QVector3D& middle :
         {QVector3D(0.0f, 0.96f, 0.0f), QVector3D(0.0f, 0.48f, 1.6f), QVector3D(0.8f, 0.48f, 0.0f)})
    {
        const QPoint at = PixelOf(middle);
        EXPECT_NEAR(Brightness(rounded, at), Brightness(sharp, at), 6) << at.x() << "," << at.y();
    }
    int changedNearEdge = 0;
    const float inside = 0.01f;
    for (int step = 1; step < 10; ++step)
    {
        // Steps 1 to 9 run from z = -1.28 to z = 1.28, which leaves out the corners, where three
        // edges meet.
        const float z = -1.6f + 3.2f * step / 10.0f;
        // Along the edge between the top and the right side.
        const QPoint near = PixelOf({0.8f - inside, 0.96f, z});
        // The limit is twice the 6 allowed in the middle of a face, so a difference that passes as
        // flat there cannot count as a change here.
        if (std::abs(Brightness(rounded, near) - Brightness(sharp, near)) > 12)
            ++changedNearEdge;
    }
    EXPECT_GE(changedNearEdge, 5) << "most points along the edge change";
}

} // namespace
