/*
 * Loads shader files through the renderer's factory and judges them by the pixels they draw or the
 * trace they leave. The drawing tests load a shader, open a frame with BeginDrawing, draw, end the
 * frame and sample single pixels inside and outside the shape. The failing load opens no frame and
 * is checked through the trace log alone.
 */
#include "Render/OpenGLRender/OpenGLShader20.h"

#include "Base/ObjectFactory.h"
#include "Base/Platform.h"
#include "Base/TraceHook.h"
#include "OpenGLTestContext.h"
#include "ShaderGuiFixture.h"
#include "Render/OpenGLRender/OpenGLCrashGuard.h"
#include "Render/OpenGLRender/OpenGLRender.h"
#include "Render/OpenGLRender/OpenGLVertexBufferVBORoundEdge.h"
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


class ShaderGuiTest : public ShaderGuiFixture
{
};

TEST_F(ShaderGuiTest, AShaderFromAPairFileDrawsWithTheColourSetBeforeTheBind)
{
    RefPointer<Shader> shader = Load("Solid.sh");
    ASSERT_TRUE(shader);
    QOpenGLFramebufferObject& framebuffer = BeginDrawing();
    MaterialColor colors;
    colors.diffuse = Color(0.0f, 1.0f, 0.0f, 1.0f);
    // The colours go in before SetShader, and nothing sets them again afterwards, so a green
    // centre shows that the bind carried them over.
    shader->SetMaterialColors(colors);
    EXPECT_TRUE(shader->IsOpaque());
    render->SetShader(shader.Get());
    // The box spans 16 to 48 both ways: the centre pixel (32, 32) lies inside it, and (4, 4) keeps
    // the black of the clear.
    render->DrawBox(Vector3(16.0f, 16.0f, 0.0f), Vector3(48.0f, 48.0f, 0.0f), false);
    render->EndFrame();
    const QImage image = framebuffer.toImage();
    EXPECT_EQ(image.pixel(kShaderGuiSize / 2, kShaderGuiSize / 2), qRgb(0, 255, 0));
    EXPECT_EQ(image.pixel(4, 4), qRgb(0, 0, 0));
}

TEST_F(ShaderGuiTest, AStageTheDriverRejectsGivesNoShaderAndTracesTheLog)
{
    const u32 savedFlags = GetTraceFlags();
    SetTraceFlags(kTraceKeepLines | kTraceVerbose);
    // The log may already hold text from earlier work, so only what is appended from this length
    // on is searched.
    const u32 start = GetTraceLog().GetLength();
    EXPECT_FALSE(Load("Broken.sh"));
    const std::string log = GetTraceLog().SubString(start).ToUTF8().GetData();
    // The flags outlive this test, so they are put back before the last check; the checks here are
    // non-fatal, so none can return early and skip this.
    SetTraceFlags(savedFlags);
    EXPECT_NE(log.find("SHADER ERROR INFO FOR FILE: Broken.frag:\n\n"), std::string::npos) << log;
}

TEST_F(ShaderGuiTest, ARoundEdgeBufferDrawsFromItsDataTextures)
{
    RefPointer<Shader> shader = Load("RoundEdge.sh");
    ASSERT_TRUE(shader);
    VertexBuffer::CreateArgsRoundEdge args;
    args.vertexCount = 4;
    args.indexCount = 6;
    args.normals = true;
    args.roundEdgeDataCount = 8;
    args.roundEdgeVectorCount = 1;
    RefPointer<VertexBuffer> buffer = render->GetObjectFactory()->Make<VertexBuffer>(&args);
    ASSERT_TRUE(buffer);
    // A square over the middle; the two triangles read differing data texels.
    const float positions[12] = {16, 16, 0, 48, 16, 0, 48, 48, 0, 16, 48, 0};
    const float normals[12] = {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1};
    const u32 indices[6] = {0, 1, 2, 0, 2, 3};
    // Eight floats make two RGBA texels: 0 to 3 are red, 4 to 7 are blue.
    const float data[8] = {1, 0, 0, 1, 0, 0, 1, 1};
    const float vector[3] = {0, 0, 1};
    const u32 vectorIndices[6] = {0, 0, 0, 0, 0, 0};
    // One entry per index, not per vertex, since corners 0 and 2 belong to both triangles but need
    // different data. Corner 0 reads entry 0 in the first triangle and 4 in the second; with four
    // floats to a texel, 4 / 4 gives texel 1.
    const u32 dataIndices[6] = {0, 1, 2, 4, 5, 6};
    ASSERT_TRUE(buffer->SetPositions(positions, 0, 4, 0));
    ASSERT_TRUE(buffer->SetNormals(normals, 0, 4));
    ASSERT_TRUE(buffer->SetIndices(indices, 0, 6, 0));
    ASSERT_TRUE(buffer->SetRoundEdgeData(data, 8));
    ASSERT_TRUE(buffer->SetRoundEdgeVectors(vector, 1));
    ASSERT_TRUE(buffer->SetRoundEdgeVectorIndices(vectorIndices, 6));
    ASSERT_TRUE(buffer->SetRoundEdgeDataIndices(dataIndices, 6));

    QOpenGLFramebufferObject& framebuffer = BeginDrawing();
    // Binding comes first because the textures are fetched back from their units below, and their
    // storage sizes are what the shader is given.
    render->BindDataTextures(buffer.Get());
    Texture* vertexTexture = render->GetTexture(OpenGLVertexBufferVBORoundEdge::kVertexTextureUnit);
    Texture* dataTexture = render->GetTexture(OpenGLVertexBufferVBORoundEdge::kRoundEdgeDataTextureUnit);
    ASSERT_NE(vertexTexture, nullptr);
    ASSERT_NE(dataTexture, nullptr);
    const Vector2 vertexSize = vertexTexture->GetStorageSize();
    const Vector2 dataSize = dataTexture->GetStorageSize();
    shader->SetInt("VertexTexture", 4, false);
    shader->SetInt("DataTexture", 6, false);
    shader->SetFloat2("VertexTextureSize", vertexSize.x, vertexSize.y, false);
    shader->SetFloat2("DataTextureSize", dataSize.x, dataSize.y, false);
    render->SetShader(shader.Get());
    render->SetVertexBuffer(buffer.Get());
    render->DrawVertexBuffer();
    render->UnbindDataTextures(buffer.Get());
    render->EndFrame();

    const QImage image = framebuffer.toImage();
    // Image rows count from the top; the projection puts y = 16 at the top.
    EXPECT_EQ(image.pixel(44, 20), qRgb(255, 0, 0)) << "the triangle of data texel 0";
    EXPECT_EQ(image.pixel(20, 44), qRgb(0, 0, 255)) << "the triangle of data texel 1";
    EXPECT_EQ(image.pixel(4, 4), qRgb(0, 0, 0));
}

} // namespace
