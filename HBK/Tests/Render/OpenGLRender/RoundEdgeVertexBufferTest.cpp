/*
 * Checks how round-edge geometry is packed into textures. RoundEdgeDataTextureCreator puts
 * vertices, average normals and edge data into textures and works out texel coordinates for each
 * index, and the vertex buffer streams those coordinates per triangle corner. A buffer is made
 * with fixed sizes and filled through its setters; BindDataTextures() then builds the textures and
 * streams, and Draw() uses them. The tests read the results from the recorded OpenGL calls and
 * uploads.
 */
#include "Render/OpenGLRender/OpenGLVertexBufferVBORoundEdge.h"

#include "Base/TraceHook.h"
#include "Render/OpenGLRender/RoundEdgeDataTextureCreator.h"
#include "TextureTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace VARO;
using namespace VARO::Testing;
using Call = OpenGLRecorder;

namespace {

using Texel = RoundEdgeDataTextureCreator::TexelCoordinates;

class RoundEdgeTest : public ::testing::Test
{
protected:
    // Makes a round-edge buffer, with normals in every case, through the renderer's object
    // factory; the result is null when none can be made. Each entry of sets is the component count
    // of one texture coordinate set. The name hides VARO::Make inside the fixture, hence the
    // qualified calls in the tests.
    RefPointer<VertexBuffer> Make(u32 vertices, u32 indices, u32 dataCount, u32 vectorCount, bool dynamic,
                                  BasicArray<u32> sets = {})
    {
        VertexBuffer::CreateArgsRoundEdge args;
        args.vertexCount = vertices;
        args.indexCount = indices;
        args.dynamic = dynamic;
        args.normals = true;
        args.textureCoordinateComponents = sets;
        args.roundEdgeDataCount = dataCount;
        args.roundEdgeVectorCount = vectorCount;
        return driver.render->GetObjectFactory()->Make<VertexBuffer>(&args);
    }

    RecordedRenderer driver;
    OpenGLRecorder& recorder = driver.recorder;
};

TEST_F(RoundEdgeTest, TextureSizesGrowInHeightAndFailBeyondTheMaximum)
{
    struct Case
    {
        u32 texels;
        UIntVector2 minimum;
        u32 maximum;
        UIntVector2 size;
    };
    // The width stays at its minimum while the height grows by powers of two until the texels fit:
    // 250 texels at 64 wide need 3.9 rows, so the height becomes 4. No texels at all still give
    // the minimum size.
    const Case cases[] = {
        {2000, {2, 2}, 4096, {2, 1024}}, // 1000 vertices
        {250, {64, 2}, 4096, {64, 4}},   // 1000 data words
        {10, {2, 2}, 4096, {2, 8}},      // 10 average normals
        {1000, {2, 2}, 4096, {2, 512}},    {1000, {64, 2}, 4096, {64, 16}},
        {16384, {2, 2}, 16384, {2, 8192}}, // an exact multiple of the maximum
        {0, {2, 2}, 4096, {2, 2}},
    };
    for (const Case& item : cases)
    {
        RefPointer<RoundEdgeDataTextureCreator> creator = VARO::Make<RoundEdgeDataTextureCreator>(driver.render.Get());
        const UIntVector2 size = creator->ComputeTextureSize(item.texels, item.minimum, item.maximum);
        EXPECT_EQ(size.x, item.size.x) << item.texels;
        EXPECT_EQ(size.y, item.size.y) << item.texels;
        EXPECT_FALSE(creator->HasFailed());
    }

    RefPointer<RoundEdgeDataTextureCreator> creator = VARO::Make<RoundEdgeDataTextureCreator>(driver.render.Get());
    // The trace flags are global, so they are restored before the checks run. start marks where
    // the log text of this call begins.
    const u32 savedFlags = GetTraceFlags();
    SetTraceFlags(kTraceKeepLines | kTraceVerbose);
    const u32 start = GetTraceLog().GetLength();
    // A 256 x 256 texture holds 65536 texels, fewer than 70000. With the height at its limit the
    // width would have to be 512, which is too large, so the size comes back as 0 x 0.
    const UIntVector2 size = creator->ComputeTextureSize(70000, UIntVector2(2, 2), 256);
    const std::string log = GetTraceLog().SubString(start).ToUTF8().GetData();
    SetTraceFlags(savedFlags);
    EXPECT_EQ(size.x, 0u);
    EXPECT_EQ(size.y, 0u);
    EXPECT_TRUE(creator->HasFailed());
    EXPECT_NE(
        log.find(
            "RoundEdgeDataTextureCreator: Tried to allocate texture of size 512 , 256 . Max texture size "
            "is 256"),
        std::string::npos)
        << log;
}

TEST_F(RoundEdgeTest, AlignedDataSizesAreWholeRowsOfTheNarrowestTexture)
{
    EXPECT_EQ(RoundEdgeDataTextureCreator::AlignSize(10), 256u);
    EXPECT_EQ(RoundEdgeDataTextureCreator::AlignSize(256), 256u);
    EXPECT_EQ(RoundEdgeDataTextureCreator::AlignSize(257), 256u);
    // A row is 64 texels of four words, 256 words in all. 260 words are 65 texels, one more than a
    // row holds, so the size becomes two rows.
    EXPECT_EQ(RoundEdgeDataTextureCreator::AlignSize(260), 512u);
    EXPECT_EQ(RoundEdgeDataTextureCreator::GetMinimumDataTextureWidth(), 64u);
}

TEST_F(RoundEdgeTest, TexelCoordinatesCountColumnsAndSixteenThousandthsOfTheHeight)
{
    RefPointer<RoundEdgeDataTextureCreator> creator = VARO::Make<RoundEdgeDataTextureCreator>(driver.render.Get());
    // 5 vertices: 10 texels in a 2 x 8 vertex texture.
    std::vector<float> positions(15, 1.0f), normals(15, 0.0f);
    // Each vertex takes two texels, one row of the 2-wide texture. Vertex 3 is in row 3 of 8,
    // giving 3 * 16384 / 8 = 6144, and vertex 4 gives 8192.
    const u32 vertexIndices[] = {3, 0, 4};
    creator->CreateVertexTexture(positions.data(), normals.data(), 5, vertexIndices, 3);
    ASSERT_NE(creator->GetVertexTexture(), nullptr);
    EXPECT_EQ(creator->GetVertexTexture()->GetSize(), Vector2(2.0f, 8.0f));
    const BasicArray<Texel>& vertexTexels = creator->GetVertexTexelCoordinates();
    ASSERT_EQ(vertexTexels.GetSize(), 3u);
    EXPECT_EQ(vertexTexels[0].x, 0);
    EXPECT_EQ(vertexTexels[0].y, 6144);
    EXPECT_EQ(vertexTexels[2].y, 8192);

    // 10 vectors: a 2 x 8 texture.
    std::vector<float> vectors(30, 0.5f);
    // Vector 5 is texel 5, in row 2 and column 1. The column is scaled like the row here: 1 *
    // 16384 / 2 = 8192, and the row gives 2 * 16384 / 8 = 4096.
    const u32 vectorIndices[] = {5, 0, 9};
    creator->CreateAverageNormalTexture(vectors.data(), 10, vectorIndices, 3);
    const BasicArray<Texel>& normalTexels = creator->GetAverageNormalTexelCoordinates();
    ASSERT_EQ(normalTexels.GetSize(), 3u);
    EXPECT_EQ(normalTexels[0].x, 8192);
    EXPECT_EQ(normalTexels[0].y, 4096);
    EXPECT_EQ(normalTexels[2].x, 8192);
    EXPECT_EQ(normalTexels[2].y, 8192);

    // 1200 words: 300 texels in a 64 x 8 texture.
    std::vector<float> data(1200, 0.25f);
    // Four words share a texel, so word 9 is in texel 2 and word 1199 in texel 299, at row 4,
    // column 43. The x of a data texel is the plain column number, unlike that of an average
    // normal.
    const u32 dataIndices[] = {9, 1199, 0};
    creator->CreateRoundEdgeDataTexture(data.data(), 1200, dataIndices, 3);
    ASSERT_NE(creator->GetRoundEdgeDataTexture(), nullptr);
    EXPECT_EQ(creator->GetRoundEdgeDataTexture()->GetSize(), Vector2(64.0f, 8.0f));
    const BasicArray<Texel>& dataTexels = creator->GetRoundEdgeDataTexelCoordinates();
    EXPECT_EQ(dataTexels[0].x, 2);
    EXPECT_EQ(dataTexels[0].y, 0);
    EXPECT_EQ(dataTexels[1].x, 299 % 64);
    EXPECT_EQ(dataTexels[1].y, 4 * 16384 / 8);
}

TEST_F(RoundEdgeTest, DataWordsOfAPartlyFilledLastTexelAllReachTheTexture)
{
    RefPointer<RoundEdgeDataTextureCreator> creator = VARO::Make<RoundEdgeDataTextureCreator>(driver.render.Get());
    std::vector<float> data = {1, 2, 3, 4, 5, 6};
    const u32 indices[] = {5};
    recorder.ClearCalls();
    creator->CreateRoundEdgeDataTexture(data.data(), 6, indices, 1);
    ASSERT_FALSE(recorder.GetUploads().empty());
    // Six words fill one texel and half of the next; the rest of the second texel is padded with
    // zeros.
    const std::vector<float> uploaded = Floats(recorder.GetUploads().back(), 8);
    EXPECT_EQ(uploaded, (std::vector<float>{1, 2, 3, 4, 5, 6, 0, 0}));

    // 4096 whole texels fill a 64 x 64 texture exactly; the two words beyond
    // need a texel more than the card allows.
    recorder.SetInteger(GL_MAX_TEXTURE_SIZE, 64);
    // The smaller limit takes effect with the restart, so the creator under test is made after it.
    ASSERT_TRUE(driver.Restart());
    RefPointer<RoundEdgeDataTextureCreator> small = VARO::Make<RoundEdgeDataTextureCreator>(driver.render.Get());
    std::vector<float> words(64 * 64 * 4 + 2, 1.0f);
    small->CreateRoundEdgeDataTexture(words.data(), static_cast<u32>(words.size()), indices, 1);
    EXPECT_TRUE(small->HasFailed());
}

TEST_F(RoundEdgeTest, TheStreamHoldsTexelCoordinatesAndDeindexedTextureCoordinatesPerCorner)
{
    RefPointer<VertexBuffer> buffer = Make(4, 6, 8, 2, false, {2});
    ASSERT_TRUE(buffer);
    auto* roundEdge = dynamic_cast<OpenGLVertexBufferVBORoundEdge*>(buffer.Get());
    ASSERT_NE(roundEdge, nullptr);
    // Layout: vertex texels at 0, the set at 24, data texels at 72, average normals at 96; 120 bytes.
    EXPECT_EQ(roundEdge->GetTextureCoordinatesOffset(0), 24u);
    EXPECT_EQ(roundEdge->GetRoundEdgeDataTexelsOffset(), 72u);
    EXPECT_EQ(roundEdge->GetAverageNormalTexelsOffset(), 96u);
    // Six corners need 6 * 4 bytes for each of three pairs of 16-bit texel coordinates and 6 * 8
    // bytes for the two-float set: 72 + 48 = 120. The null data pointer reserves the space without
    // filling it.
    EXPECT_TRUE(recorder.Contains(Call::Call("glBufferData", GL_ARRAY_BUFFER_ARB, 120,
                                             static_cast<const void*>(nullptr), GL_STATIC_DRAW_ARB)));

    const float positions[12] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
    const float normals[12] = {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1};
    const float coordinates[8] = {0, 0, 1, 0, 1, 1, 0, 1};
    const u32 indices[6] = {0, 1, 2, 0, 2, 3};
    const float vectors[6] = {0, 0, 1, 0.5f, 0.5f, 0};
    const float data[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    const u32 vectorIndices[6] = {0, 1, 1, 0, 1, 0};
    const u32 dataIndices[6] = {0, 4, 7, 3, 4, 0};
    ASSERT_TRUE(buffer->SetPositions(positions, 0, 4, 0));
    ASSERT_TRUE(buffer->SetNormals(normals, 0, 4));
    ASSERT_TRUE(buffer->SetTextureCoordinates(coordinates, 0));
    ASSERT_TRUE(buffer->SetIndices(indices, 0, 6, 0));
    ASSERT_TRUE(buffer->SetRoundEdgeVectors(vectors, 2));
    ASSERT_TRUE(buffer->SetRoundEdgeData(data, 8));
    ASSERT_TRUE(buffer->SetRoundEdgeVectorIndices(vectorIndices, 6));
    ASSERT_TRUE(buffer->SetRoundEdgeDataIndices(dataIndices, 6));
    // The count given at creation is the limit: nine words do not fit in eight, so the call is
    // refused.
    EXPECT_FALSE(buffer->SetRoundEdgeData(data, 9)) << "more words than were allocated";
    recorder.ClearCalls();

    driver.render->BindDataTextures(buffer.Get());
    const std::vector<OpenGLRecorder::BufferUpload>& streams = recorder.GetBufferUploads();
    // Each block of the stream is uploaded separately. The texture coordinates come last, although
    // their block lies second in the buffer.
    ASSERT_EQ(streams.size(), 4u);
    // Vertex texture 2 x 8 (8 texels and a spare row): vertex v at texel 2v, column 0, row v.
    EXPECT_EQ(streams[0].offset, 0);
    EXPECT_EQ(Shorts(streams[0].bytes), (std::vector<s16>{0, 0, 0, 2048, 0, 4096, 0, 0, 0, 4096, 0, 6144}));
    // Data texture 64 x 2: texels 0 and 1 in row 0.
    EXPECT_EQ(streams[1].offset, 72);
    EXPECT_EQ(Shorts(streams[1].bytes), (std::vector<s16>{0, 0, 1, 0, 1, 0, 0, 0, 1, 0, 0, 0}));
    // Average normals 2 x 2: vector 1 at column 1 = 8192.
    EXPECT_EQ(streams[2].offset, 96);
    EXPECT_EQ(Shorts(streams[2].bytes), (std::vector<s16>{0, 0, 8192, 0, 8192, 0, 0, 0, 8192, 0, 0, 0}));
    EXPECT_EQ(streams[3].offset, 24);
    // The set is expanded through indices 0, 1, 2, 0, 2, 3, so the coordinates of vertices 0 and 2
    // appear twice.
    EXPECT_EQ(Floats(streams[3].bytes, 12), (std::vector<float>{0, 0, 1, 0, 1, 1, 0, 0, 1, 1, 0, 1}));

    // The vertex texture interleaves positions and normals.
    ASSERT_EQ(recorder.GetUploads().size(), 3u);
    const std::vector<float> vertexTexture = Floats(recorder.GetUploads()[0], 12);
    EXPECT_EQ(vertexTexture, (std::vector<float>{0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 1}));
    EXPECT_NE(driver.render->GetTexture(4), nullptr);
    EXPECT_NE(driver.render->GetTexture(5), nullptr);
    EXPECT_NE(driver.render->GetTexture(6), nullptr);

    // A static buffer builds once.
    recorder.ClearCalls();
    driver.render->UnbindDataTextures(buffer.Get());
    EXPECT_EQ(driver.render->GetTexture(4), nullptr);
    EXPECT_EQ(driver.render->GetTexture(6), nullptr);
    driver.render->BindDataTextures(buffer.Get());
    // Neither a texture nor a stream block is sent a second time; the new bind attaches what the
    // first one built.
    EXPECT_EQ(recorder.CountCalls("glTexImage2D"), 0u);
    EXPECT_EQ(recorder.CountCalls("glBufferSubData"), 0u);
}

TEST_F(RoundEdgeTest, ADynamicBufferRebuildsItsVertexTextureOnEveryBind)
{
    RefPointer<VertexBuffer> buffer = Make(3, 3, 4, 1, true);
    ASSERT_TRUE(buffer);
    // Three corners with three pairs of 16-bit values each take 3 * 12 = 36 bytes, as there is no
    // texture coordinate set.
    EXPECT_TRUE(recorder.Contains(Call::Call("glBufferData", GL_ARRAY_BUFFER_ARB, 36,
                                             static_cast<const void*>(nullptr), GL_DYNAMIC_DRAW_ARB)));
    const u32 indices[3] = {0, 1, 2};
    ASSERT_TRUE(buffer->SetIndices(indices, 0, 3, 0));
    driver.render->BindDataTextures(buffer.Get());
    const float moved[9] = {5, 6, 7, 0, 0, 0, 0, 0, 0};
    ASSERT_TRUE(buffer->SetPositions(moved, 0, 3, 0));
    recorder.ClearCalls();
    driver.render->UnbindDataTextures(buffer.Get());
    driver.render->BindDataTextures(buffer.Get());
    // One texture image and one buffer upload are enough: positions may have moved since the last
    // bind, while edge data and average normals are not sent again.
    EXPECT_EQ(recorder.CountCalls("glTexImage2D"), 1u);
    EXPECT_EQ(recorder.CountCalls("glBufferSubData"), 1u);
    ASSERT_FALSE(recorder.GetUploads().empty());
    EXPECT_EQ(Floats(recorder.GetUploads().back(), 3), (std::vector<float>{5, 6, 7}));
}

TEST_F(RoundEdgeTest, ADrawSetsTheTexelArraysAndDrawsTheCornersUnindexed)
{
    RefPointer<VertexBuffer> buffer = Make(3, 3, 4, 1, false);
    ASSERT_TRUE(buffer);
    auto* roundEdge = dynamic_cast<OpenGLVertexBufferVBORoundEdge*>(buffer.Get());
    const GLuint name = roundEdge->GetBufferName();
    driver.render->BindDataTextures(buffer.Get());
    recorder.ClearCalls();
    buffer->Draw();
    // With three corners and no texture coordinate set, the data texels start at 3 * 4 = 12 and
    // the average normal texels at 24; they go to texture units 2 and 3. The pointers are byte
    // offsets into the bound buffer, so null for the vertex array means its start. That array
    // holds pairs of shorts, the vertex texel coordinates, and not positions.
    const std::vector<std::string> expected = {
        Call::Call("glEnableClientState", GL_VERTEX_ARRAY),
        Call::Call("glBindBuffer", GL_ARRAY_BUFFER_ARB, name),
        Call::Call("glDisable", GL_COLOR_MATERIAL),
        Call::Call("glDisableClientState", GL_COLOR_ARRAY),
        Call::Call("glDisableClientState", GL_NORMAL_ARRAY),
        Call::Call("glDisableClientState", GL_TEXTURE_COORD_ARRAY),
        Call::Call("glClientActiveTexture", GL_TEXTURE2),
        Call::Call("glEnableClientState", GL_TEXTURE_COORD_ARRAY),
        Call::Call("glTexCoordPointer", 2, GL_SHORT, 0, reinterpret_cast<const void*>(12)),
        Call::Call("glClientActiveTexture", GL_TEXTURE3),
        Call::Call("glEnableClientState", GL_TEXTURE_COORD_ARRAY),
        Call::Call("glTexCoordPointer", 2, GL_SHORT, 0, reinterpret_cast<const void*>(24)),
        Call::Call("glVertexPointer", 2, GL_SHORT, 0, static_cast<const void*>(nullptr)),
    };
    const std::vector<std::string>& calls = recorder.GetCalls();
    ASSERT_GE(calls.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + static_cast<long>(expected.size())),
              expected);
    // The corners are already expanded through the indices, so they are drawn in sequence without
    // an index list.
    EXPECT_TRUE(recorder.Contains(Call::Call("glDrawArrays", GL_TRIANGLES, 0, 3)));
    EXPECT_EQ(recorder.CountCalls("glDrawElements"), 0u);
    EXPECT_EQ(calls.back(), Call::Call("glBindBuffer", GL_ARRAY_BUFFER_ARB, 0));

    buffer = nullptr;
    EXPECT_EQ(recorder.CountCalls("glDeleteBuffers"), 1u);
}

TEST_F(RoundEdgeTest, ABufferTooLargeForTheCardNeverDrawsAndARendererWithoutShadersMakesNone)
{
    recorder.SetInteger(GL_MAX_TEXTURE_SIZE, 64);
    ASSERT_TRUE(driver.Restart());
    // 5000 vertices need 10000 texels, but 64 x 64 gives only 4096. Creation still succeeds; the
    // failure shows on binding, which leaves unit 4 empty, and Draw() then issues no OpenGL call.
    RefPointer<VertexBuffer> buffer = Make(5000, 3, 4, 1, false);
    ASSERT_TRUE(buffer);
    driver.render->BindDataTextures(buffer.Get());
    EXPECT_EQ(driver.render->GetTexture(4), nullptr);
    recorder.ClearCalls();
    buffer->Draw();
    EXPECT_TRUE(recorder.GetCalls().empty());

    // These strings offer buffer objects but no shaders, and without shaders the factory gives
    // null.
    recorder.SetString(GL_EXTENSIONS, "GL_ARB_multitexture GL_ARB_vertex_buffer_object");
    recorder.SetString(GL_VERSION, "1.5");
    // The buffer is released before the restart, while the renderer that made it is still running.
    buffer = nullptr;
    ASSERT_TRUE(driver.Restart());
    EXPECT_FALSE(Make(3, 3, 4, 1, false));
}

} // namespace
