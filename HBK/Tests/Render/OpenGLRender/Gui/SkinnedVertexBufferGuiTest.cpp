/*
 * Skins a two-bone square into a round-edge vertex buffer and checks by pixel where it lands.
 * MakeSquare builds the geometry with its bone weights, CreateRoundEdgeVertexBuffer combines it
 * with the primitive's bones and a transform for each bone, and Draw renders the buffer through
 * its data textures. UpdateSkinnedVertexBuffer then changes the same buffer in place for a second
 * drawing. The round-edge loading switch is shared state, which SetUp turns on and TearDown
 * restores.
 */
#include "Render/OpenGLRender/SkinnedVertexBuffer.h"

#include "Base/ObjectFactory.h"
#include "Base/Platform.h"
#include "BrickDatabase/BrickGeometry.h"
#include "BrickDatabase/Primitive.h"
#include "BrickDatabase/PrimitiveReader.h"
#include "Render/OpenGLRender/OpenGLCrashGuard.h"
#include "Render/OpenGLRender/OpenGLRender.h"
#include "Render/OpenGLRender/OpenGLVertexBufferVBORoundEdge.h"
#include "Render/OpenGLRender/Shader.h"
#include "Render/OpenGLRender/VertexBuffer.h"
#include "Storage/Directory.h"
#include "Storage/RegisterStorageFactories.h"
#include "Storage/RootDirectory.h"
#include "Support/OpenGLGuiFixture.h"

#include <QImage>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

using namespace VARO;
using namespace VARO::Testing;

namespace {

constexpr int kViewSize = 64;

// Appends the word's four bytes in the machine's own order; memcpy is used because the byte vector
// promises no alignment for a u32.
void AppendWord(std::vector<u8>& bytes, u32 word)
{
    const std::size_t at = bytes.size();
    bytes.resize(at + 4);
    std::memcpy(bytes.data() + at, &word, 4);
}

// A flexible square of two bones: its lower edge on bone 0, its upper edge on
// bone 1 (whose origin is 2 up). In its own coordinates it covers the corner
// (0, 0) to (32, 32); only skinning brings it to the middle.
RefPointer<BrickGeometry> MakeSquare()
{
    RefPointer<BrickGeometry> geometry = Make<BrickGeometry>();
    geometry->Allocate(4, 6, BrickGeometry::HasNormals);
    const Vector3 positions[4] = {{0, 0, 0}, {32, 0, 0}, {32, 32, 0}, {0, 32, 0}};
    const u32 indices[6] = {0, 1, 2, 0, 2, 3};
    std::copy(positions, positions + 4, geometry->GetPositions());
    std::fill(geometry->GetNormals(), geometry->GetNormals() + 4, Vector3(0, 0, 1));
    std::copy(indices, indices + 6, geometry->GetIndices());
    // The two triangles read different data texels: red, then blue.
    const float red[8] = {1, 0, 0, 1, 0, 0, 1, 1};
    // The round-edge data is handed over as u32 words, so the floats' bits are copied; a plain
    // conversion would turn 1.0f into the integer 1.
    u32 words[8];
    std::memcpy(words, red, sizeof(words));
    // One entry per index: entries 0 to 2 fall in the first group of four floats, 4 to 6 in the
    // second, so the shared corners 0 and 2 can be red in one triangle and blue in the other.
    const u32 dataIndices[6] = {0, 1, 2, 4, 5, 6};
    geometry->SetRoundEdgeData(words, 8, dataIndices);
    const Vector3 vector(0, 0, 1);
    const u32 vectorIndices[6] = {0, 0, 0, 0, 0, 0};
    geometry->SetRoundEdgeVectors(&vector, 1, vectorIndices);

    // Each vertex gets a record of three words: the number of bones, the bone, and the weight as
    // float bits. With one bone of weight 1, a vertex follows that bone entirely.
    std::vector<u8> block;
    float one = 1.0f;
    u32 oneBits = 0;
    std::memcpy(&oneBits, &one, 4);
    // The bones follow the order of the positions: vertices 0 and 1 lie at y = 0, vertices 2 and 3
    // at y = 32.
    for (u32 bone : {0u, 0u, 1u, 1u})
    {
        AppendWord(block, 1);
        AppendWord(block, bone);
        AppendWord(block, oneBits);
    }
    // Three words of 4 bytes make 12 bytes a record, so the records start at 0, 12, 24 and 36 and
    // the block ends at 48. Adding a bone to a vertex would shift every later offset.
    const u32 offsets[4] = {0, 12, 24, 36};
    EXPECT_TRUE(geometry->SetVertexBlock(block.data(), static_cast<u32>(block.size()), offsets));
    return geometry;
}

class SkinnedVertexBufferGuiTest : public OpenGLGuiFixture
{
protected:
    void SetUp() override
    {
        // Saved before the first assertion, because GoogleTest runs TearDown even when SetUp fails
        // fatally, and TearDown writes this value back.
        savedRoundEdges = BrickGeometry::GetLoadRoundEdges();
        BrickGeometry::SetLoadRoundEdges(true);
        ASSERT_NO_FATAL_FAILURE(OpenGLGuiFixture::SetUp());
        // Another fixture in this process may have registered them first; the folder opening shows they are there.
        [[maybe_unused]] static const bool registered = RegisterStorageFactories();
        folder = RootDirectory::Get()->OpenDirectory(
            Platform::NativePathToPath(String(KIVMAKER_TEST_DATA "/Shaders")), false);
        ASSERT_TRUE(folder);
        ASSERT_NO_FATAL_FAILURE(StartRenderer());
    }
    void TearDown() override
    {
        OpenGLGuiFixture::TearDown();
        BrickGeometry::SetLoadRoundEdges(savedRoundEdges);
    }

    RefPointer<Shader> LoadRoundEdgeShader()
    {
        Shader::LoadArgs args;
        args.path.SetFromElement(folder.Get());
        EXPECT_TRUE(args.path.Append(String("RoundEdge.sh")));
        return render->GetObjectFactory()->Make<Shader>(&args);
    }

    // Draws one frame and returns its picture. The checks are EXPECT because GoogleTest's fatal
    // assertions work only in functions returning void; a missing texture therefore skips the
    // drawing, while the unbinding and EndFrame below still run.
    QImage Draw(VertexBuffer* buffer, Shader* shader)
    {
        QOpenGLFramebufferObject& framebuffer = context.BindFramebuffer(kViewSize, kViewSize);
        const float size = static_cast<float>(kViewSize);
        render->OnResize(Vector2(size, size), Vector2(size, size));
        EXPECT_TRUE(render->BeginFrame());
        render->SetViewport(Rect(0.0f, 0.0f, size, size));
        Matrix3D projection;
        projection.SetOrthographic(Rect(0.0f, 0.0f, size, size), -1.0f, 1.0f);
        render->SetProjectionMatrix(projection);
        render->SetViewMatrix(Matrix3D());
        render->SetClearColor(Color::Black());
        render->Clear(Render::kClearColor | Render::kClearDepth);

        render->BindDataTextures(buffer);
        // These lookups find what BindDataTextures has just put on the units, so they must follow
        // it.
        Texture* vertexTexture = render->GetTexture(OpenGLVertexBufferVBORoundEdge::kVertexTextureUnit);
        Texture* dataTexture = render->GetTexture(OpenGLVertexBufferVBORoundEdge::kRoundEdgeDataTextureUnit);
        EXPECT_NE(vertexTexture, nullptr);
        EXPECT_NE(dataTexture, nullptr);
        if (vertexTexture != nullptr && dataTexture != nullptr)
        {
            const Vector2 vertexSize = vertexTexture->GetStorageSize();
            const Vector2 dataSize = dataTexture->GetStorageSize();
            shader->SetInt("VertexTexture", 4, false);
            shader->SetInt("DataTexture", 6, false);
            shader->SetFloat2("VertexTextureSize", vertexSize.x, vertexSize.y, false);
            shader->SetFloat2("DataTextureSize", dataSize.x, dataSize.y, false);
            render->SetShader(shader);
            render->SetVertexBuffer(buffer);
            render->DrawVertexBuffer();
        }
        render->UnbindDataTextures(buffer);
        render->EndFrame();
        return framebuffer.toImage();
    }

    bool savedRoundEdges = false;
    RefPointer<Directory> folder;
};

TEST_F(SkinnedVertexBufferGuiTest, ASkinnedFlexiblePartDrawsWhereItsBonesPutIt)
{
    RefPointer<Shader> shader = LoadRoundEdgeShader();
    ASSERT_TRUE(shader);
    RefPointer<Primitive> primitive = Make<Primitive>(nullptr, 3001);
    // The bones are parsed into the primitive before the buffer is made, since skinning needs
    // their rest positions: bone 0 at the origin, bone 1 at y = 2.
    PrimitiveReader reader(primitive.Get());
    ASSERT_TRUE(reader.Parse(AString("<VAROPrimitive versionMajor=\"1\" versionMinor=\"0\"><Flex>"
                                     "<Bone boneId=\"0\"/><Bone boneId=\"1\" ty=\"2\"/></Flex></VAROPrimitive>")));
    // Both bones carry the square 16 right and 16 down (in image rows).
    Matrix3D lower;
    lower.SetTranslationMatrix(Vector3(16, 16, 0));
    Matrix3D upper;
    // The upper edge at y = 32 is 30 above bone 1's origin, so moving that origin to y = 18 puts
    // the edge at 48. The lower edge goes from 0 to 16, and the square keeps its height of 32.
    upper.SetTranslationMatrix(Vector3(16, 18, 0));
    BasicArray<Matrix3D> transforms = {lower, upper};
    RefPointer<BrickGeometry> geometry = MakeSquare();
    RefPointer<VertexBuffer> buffer;
    ASSERT_TRUE(CreateRoundEdgeVertexBuffer(primitive.Get(), geometry.Get(), transforms, render.Get(), true, buffer));

    QImage image = Draw(buffer.Get(), shader.Get());
    // Image rows count from the top; the projection puts y = 16 at the top.
    EXPECT_EQ(image.pixel(44, 20), qRgb(255, 0, 0)) << "the triangle of data texel 0";
    EXPECT_EQ(image.pixel(20, 44), qRgb(0, 0, 255)) << "the triangle of data texel 1";
    // The point (4, 4) lies inside the unskinned square from 0 to 32 but outside the skinned one
    // from 16 to 48, so black here shows that the bones were applied.
    EXPECT_EQ(image.pixel(4, 4), qRgb(0, 0, 0)) << "nothing where the unskinned square would lie";

    // Bone 1 moves the upper edge 8 further down; the next draw shows it.
    transforms[1].SetTranslationMatrix(Vector3(16, 26, 0));
    ASSERT_TRUE(UpdateSkinnedVertexBuffer(primitive.Get(), geometry.Get(), transforms, buffer.Get()));
    image = Draw(buffer.Get(), shader.Get());
    // The upper edge is now at 30 + 26 = 56, so row 52 is covered, which it was not while the edge
    // was at 48. The lower edge has not moved, and (44, 20) stays red.
    EXPECT_EQ(image.pixel(20, 52), qRgb(0, 0, 255)) << "the stretched square";
    EXPECT_EQ(image.pixel(44, 20), qRgb(255, 0, 0));
}

} // namespace
