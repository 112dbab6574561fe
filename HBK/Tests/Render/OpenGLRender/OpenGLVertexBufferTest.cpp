/*
 * Checks vertex buffers made by the OpenGL renderer's object factory, by comparing the OpenGL
 * calls and uploads they cause with expected ones. A recorder stands in for the driver: it
 * supplies the renderer's dispatch table, gives the driver's answers, and keeps the calls and
 * uploaded bytes. The fixture starts a renderer at a chosen level, and a test then makes a buffer,
 * fills it through its setters and either reads it back or draws it through the renderer. Expected
 * offsets follow from the block layout, which places positions first, then normals, colours and
 * texture coordinate sets. The flush test builds its own renderer because it must set the renderer
 * string before initialization.
 */
#include "Render/OpenGLRender/OpenGLVertexBuffer.h"

#include "Base/ObjectFactory.h"
#include "Render/OpenGLRender/OpenGLRender.h"
#include "Render/OpenGLRender/OpenGLVertexBufferVBO.h"
#include "RenderTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

using namespace VARO;
using namespace VARO::Testing;
using Call = OpenGLRecorder;

namespace {

// Builds creation arguments for the common cases. The entries of sets are component counts, one
// per texture coordinate set, so {2, 3} asks for two sets of two and three floats a vertex. Frame
// count, client copy and short indices keep their defaults, and tests that need others change the
// result.
VertexBuffer::CreateArgs Args(u32 vertices, u32 indices, bool dynamic = false, bool normals = false, u32 colors = 0,
                              BasicArray<u32> sets = {})
{
    VertexBuffer::CreateArgs args;
    args.vertexCount = vertices;
    args.indexCount = indices;
    args.dynamic = dynamic;
    args.normals = normals;
    args.colorFrameCount = colors;
    args.textureCoordinateComponents = sets;
    return args;
}

// Owns one running renderer per test. Buffers are locals of the test bodies, so they are released
// before the destructor shuts the renderer down.
class VertexBufferTest : public ::testing::Test
{
protected:
    explicit VertexBufferTest(u32 level = 0) { Start(level); }
    ~VertexBufferTest() override { Stop(); }

    // Starts a renderer at the given level; level 0 offers buffer objects and multitexturing. The
    // driver answers must be in place before Initialize runs, and the calls are cleared last so
    // that a test counts from the end of initialization.
    void Start(u32 level)
    {
        AnswerAsCapableDriver(recorder);
        render = new OpenGLRender(level, recorder.GetDispatch());
        EXPECT_TRUE(render->Initialize());
        recorder.ClearCalls();
    }
    // Can be called repeatedly: the pointer is cleared after shutdown, so a test may stop the
    // renderer itself, start another, and still leave the destructor to stop the last one.
    void Stop()
    {
        if (render)
            render->Shutdown();
        render = nullptr;
    }

    // Takes the arguments by value because the factory wants a pointer to them; the caller's own
    // set stays usable for another buffer. The result is null when the factory refuses.
    RefPointer<VertexBuffer> Make(VertexBuffer::CreateArgs args)
    {
        return render->GetObjectFactory()->Make<VertexBuffer>(&args);
    }

    PreferencesScope preferences;
    // Declared before the renderer and so destroyed after it, since the renderer calls through the
    // dispatch table obtained from here.
    OpenGLRecorder recorder;
    RefPointer<OpenGLRender> render;
};

// The outcomes a request to the factory can have: refused, drawn from client memory, or drawn from
// buffer objects.
enum class Kind
{
    None,
    ClientArrays,
    BufferObjects,
};

// Tells the kinds apart by the dynamic type. Whatever is not null and not the buffer object class
// counts as client arrays, so a further buffer class would need a case of its own here.
Kind KindOf(const RefPointer<VertexBuffer>& buffer)
{
    if (!buffer)
        return Kind::None;
    return dynamic_cast<OpenGLVertexBufferVBO*>(buffer.Get()) != nullptr ? Kind::BufferObjects : Kind::ClientArrays;
}

// Runs the same factory request on renderers of differing levels. Level 60 lacks buffer objects,
// which costs only the faster kind; level 80 lacks multitexturing, and there a buffer with two
// sets is refused altogether instead of losing a set.
TEST_F(VertexBufferTest, TheFactoryChoosesTheKindByArgumentsAndCapabilities)
{
    struct Case
    {
        const char* name;
        u32 level;
        VertexBuffer::CreateArgs args;
        Kind kind;
    };
    const Case cases[] = {
        {"static", 0, Args(8, 24), Kind::BufferObjects},
        {"dynamic", 0, Args(8, 24, true), Kind::ClientArrays},
        {"no vertices", 0, Args(0, 24), Kind::None},
        {"no indices", 0, Args(8, 0), Kind::None},
        {"no buffer objects", 60, Args(8, 24), Kind::ClientArrays},
        {"two sets", 0, Args(8, 24, false, false, 0, {2, 2}), Kind::BufferObjects},
        {"two sets without multitexturing", 80, Args(8, 24, false, false, 0, {2, 2}), Kind::None},
    };
    for (const Case& c : cases)
    {
        // The level is fixed when a renderer is constructed, so each case needs a new one, and the
        // old one must be shut down first.
        Stop();
        Start(c.level);
        EXPECT_EQ(KindOf(Make(c.args)), c.kind) << c.name;
    }
    // The factory goes by the type of the arguments, not just by their counts: round edge
    // arguments with the 8 vertices and 24 indices accepted above still give no buffer. These last
    // checks run on the renderer left by the final case.
    VertexBuffer::CreateArgsRoundEdge roundEdge;
    roundEdge.vertexCount = 8;
    roundEdge.indexCount = 24;
    EXPECT_FALSE(render->GetObjectFactory()->Make<VertexBuffer>(&roundEdge));
    ObjectFactoryArgs other;
    EXPECT_FALSE(render->GetObjectFactory()->Make<VertexBuffer>(&other));
}

// The queued error makes the buffer object attempt fail during creation. The caller still gets a
// usable buffer of the other kind, and the name already generated must be given back.
TEST_F(VertexBufferTest, AFailedBufferObjectFallsBackToClientArraysAndDeletesItsNames)
{
    recorder.QueueError(GL_OUT_OF_MEMORY);
    RefPointer<VertexBuffer> buffer = Make(Args(4, 6));
    EXPECT_EQ(KindOf(buffer), Kind::ClientArrays);
    // One generation and one deletion: the attempt stops at the first buffer object and does not
    // go on to generate a second.
    EXPECT_EQ(recorder.CountCalls("glGenBuffers"), 1u);
    EXPECT_EQ(recorder.CountCalls("glDeleteBuffers"), 1u);
    // Filling all four vertices shows that the fallback buffer has storage of its own.
    const float positions[12] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
    EXPECT_TRUE(buffer->SetPositions(positions, 0, 4, 0));
}

// With 10 vertices, positions take 10 * 12 = 120 bytes, normals 10 * 6 = 60, colours 10 * 16 =
// 160, and the two sets 10 * 8 = 80 and 10 * 12 = 120. Adding these up gives the offsets 120, 180,
// 340 and 420 and the total of 540.
TEST_F(VertexBufferTest, BufferObjectsLayTheirBlocksOutOneAfterAnother)
{
    RefPointer<VertexBuffer> buffer = Make(Args(10, 6, false, true, 1, {2, 3}));
    auto* vbo = dynamic_cast<OpenGLVertexBufferVBO*>(buffer.Get());
    ASSERT_NE(vbo, nullptr);
    // Normals take three shorts a vertex; the next block starts on a four-byte boundary.
    EXPECT_EQ(vbo->GetNormalsOffset(), 120u);
    EXPECT_EQ(vbo->GetColorsOffset(), 180u);
    EXPECT_EQ(vbo->GetTextureCoordinatesOffset(0), 340u);
    EXPECT_EQ(vbo->GetTextureCoordinatesOffset(1), 420u);
    // The null data pointer reserves storage without filling it; the contents arrive later through
    // the setters. The index buffer is a separate allocation of 6 * 4 = 24 bytes.
    EXPECT_TRUE(recorder.Contains(
        Call::Call("glBufferData", GL_ARRAY_BUFFER_ARB, 540, static_cast<const void*>(nullptr), GL_STATIC_DRAW_ARB)));
    EXPECT_TRUE(recorder.Contains(Call::Call("glBufferData", GL_ELEMENT_ARRAY_BUFFER_ARB, 24,
                                             static_cast<const void*>(nullptr), GL_STATIC_DRAW_ARB)));
    EXPECT_EQ(buffer->GetFrameCount(), 1u);
}

// With two frames, the buffer object holds frame 0 and the client copy holds both. A write to
// frame 1 must therefore change the copy without causing an upload.
TEST_F(VertexBufferTest, SettersCopyIntoTheClientCopyAndUploadFrameZeroOnly)
{
    VertexBuffer::CreateArgs args = Args(4, 6);
    args.frameCount = 2;
    RefPointer<VertexBuffer> buffer = Make(args);
    ASSERT_EQ(KindOf(buffer), Kind::BufferObjects);
    const float positions[6] = {1, 2, 3, 4, 5, 6};
    recorder.ClearCalls();
    // The arguments are the data, the first vertex, the vertex count and the frame. Starting at
    // vertex 1 puts the data three floats into the frame.
    EXPECT_TRUE(buffer->SetPositions(positions, 1, 2, 1));
    EXPECT_EQ(recorder.CountCalls("glBufferSubData"), 0u);
    u32 stride = 0;
    EXPECT_EQ(std::vector<float>(buffer->GetPositions(stride, 1) + 3, buffer->GetPositions(stride, 1) + 9),
              std::vector<float>(positions, positions + 6));
    EXPECT_EQ(stride, 12u);
    // The same vertex in frame 0 is still zero, so the frames do not share storage and the client
    // copy starts out zeroed.
    EXPECT_EQ(buffer->GetPositions(stride, 0)[3], 0.0f);

    EXPECT_TRUE(buffer->SetPositions(positions, 1, 2, 0));
    // The upload must read from the client copy, not from the caller's array, so the expected call
    // names an address inside the copy. Vertex 1 starts at byte 12, and two vertices take 24
    // bytes.
    const float* uploaded = buffer->GetPositions(stride, 0) + 3;
    EXPECT_TRUE(recorder.Contains(Call::Call("glBufferSubData", GL_ARRAY_BUFFER_ARB, 12, 24,
                                             static_cast<const void*>(uploaded))));

    const u32 indices[3] = {0, 1, 2};
    // The last argument is a base vertex added to the indices as they are stored: 0, 1, 2 with
    // base 1 become 1, 2, 3. They go to byte 3 * 4 = 12 of the index buffer.
    EXPECT_TRUE(buffer->SetIndices(indices, 3, 3, 1));
    EXPECT_EQ(std::vector<u32>(buffer->GetIndices() + 3, buffer->GetIndices() + 6), (std::vector<u32>{1, 2, 3}));
    EXPECT_TRUE(recorder.Contains(Call::Call("glBufferSubData", GL_ELEMENT_ARRAY_BUFFER_ARB, 12, 12,
                                             static_cast<const void*>(buffer->GetIndices() + 3))));
}

// A final argument of false marks the data as being in the other byte order. The buffer is
// dynamic, so it keeps its normals as floats and they can be compared exactly on reading back.
TEST_F(VertexBufferTest, ByteOrderFormsSwapEveryWord)
{
    RefPointer<VertexBuffer> buffer = Make(Args(1, 1, true, true));
    const float values[3] = {1.0f, -2.5f, 1e-3f};
    // The reversed words are kept as integers and filled by memcpy, because a reversed bit pattern
    // need not be a meaningful float.
    u32 swapped[3];
    for (int i = 0; i < 3; ++i)
    {
        std::memcpy(&swapped[i], &values[i], 4);
        swapped[i] = __builtin_bswap32(swapped[i]);
    }
    EXPECT_TRUE(buffer->SetPositions(swapped, 0, 1, 0, false));
    EXPECT_TRUE(buffer->SetNormals(static_cast<const void*>(swapped), false));
    u32 stride = 0;
    EXPECT_EQ(std::vector<float>(buffer->GetPositions(stride, 0), buffer->GetPositions(stride, 0) + 3),
              std::vector<float>(values, values + 3));
    EXPECT_EQ(std::vector<float>(buffer->GetNormals(stride), buffer->GetNormals(stride) + 3),
              std::vector<float>(values, values + 3));
}

// Goes through both kinds of buffer, since both must apply the same limits: 4 vertices, 6 indices,
// one frame, one texture coordinate set and no normals.
TEST_F(VertexBufferTest, SettersRefuseWhatLiesOutsideTheAllocation)
{
    for (bool dynamic : {false, true})
    {
        RefPointer<VertexBuffer> buffer = Make(Args(4, 6, dynamic, false, 1, {2}));
        ASSERT_TRUE(buffer);
        const float floats[64] = {};
        const u32 indices[6] = {0, 1, 2, 3, 0, 4};
        const u32 hugeIndex[1] = {0xFFFFFFFFu};
        EXPECT_FALSE(buffer->SetPositions(floats, 3, 2, 0));
        // The first vertex plus the count wraps around to 1 in 32 bits, so a check that simply
        // adds them would let this through.
        EXPECT_FALSE(buffer->SetPositions(floats, 0xFFFFFFFFu, 2, 0));
        EXPECT_FALSE(buffer->SetPositions(floats, 0, 1, 1));
        // The buffer was made without normals, so both forms of the setter refuse, however small
        // the range.
        EXPECT_FALSE(buffer->SetNormals(floats, 0, 1));
        EXPECT_FALSE(buffer->SetNormals(static_cast<const void*>(floats), true));
        EXPECT_FALSE(buffer->SetColors(floats, 2, 3, 0));
        EXPECT_FALSE(buffer->SetColors(floats, 0, 1, 1));
        EXPECT_FALSE(buffer->SetTextureCoordinates(floats, 1));
        EXPECT_FALSE(buffer->SetIndices(indices, 4, 3, 0));
        // Indices that name no vertex, also through the base vertex.
        EXPECT_FALSE(buffer->SetIndices(indices, 0, 6, 0));
        // The raw indices 0, 1, 2 are in range, but base vertex 2 turns the last into 4, one past
        // the last of the 4 vertices.
        EXPECT_FALSE(buffer->SetIndices(indices, 0, 3, 2));
        // Here the sum of index and base vertex wraps to 0, which would look like a valid vertex;
        // the index has to be refused all the same.
        EXPECT_FALSE(buffer->SetIndices(hugeIndex, 0, 1, 1));
        EXPECT_FALSE(buffer->SetVertexCount(5));
        EXPECT_FALSE(buffer->SetIndexCount(7));
        EXPECT_FALSE(buffer->SetPrimitiveType(static_cast<VertexBuffer::PrimitiveType>(6)));
        u32 stride = 0;
        EXPECT_EQ(buffer->GetPositions(stride, 1), nullptr);
        EXPECT_EQ(buffer->GetTextureCoordinates(stride, 1), nullptr);
        EXPECT_EQ(buffer->GetNormals(stride), nullptr);

        // Requests that exactly reach the limits must pass: vertices 2 and 3 are the last two, and
        // base vertex 1 raises the largest index to 3.
        EXPECT_TRUE(buffer->SetPositions(floats, 2, 2, 0));
        EXPECT_TRUE(buffer->SetColors(floats, 0, 4, 0));
        EXPECT_TRUE(buffer->SetTextureCoordinates(floats, 0));
        EXPECT_TRUE(buffer->SetIndices(indices, 0, 3, 1));
        EXPECT_EQ(std::vector<u32>(buffer->GetIndices(), buffer->GetIndices() + 3), (std::vector<u32>{1, 2, 3}));
        EXPECT_TRUE(buffer->SetVertexCount(4));
        // Zero indices in use is a valid state, unlike zero indices at creation, which the factory
        // refuses.
        EXPECT_TRUE(buffer->SetIndexCount(0));
    }
}

// Compares the complete list of calls, so an extra call fails the test as surely as a missing one.
// Creating the buffer and setting its type and count must therefore leave no call in the record
// either.
TEST_F(VertexBufferTest, ClientArraysBindWhatTheyHaveAndDrawTheIndicesInUse)
{
    RefPointer<VertexBuffer> buffer = Make(Args(8, 24, true));
    ASSERT_TRUE(buffer);
    EXPECT_TRUE(buffer->SetPrimitiveType(VertexBuffer::kLines));
    EXPECT_TRUE(buffer->SetIndexCount(6));
    u32 stride = 0;
    render->SetVertexBuffer(buffer.Get());
    // Setting the buffer that is already set must add nothing: the expected list holds the binding
    // calls once.
    render->SetVertexBuffer(buffer.Get());
    render->DrawVertexBuffer();
    // Arrays the buffer lacks are switched off explicitly and the colour is set to white, so state
    // from an earlier buffer cannot leak into this draw. The draw takes the 6 indices in use, not
    // the 24 allocated.
    EXPECT_EQ(recorder.GetCalls(),
              (std::vector<std::string>{
                  Call::Call("glEnableClientState", GL_VERTEX_ARRAY),
                  Call::Call("glVertexPointer", 3, GL_FLOAT, 0, static_cast<const void*>(buffer->GetPositions(stride, 0))),
                  Call::Call("glDisableClientState", GL_NORMAL_ARRAY), Call::Call("glDisable", GL_COLOR_MATERIAL),
                  Call::Call("glDisableClientState", GL_COLOR_ARRAY),
                  Call::Call("glDisableClientState", GL_TEXTURE_COORD_ARRAY),
                  Call::Call("glColor4ub", 255, 255, 255, 255),
                  Call::Call("glDrawElements", GL_LINES, 6, GL_UNSIGNED_INT,
                             static_cast<const void*>(buffer->GetIndices()))}));
}

// Pointer calls for texture coordinates apply to the client unit active at that moment, so the
// order of calls matters here and not just their presence.
TEST_F(VertexBufferTest, BufferObjectsDrawEachSetOnItsOwnClientUnit)
{
    RefPointer<VertexBuffer> buffer = Make(Args(4, 6, false, false, 0, {2, 2}));
    ASSERT_EQ(KindOf(buffer), Kind::BufferObjects);
    render->SetVertexBuffer(buffer.Get());
    render->DrawVertexBuffer();
    const std::vector<std::string> calls = recorder.GetCalls();
    // A call that was not recorded gets the position past the end, so a missing unit selection
    // fails the comparison below.
    const auto at = [&](const std::string& call) {
        return std::find(calls.begin(), calls.end(), call) - calls.begin();
    };
    const std::string unit1 = Call::Call("glClientActiveTexture", GL_TEXTURE0 + 1);
    // The second set starts after 4 * 12 = 48 bytes of positions and 4 * 8 = 32 bytes of the first
    // set, at byte 80.
    const std::string set1 = Call::Call("glTexCoordPointer", 2, GL_FLOAT, 0, reinterpret_cast<const void*>(80));
    ASSERT_TRUE(recorder.Contains(set1));
    EXPECT_LT(at(unit1), at(set1));
    EXPECT_EQ(recorder.CountCalls("glDrawElements"), 1u);
    // The draw has to end by switching a texture coordinate array off again, so that it does not
    // stay enabled for later drawing.
    EXPECT_EQ(calls.back(), Call::Call("glDisableClientState", GL_TEXTURE_COORD_ARRAY));
}

// Free may be called explicitly, repeatedly, and again through destruction. The two deletions
// belong to the vertex and index buffer objects, and the count must stay at two throughout.
TEST_F(VertexBufferTest, FreeingTwiceDeletesEachNameOnce)
{
    RefPointer<VertexBuffer> buffer = Make(Args(4, 6));
    ASSERT_EQ(KindOf(buffer), Kind::BufferObjects);
    buffer->Free();
    buffer->Free();
    EXPECT_EQ(recorder.CountCalls("glDeleteBuffers"), 2u);
    EXPECT_EQ(buffer->GetIndices(), nullptr);
    // A freed buffer draws nothing rather than reading freed memory.
    render->SetVertexBuffer(buffer.Get());
    render->DrawVertexBuffer();
    EXPECT_EQ(recorder.CountCalls("glDrawElements"), 0u);
    buffer = nullptr;
    EXPECT_EQ(recorder.CountCalls("glDeleteBuffers"), 2u);
}

// A failed upload shows in two ways: the setter's answer and the reported error. The copy into
// client memory comes before the upload and is not undone.
TEST_F(VertexBufferTest, AFailedUploadIsReportedAndTheSetterAnswersFalse)
{
    RefPointer<VertexBuffer> buffer = Make(Args(4, 6));
    recorder.FailOn("glBufferSubData");
    const float positions[3] = {1, 2, 3};
    EXPECT_FALSE(buffer->SetPositions(positions, 0, 1, 0));
    EXPECT_TRUE(HasReportedOpenGLCrash());
    u32 stride = 0;
    // The client copy still has the data, so it can be read back.
    EXPECT_EQ(buffer->GetPositions(stride, 0)[2], 3.0f);
}

// The uploads a step made: where each went and what it carried.
std::vector<std::pair<GLintptr, std::vector<std::uint8_t>>> UploadsSince(const OpenGLRecorder& recorder,
                                                                         std::size_t start)
{
    std::vector<std::pair<GLintptr, std::vector<std::uint8_t>>> made;
    const std::vector<OpenGLRecorder::BufferUpload>& uploads = recorder.GetBufferUploads();
    // The start is the number of uploads recorded before the step, so earlier entries are skipped
    // without clearing the recorder.
    for (std::size_t i = start; i < uploads.size(); ++i)
        made.emplace_back(uploads[i].offset, uploads[i].bytes);
    return made;
}

// Floats are scaled by 32767 and rounded to the nearest short: 0.5 gives 16383.5 and becomes
// 16384, and -0.25 gives -8191.75 and becomes -8192. The 2.0 is limited to 1.0 first and becomes
// 32767.
TEST_F(VertexBufferTest, NormalsGoToTheBufferObjectAsShortsOfTheirUnitRange)
{
    VertexBuffer::CreateArgs args = Args(3, 3, false, true);
    // Without the client copy, the packed shorts in the upload are what there is to examine.
    args.clientCopy = false;
    RefPointer<VertexBuffer> buffer = Make(args);
    ASSERT_EQ(KindOf(buffer), Kind::BufferObjects);
    const float normals[6] = {1.0f, -1.0f, 0.5f, 0.0f, 2.0f, -0.25f};
    const std::size_t start = recorder.GetBufferUploads().size();
    ASSERT_TRUE(buffer->SetNormals(normals, 1, 2));
    const auto uploads = UploadsSince(recorder, start);
    ASSERT_EQ(uploads.size(), 1u);
    // After the 36 bytes of positions, the second vertex's normal at 6 bytes a vertex.
    EXPECT_EQ(uploads[0].first, 42);
    std::vector<std::int16_t> packed(uploads[0].second.size() / 2);
    std::memcpy(packed.data(), uploads[0].second.data(), uploads[0].second.size());
    // Past the unit range is clamped to it.
    EXPECT_EQ(packed, (std::vector<std::int16_t>{32767, -32767, 16384, 0, 32767, -8192}));
}

// Applies the same steps to two buffers that differ only in keeping a client copy, and demands
// equal answers and equal uploads. The copying buffer serves as the reference, so the steps do not
// state which of them should succeed.
TEST_F(VertexBufferTest, WithoutAClientCopyEverySetterUploadsWhatTheCopyWouldHave)
{
    VertexBuffer::CreateArgs args = Args(4, 6, false, true, 1, {2});
    RefPointer<VertexBuffer> kept = Make(args);
    args.clientCopy = false;
    RefPointer<VertexBuffer> bare = Make(args);
    ASSERT_EQ(KindOf(kept), Kind::BufferObjects);
    ASSERT_EQ(KindOf(bare), Kind::BufferObjects);

    // Sixteen values cover the largest step, 4 vertices of 3 floats. They run from -1.0 to 6.5, so
    // the normals also pass through the clamping.
    float floats[16];
    u32 swapped[16];
    for (u32 i = 0; i < 16; ++i)
    {
        floats[i] = 0.5f * static_cast<float>(i) - 1.0f;
        std::memcpy(&swapped[i], &floats[i], 4);
        swapped[i] = __builtin_bswap32(swapped[i]);
    }
    const u32 indices[6] = {0, 1, 2, 2, 1, 0};
    const u32 naming5[3] = {0, 1, 5};
    struct Step
    {
        const char* name;
        std::function<bool(VertexBuffer&)> set;
    };
    // Valid writes are mixed with refused ones, because a setter without a copy must check ranges,
    // null data and indices before it uploads. The last step passes null with a count of zero at
    // the very end of the indices, an empty range.
    const Step steps[] = {
        {"positions", [&](VertexBuffer& b) { return b.SetPositions(floats, 1, 3, 0); }},
        {"swapped positions", [&](VertexBuffer& b) { return b.SetPositions(swapped, 0, 2, 0, false); }},
        {"positions past the end", [&](VertexBuffer& b) { return b.SetPositions(floats, 3, 2, 0); }},
        {"a frame not allocated", [&](VertexBuffer& b) { return b.SetPositions(floats, 0, 1, 1); }},
        {"no positions", [&](VertexBuffer& b) { return b.SetPositions(static_cast<const float*>(nullptr), 0, 1, 0); }},
        {"ranged normals", [&](VertexBuffer& b) { return b.SetNormals(floats, 2, 2); }},
        {"all normals swapped", [&](VertexBuffer& b) { return b.SetNormals(static_cast<const void*>(swapped), false); }},
        {"colours", [&](VertexBuffer& b) { return b.SetColors(floats, 1, 2, 0); }},
        {"colours past the end", [&](VertexBuffer& b) { return b.SetColors(floats, 2, 3, 0); }},
        {"coordinates", [&](VertexBuffer& b) { return b.SetTextureCoordinates(floats, 0); }},
        {"swapped coordinates", [&](VertexBuffer& b) { return b.SetTextureCoordinates(swapped, 0, false); }},
        {"a set not allocated", [&](VertexBuffer& b) { return b.SetTextureCoordinates(floats, 1); }},
        {"indices", [&](VertexBuffer& b) { return b.SetIndices(indices, 0, 6, 0); }},
        {"indices from a base vertex", [&](VertexBuffer& b) { return b.SetIndices(indices, 3, 3, 1); }},
        {"an index naming no vertex", [&](VertexBuffer& b) { return b.SetIndices(naming5, 0, 3, 0); }},
        {"a base vertex past the end", [&](VertexBuffer& b) { return b.SetIndices(indices, 0, 3, 2); }},
        {"nothing", [&](VertexBuffer& b) { return b.SetIndices(nullptr, 6, 0, 0); }},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.name);
        std::size_t start = recorder.GetBufferUploads().size();
        const bool keptAnswer = step.set(*kept);
        const auto keptUploads = UploadsSince(recorder, start);
        // The start is taken again between the two buffers; otherwise the second list would
        // include the first buffer's uploads.
        start = recorder.GetBufferUploads().size();
        EXPECT_EQ(step.set(*bare), keptAnswer);
        EXPECT_EQ(UploadsSince(recorder, start), keptUploads);
    }

    u32 stride = 0;
    // With no copy there is nothing to read back, so the getters answer null. The number of sets
    // is still known, as it describes the layout and not the data.
    EXPECT_EQ(bare->GetPositions(stride, 0), nullptr);
    EXPECT_EQ(bare->GetNormals(stride), nullptr);
    EXPECT_EQ(bare->GetColors(stride), nullptr);
    EXPECT_EQ(bare->GetTextureCoordinates(stride, 0), nullptr);
    EXPECT_EQ(bare->GetIndices(), nullptr);
    EXPECT_EQ(bare->GetTextureCoordinateSetCount(), 1u);
    EXPECT_NE(kept->GetPositions(stride, 0), nullptr);
}

// The pointers given to OpenGL are byte offsets into the bound buffer object: normals follow 4 *
// 12 = 48 bytes of positions, and colours follow another 4 * 6 = 24 bytes, at 72. The null index
// pointer means offset 0.
TEST_F(VertexBufferTest, ABufferWithoutAClientCopyDrawsFromItsBufferObjects)
{
    VertexBuffer::CreateArgs args = Args(4, 6, false, true, 1);
    args.clientCopy = false;
    RefPointer<VertexBuffer> buffer = Make(args);
    ASSERT_EQ(KindOf(buffer), Kind::BufferObjects);
    recorder.ClearCalls();
    render->SetVertexBuffer(buffer.Get());
    render->DrawVertexBuffer();
    EXPECT_TRUE(recorder.Contains(Call::Call("glNormalPointer", GL_SHORT, 0, reinterpret_cast<const void*>(48))));
    EXPECT_TRUE(recorder.Contains(Call::Call("glColorPointer", 4, GL_FLOAT, 0, reinterpret_cast<const void*>(72))));
    EXPECT_TRUE(recorder.Contains(
        Call::Call("glDrawElements", GL_TRIANGLES, 6, GL_UNSIGNED_INT, static_cast<const void*>(nullptr))));
}

// Short indices: each range goes up as half words and is drawn from its own base vertex, a
// later range replaces the one it overwrites, an index past 16 bits is refused, and only
// the indices in use are drawn.
TEST_F(VertexBufferTest, ShortIndicesGoUpAsHalfWordsAndEachRangeDrawsFromItsBaseVertex)
{
    // 70,000 vertices are more than 16 bits can number, so the later ones can be reached only
    // through a base vertex.
    VertexBuffer::CreateArgs args = Args(70000, 12, false, true, 1);
    args.clientCopy = false;
    args.shortIndices = true;
    RefPointer<VertexBuffer> buffer = Make(args);
    ASSERT_EQ(KindOf(buffer), Kind::BufferObjects);
    EXPECT_TRUE(recorder.Contains(Call::Call("glBufferData", GL_ELEMENT_ARRAY_BUFFER_ARB, 24,
                                             static_cast<const void*>(nullptr), GL_STATIC_DRAW_ARB)));

    const u32 first[3] = {0, 1, 2};
    const u32 second[6] = {0, 1, 2, 2, 1, 65535};
    const std::size_t start = recorder.GetBufferUploads().size();
    ASSERT_TRUE(buffer->SetIndices(first, 0, 3, 0));
    // Index 65535 with base vertex 4 names vertex 65539, which exists. The base is not added to
    // the uploaded values, since the sum would not fit in 16 bits; the range begins at byte 3 * 2
    // = 6.
    ASSERT_TRUE(buffer->SetIndices(second, 3, 6, 4));
    const auto uploads = UploadsSince(recorder, start);
    ASSERT_EQ(uploads.size(), 2u);
    EXPECT_EQ(uploads[1].first, 6);
    std::vector<std::uint16_t> packed(uploads[1].second.size() / 2);
    std::memcpy(packed.data(), uploads[1].second.data(), uploads[1].second.size());
    EXPECT_EQ(packed, (std::vector<std::uint16_t>{0, 1, 2, 2, 1, 65535}));
    // Vertex 65536 does exist among the 70,000; the refusal is due to the index not fitting a half
    // word.
    const u32 past[3] = {0, 1, 65536};
    EXPECT_FALSE(buffer->SetIndices(past, 9, 3, 0));

    // Draws once and returns the position, normal and draw calls in the order made. The record is
    // cleared first, so a later check of the recorder sees this draw alone.
    const auto drawn = [&] {
        recorder.ClearCalls();
        render->SetVertexBuffer(buffer.Get());
        render->DrawVertexBuffer();
        std::vector<std::string> draws;
        for (const std::string& call : recorder.GetCalls())
            if (call.rfind("glDrawElements", 0) == 0 || call.rfind("glVertexPointer", 0) == 0 ||
                call.rfind("glNormalPointer", 0) == 0)
                draws.push_back(call);
        return draws;
    };
    const auto at = [](u64 offset) {
        return reinterpret_cast<const void*>(static_cast<std::uintptr_t>(offset));
    };
    const u64 normals = 70000 * 12;
    const u64 secondBase = 4;
    // Nine indices in use cover both ranges, 3 and 6 long, and leave the last three allocated ones
    // undrawn. The second range moves the pointers by its base vertex: 4 * 12 = 48 bytes for
    // positions and 4 * 6 = 24 for normals.
    ASSERT_TRUE(buffer->SetIndexCount(9));
    EXPECT_EQ(drawn(), (std::vector<std::string>{
                           Call::Call("glNormalPointer", GL_SHORT, 0, at(normals)),
                           Call::Call("glVertexPointer", 3, GL_FLOAT, 0, at(0)),
                           Call::Call("glDrawElements", GL_TRIANGLES, 3, GL_UNSIGNED_SHORT, at(0)),
                           Call::Call("glNormalPointer", GL_SHORT, 0, at(normals + secondBase * 6)),
                           Call::Call("glVertexPointer", 3, GL_FLOAT, 0, at(secondBase * 12)),
                           Call::Call("glDrawElements", GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, at(6)),
                       }));
    // Colours move with the base vertex as well, by 4 * 16 = 64 bytes past the end of the normals.
    EXPECT_TRUE(
        recorder.Contains(Call::Call("glColorPointer", 4, GL_FLOAT, 0, at(normals + 70000 * 6 + 16 * 4))));

    // A range written over the second one's start replaces it; a count in use ends a range.
    ASSERT_TRUE(buffer->SetIndices(first, 3, 3, 9));
    // Indices 0 to 2 still form the first range. Of the replacement at index 3 only two fall
    // within the count of 5, drawn from base vertex 9, so its positions start at byte 108.
    ASSERT_TRUE(buffer->SetIndexCount(5));
    const std::vector<std::string> calls = drawn();
    ASSERT_EQ(calls.size(), 6u);
    EXPECT_EQ(calls[4], Call::Call("glVertexPointer", 3, GL_FLOAT, 0, at(9 * 12)));
    EXPECT_EQ(calls[5], Call::Call("glDrawElements", GL_TRIANGLES, 2, GL_UNSIGNED_SHORT, at(6)));
}

// Asking for no client copy is a wish that these buffers cannot follow: client arrays draw from
// that memory, and further frames are not in the buffer object. The data must therefore stay
// readable.
TEST_F(VertexBufferTest, TheClientCopyStaysWhereOnlyItHoldsTheData)
{
    struct Case
    {
        const char* name;
        u32 level;
        VertexBuffer::CreateArgs args;
    };
    VertexBuffer::CreateArgs frames = Args(4, 6);
    frames.frameCount = 2;
    const Case cases[] = {
        {"several frames", 0, frames},
        {"dynamic", 0, Args(4, 6, true)},
        {"no buffer objects", 60, Args(4, 6)},
    };
    const float positions[6] = {1, 2, 3, 4, 5, 6};
    // The case is copied because its arguments are changed below.
    for (Case c : cases)
    {
        SCOPED_TRACE(c.name);
        Stop();
        Start(c.level);
        c.args.clientCopy = false;
        RefPointer<VertexBuffer> buffer = Make(c.args);
        ASSERT_TRUE(buffer);
        // Uses the second frame where there is one, as that is the frame the buffer object does
        // not hold.
        const u32 frame = c.args.frameCount > 1 ? 1 : 0;
        EXPECT_TRUE(buffer->SetPositions(positions, 2, 2, frame));
        u32 stride = 0;
        const float* kept = buffer->GetPositions(stride, frame);
        ASSERT_NE(kept, nullptr);
        EXPECT_EQ(std::vector<float>(kept + 6, kept + 12), std::vector<float>(positions, positions + 6));
    }
}

} // namespace

// A software rasterizer keeps every triangle of a frame in memory until the frame is flushed:
// there a large model's drawing is passed on every 24,000 indices, short or long; a graphics
// card is never flushed in the middle of a frame.
TEST(VertexBufferFlushTest, ASoftwareRasterizerIsFlushedEverySliceOfIndices)
{
    // Pairs a renderer string with the index size and the flushes expected; the string alone
    // decides whether flushing happens.
    struct Case
    {
        const char* renderer;
        bool shortIndices;
        // Three draws make 30,000 indices, past the 24,000 limit, and counting then starts again
        // from zero: 12 draws give 4 flushes. Carrying the surplus over would give 5.
        u32 expectedFlushes;
    };
    const Case cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true, 4},
        {"llvmpipe (LLVM 15.0.6, 256 bits)", false, 4},
        {"Some Graphics Card", true, 0},
        {"Some Graphics Card", false, 0},
    };
    for (const Case& c : cases)
    {
        PreferencesScope preferences;
        OpenGLRecorder recorder;
        AnswerAsCapableDriver(recorder);
        // Replaces the capable driver's answer and must come before Initialize, so that the
        // renderer starts up with this string.
        recorder.SetString(GL_RENDERER, c.renderer);
        RefPointer<OpenGLRender> render(new OpenGLRender(0, recorder.GetDispatch()));
        ASSERT_TRUE(render->Initialize());
        VertexBuffer::CreateArgs args = Args(10000, 10000, false, true);
        args.clientCopy = false;
        args.shortIndices = c.shortIndices;
        RefPointer<VertexBuffer> buffer = render->GetObjectFactory()->Make<VertexBuffer>(&args);
        ASSERT_EQ(KindOf(buffer), Kind::BufferObjects);
        const std::vector<u32> indices(10000, 0);
        ASSERT_TRUE(buffer->SetIndices(indices.data(), 0, 10000, 0));
        recorder.ClearCalls();
        // 120,000 indices in draws of 10,000: a slice is full after every third draw.
        for (int draw = 0; draw < 12; ++draw)
        {
            render->SetVertexBuffer(buffer.Get());
            render->DrawVertexBuffer();
        }
        EXPECT_EQ(recorder.CountCalls("glDrawElements"), 12u) << c.renderer;
        EXPECT_EQ(recorder.CountCalls("glFlush"), c.expectedFlushes) << c.renderer << " short " << c.shortIndices;
        // The renderer is shut down inside this scope, so the buffer has to be released by hand
        // beforehand.
        buffer = nullptr;
        render->Shutdown();
    }
}
