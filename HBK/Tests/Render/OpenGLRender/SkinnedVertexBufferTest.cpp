/*
 * Checks the skinning of flexible parts: each vertex is the weighted sum of its positions under
 * the transforms of its bones, and the result goes into a plain or a round-edge vertex buffer,
 * depending on a global switch. The fixture holds a two-bone part, a transform for each bone and a
 * recorded renderer, and MakeGeometry() builds matching geometry, sound or with a chosen fault.
 * Create() makes the buffer and UpdateSkinnedVertexBuffer() skins it again after a transform
 * changes. With round edges, the new vertices reach the textures at the next BindDataTextures().
 */
#include "Render/OpenGLRender/SkinnedVertexBuffer.h"

#include "Base/TraceHook.h"
#include "BrickDatabase/BrickGeometry.h"
#include "BrickDatabase/Primitive.h"
#include "BrickDatabase/PrimitiveReader.h"
#include "Render/OpenGLRender/OpenGLVertexBufferVBORoundEdge.h"
#include "TextureTestSupport.h"

#include <gtest/gtest.h>

#include <numbers>
#include <cstring>
#include <string>
#include <vector>

using namespace VARO;
using namespace VARO::Testing;

namespace {

// A quarter turn computed in float leaves tiny remainders where the exact value is zero, so
// skinned values are compared with a margin.
constexpr float kSkinnedVertexBufferTolerance = 1e-5f;

void ExpectNearSkinnedVertexBuffer(const float* actual, const Vector3& expected, const std::string& what)
{
    EXPECT_NEAR(actual[0], expected.x, kSkinnedVertexBufferTolerance) << what;
    EXPECT_NEAR(actual[1], expected.y, kSkinnedVertexBufferTolerance) << what;
    EXPECT_NEAR(actual[2], expected.z, kSkinnedVertexBufferTolerance) << what;
}

void AppendWord(std::vector<u8>& bytes, u32 word)
{
    const std::size_t at = bytes.size();
    bytes.resize(at + 4);
    std::memcpy(bytes.data() + at, &word, 4);
}

// Writes one influence as eight bytes: the bone number, then the bits of the float weight
// unchanged.
void AppendInfluence(std::vector<u8>& bytes, u32 bone, float weight)
{
    u32 bits = 0;
    std::memcpy(&bits, &weight, 4);
    AppendWord(bytes, bone);
    AppendWord(bytes, bits);
}

// Flips the round-edge loading switch for one test.
class RoundEdgeSwitch
{
public:
    // The old value is saved in the initialiser, before the body overwrites the switch.
    explicit RoundEdgeSwitch(bool load) : saved(BrickGeometry::GetLoadRoundEdges())
    {
        BrickGeometry::SetLoadRoundEdges(load);
    }
    // This runs on an early return from a failed ASSERT as well, so the setting does not leak into
    // the next test.
    ~RoundEdgeSwitch() { BrickGeometry::SetLoadRoundEdges(saved); }
    RoundEdgeSwitch(const RoundEdgeSwitch&) = delete;
    RoundEdgeSwitch& operator=(const RoundEdgeSwitch&) = delete;

private:
    bool saved;
};

// What MakeGeometry breaks; the defaults make sound geometry.
struct Faults
{
    // The three index defaults are the highest valid ones: vertex 3 of four, word 7 of eight and
    // vector 1 of two. Adding one puts them out of range.
    u32 lastIndex = 3;
    u32 dataIndex = 7;
    u32 vectorIndex = 1;
    // Influence count of the fourth vertex, written as the last word of the block. A value other
    // than 0 claims influences beyond the end.
    u32 lastRecordCount = 0;
    u32 sharedSecondBone = 1;
    bool vertexBlock = true;
};

// A two-bone flexible design: bone 1 sits 2 up the y axis, so its base matrix
// moves 2 down. Four vertices: one on each bone, one shared half and half, one
// without influences.
class SkinnedVertexBufferTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        primitive = new Primitive(nullptr, 3001);
        PrimitiveReader reader(primitive.Get());
        ASSERT_TRUE(reader.Parse(AString("<VAROPrimitive versionMajor=\"1\" versionMinor=\"0\"><Flex>"
                                         "<Bone boneId=\"0\"/><Bone boneId=\"1\" ty=\"2\"/></Flex></VAROPrimitive>")))
            << reader.GetFailureReason();
        ASSERT_EQ(primitive->GetBoneInverseTransformations().GetSize(), 2u);

        Matrix3D shift;
        shift.SetTranslationMatrix(Vector3(10, 0, 0));
        Matrix3D turn;
        turn.SetRotationZ(std::numbers::pi_v<float> / 2);
        turn.SetTranslation(Vector3(0, 2, 0));
        transforms = {shift, turn};
    }

    static RefPointer<BrickGeometry> MakeGeometry(const Faults& faults = Faults())
    {
        RefPointer<BrickGeometry> geometry = Make<BrickGeometry>();
        geometry->Allocate(4, 6, BrickGeometry::HasNormals | BrickGeometry::HasTextureCoordinates);
        const Vector3 positions[4] = {{1, 0, 0}, {1, 3, 0}, {0, 2, 0}, {7, 7, 7}};
        const Vector3 normals[4] = {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
        const Vector2 coordinates[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        const u32 indices[6] = {0, 1, 2, 0, 2, faults.lastIndex};
        std::copy(positions, positions + 4, geometry->GetPositions());
        std::copy(normals, normals + 4, geometry->GetNormals());
        std::copy(coordinates, coordinates + 4, geometry->GetTextureCoordinates());
        std::copy(indices, indices + 6, geometry->GetIndices());

        // 1.0f, a quiet NaN with a payload and small integers: the words must arrive bit for bit.
        const u32 data[8] = {0x3F800000u, 0x7FC00001u, 3, 4, 5, 6, 7, 8};
        // There is one index per corner, not per vertex, so the list is as long as the index list.
        // Words 0 and 3 lie in the same texel, as do 4 and 7.
        const u32 dataIndices[6] = {0, 4, faults.dataIndex, 3, 4, 0};
        geometry->SetRoundEdgeData(data, 8, dataIndices);
        const Vector3 vectors[2] = {{0, 0, 1}, {0.5f, 0.5f, 0}};
        const u32 vectorIndices[6] = {0, 1, 1, 0, 1, faults.vectorIndex};
        geometry->SetRoundEdgeVectors(vectors, 2, vectorIndices);

        if (faults.vertexBlock)
        {
            // Each record is a count followed by that many eight-byte influences: 12 bytes for
            // one, 20 for two, 4 for none. The sound records therefore start at 0, 12, 24 and 44,
            // and the block is 48 bytes long.
            std::vector<u8> block;
            AppendWord(block, 1);
            AppendInfluence(block, 0, 1.0f);
            AppendWord(block, 1);
            AppendInfluence(block, 1, 1.0f);
            AppendWord(block, 2);
            AppendInfluence(block, 0, 0.5f);
            AppendInfluence(block, faults.sharedSecondBone, 0.5f);
            AppendWord(block, faults.lastRecordCount);
            const u32 offsets[4] = {0, 12, 24, 44};
            // Storing the block is expected to succeed with faulty counts and bones too; they are
            // turned down later, when a buffer is created.
            EXPECT_TRUE(geometry->SetVertexBlock(block.data(), static_cast<u32>(block.size()), offsets));
        }
        return geometry;
    }

    // Hand-computed: bone 0 moves 10 along x; bone 1 turns a quarter about
    // its own origin (0, 2, 0).
    static std::vector<Vector3> ExpectedPositions()
    {
        // Vertex 1 at (1, 3, 0) becomes (1, 1, 0) relative to bone 1, turns to (-1, 1, 0) and ends
        // at (-1, 3, 0). Vertex 2 is the mean of (10, 2, 0) and (0, 2, 0). Vertex 3 has no weights
        // and sums to zero.
        return {{11, 0, 0}, {-1, 3, 0}, {5, 2, 0}, {0, 0, 0}};
    }
    // Normals are turned but not moved, and the sum is not brought back to unit length: half of
    // (0, 1, 0) plus half of (-1, 0, 0) stays (-0.5, 0.5, 0).
    static std::vector<Vector3> ExpectedNormals() { return {{0, 0, 1}, {0, 1, 0}, {-0.5f, 0.5f, 0}, {0, 0, 0}}; }

    bool Create(const BrickGeometry* geometry, RefPointer<VertexBuffer>& buffer)
    {
        return CreateRoundEdgeVertexBuffer(primitive.Get(), geometry, transforms, driver.render.Get(), true, buffer);
    }

    RecordedRenderer driver;
    OpenGLRecorder& recorder = driver.recorder;
    RefPointer<Primitive> primitive;
    BasicArray<Matrix3D> transforms;
};

TEST_F(SkinnedVertexBufferTest, VerticesAreWeightedSumsOverTheirBones)
{
    RefPointer<BrickGeometry> geometry = MakeGeometry();
    BasicArray<Vector3> positions;
    BasicArray<Vector3> normals;
    ComputeSkinnedVertices(primitive.Get(), geometry.Get(), transforms, positions, normals);
    ASSERT_EQ(positions.GetSize(), 4u);
    ASSERT_EQ(normals.GetSize(), 4u);
    for (u32 v = 0; v < 4; ++v)
    {
        ExpectNearSkinnedVertexBuffer(&positions[v].x, ExpectedPositions()[v],
                                      "position " + std::to_string(v));
        ExpectNearSkinnedVertexBuffer(&normals[v].x, ExpectedNormals()[v], "normal " + std::to_string(v));
    }

    // Without a transform for bone 1 only bone 0 counts; the shared vertex keeps half of it.
    BasicArray<Matrix3D> oneBone = {transforms[0]};
    // The arrays still hold the first result, so this call has to overwrite them. Vertex 2 gets
    // 0.5 * (10, 2, 0) = (5, 1, 0), with no rescaling of the remaining weight.
    ComputeSkinnedVertices(primitive.Get(), geometry.Get(), oneBone, positions, normals);
    ExpectNearSkinnedVertexBuffer(&positions[1].x, Vector3(0, 0, 0), "vertex of the missing bone");
    ExpectNearSkinnedVertexBuffer(&positions[2].x, Vector3(5, 1, 0), "shared vertex");
}

TEST_F(SkinnedVertexBufferTest, WithoutRoundEdgesThePartGetsADynamicClientArrayBuffer)
{
    // The geometry is built as in the round-edge test; the switch decides for a plain buffer.
    RoundEdgeSwitch off(false);
    RefPointer<BrickGeometry> geometry = MakeGeometry();
    RefPointer<VertexBuffer> buffer;
    ASSERT_TRUE(Create(geometry.Get(), buffer));
    ASSERT_TRUE(buffer);
    EXPECT_EQ(dynamic_cast<OpenGLVertexBufferVBORoundEdge*>(buffer.Get()), nullptr);
    EXPECT_EQ(recorder.CountCalls("glGenBuffers"), 0u) << "dynamic buffers stay in client memory";
    ASSERT_EQ(buffer->GetVertexCount(), 4u);
    ASSERT_EQ(buffer->GetIndexCount(), 6u);
    EXPECT_EQ(std::vector<u32>(buffer->GetIndices(), buffer->GetIndices() + 6),
              (std::vector<u32>{0, 1, 2, 0, 2, 3}));
    u32 stride = 0;
    const float* coordinates = buffer->GetTextureCoordinates(stride, 0);
    ASSERT_NE(coordinates, nullptr);
    EXPECT_EQ(std::vector<float>(coordinates, coordinates + 8), (std::vector<float>{0, 0, 1, 0, 1, 1, 0, 1}));
    const float* positions = buffer->GetPositions(stride, 0);
    const float* normals = buffer->GetNormals(stride);
    ASSERT_NE(positions, nullptr);
    ASSERT_NE(normals, nullptr);
    for (u32 v = 0; v < 4; ++v)
    {
        // Stepping three floats at a time leaves the stride out, so this relies on positions and
        // normals lying in separate arrays without gaps.
        ExpectNearSkinnedVertexBuffer(positions + 3 * v, ExpectedPositions()[v],
                                      "position " + std::to_string(v));
        ExpectNearSkinnedVertexBuffer(normals + 3 * v, ExpectedNormals()[v], "normal " + std::to_string(v));
    }

    // Moving bone 0 back to the origin re-skins in place.
    transforms[0].SetIdentity();
    ASSERT_TRUE(UpdateSkinnedVertexBuffer(primitive.Get(), geometry.Get(), transforms, buffer.Get()));
    positions = buffer->GetPositions(stride, 0);
    ExpectNearSkinnedVertexBuffer(positions, Vector3(1, 0, 0), "moved vertex");
    // Offset 6 is vertex 2. Both of its bones now give (0, 2, 0), so the weighted sum does too.
    ExpectNearSkinnedVertexBuffer(positions + 6, Vector3(0, 2, 0), "moved shared vertex");
}

TEST_F(SkinnedVertexBufferTest, TheRoundEdgeBufferStreamsTheGeometrysBlocksAndSkinnedVertices)
{
    RoundEdgeSwitch on(true);
    RefPointer<BrickGeometry> geometry = MakeGeometry();
    RefPointer<VertexBuffer> buffer;
    ASSERT_TRUE(Create(geometry.Get(), buffer));
    auto* roundEdge = dynamic_cast<OpenGLVertexBufferVBORoundEdge*>(buffer.Get());
    ASSERT_NE(roundEdge, nullptr);
    EXPECT_EQ(buffer->GetRoundEdgeDataCount(), 8u);
    EXPECT_EQ(buffer->GetRoundEdgeVectorCount(), 2u);
    std::vector<u32> words(8);
    // The words are compared as integers, because the second one is a NaN and a NaN does not equal
    // itself as a float.
    std::memcpy(words.data(), buffer->GetRoundEdgeData(), 32);
    EXPECT_EQ(words, (std::vector<u32>{0x3F800000u, 0x7FC00001u, 3, 4, 5, 6, 7, 8}));
    // Six corners of 4 + 8 + 4 + 4 bytes, with the dynamic usage hint.
    EXPECT_TRUE(recorder.Contains(OpenGLRecorder::Call("glBufferData", GL_ARRAY_BUFFER_ARB, 120,
                                                       static_cast<const void*>(nullptr), GL_DYNAMIC_DRAW_ARB)));
    recorder.ClearCalls();

    driver.render->BindDataTextures(buffer.Get());
    const std::vector<OpenGLRecorder::BufferUpload>& streams = recorder.GetBufferUploads();
    ASSERT_EQ(streams.size(), 4u);
    // Vertex texture 2 x 8: vertex v at column 0, row v.
    EXPECT_EQ(streams[0].offset, 0);
    EXPECT_EQ(Shorts(streams[0].bytes), (std::vector<s16>{0, 0, 0, 2048, 0, 4096, 0, 0, 0, 4096, 0, 6144}));
    // Data texture 64 x 2: words 0-3 in texel 0, 4-7 in texel 1.
    EXPECT_EQ(streams[1].offset, 72);
    EXPECT_EQ(Shorts(streams[1].bytes), (std::vector<s16>{0, 0, 1, 0, 1, 0, 0, 0, 1, 0, 0, 0}));
    // Average normals 2 x 2: vector 1 at half the width.
    EXPECT_EQ(streams[2].offset, 96);
    EXPECT_EQ(Shorts(streams[2].bytes), (std::vector<s16>{0, 0, 8192, 0, 8192, 0, 0, 0, 8192, 0, 8192, 0}));
    EXPECT_EQ(streams[3].offset, 24);
    EXPECT_EQ(Floats(streams[3].bytes, 12), (std::vector<float>{0, 0, 1, 0, 1, 1, 0, 0, 1, 1, 0, 1}));

    // The vertex texture holds the skinned positions and normals, interleaved.
    ASSERT_EQ(recorder.GetUploads().size(), 3u);
    // The texture uploads come in the order vertices, vectors, data, whereas the stream blocks
    // above have data before vectors.
    std::vector<float> texels = Floats(recorder.GetUploads()[0], 24);
    for (u32 v = 0; v < 4; ++v)
    {
        ExpectNearSkinnedVertexBuffer(texels.data() + 6 * v, ExpectedPositions()[v],
                                      "position " + std::to_string(v));
        ExpectNearSkinnedVertexBuffer(texels.data() + 6 * v + 3, ExpectedNormals()[v],
                                      "normal " + std::to_string(v));
    }
    const std::vector<float> vectorTexels = Floats(recorder.GetUploads()[1], 6);
    const std::vector<float> dataTexels = Floats(recorder.GetUploads()[2], 8);
    EXPECT_EQ(vectorTexels, (std::vector<float>{0, 0, 1, 0.5f, 0.5f, 0}));
    std::vector<u32> dataBits(8);
    std::memcpy(dataBits.data(), dataTexels.data(), 32);
    EXPECT_EQ(dataBits, words);

    // Moved bones reach the shaders on the next bind.
    transforms[0].SetIdentity();
    // The new vertices go into the buffer here and reach the vertex texture when the buffer is
    // bound again.
    ASSERT_TRUE(UpdateSkinnedVertexBuffer(primitive.Get(), geometry.Get(), transforms, buffer.Get()));
    driver.render->UnbindDataTextures(buffer.Get());
    recorder.ClearCalls();
    driver.render->BindDataTextures(buffer.Get());
    EXPECT_EQ(recorder.CountCalls("glTexImage2D"), 1u);
    // ClearCalls() does not empty this list: three uploads from the first bind and the rebuilt
    // vertex texture make four.
    ASSERT_EQ(recorder.GetUploads().size(), 4u);
    texels = Floats(recorder.GetUploads().back(), 3);
    ExpectNearSkinnedVertexBuffer(texels.data(), Vector3(1, 0, 0), "moved vertex");
}

TEST_F(SkinnedVertexBufferTest, GeometryThatDoesNotHoldTogetherMakesNoBuffer)
{
    RoundEdgeSwitch on(true);
    struct Case
    {
        const char* what;
        Faults faults;
    };
    std::vector<Case> cases;
    // Starts each case from the sound defaults and changes one field, so a rejection has a single
    // cause.
    auto add = [&cases](const char* what, auto change) {
        Case item{what, Faults()};
        change(item.faults);
        cases.push_back(item);
    };
    add("an index names no vertex", [](Faults& f) { f.lastIndex = 4; });
    add("a round-edge data index lies outside the data", [](Faults& f) { f.dataIndex = 8; });
    add("a round-edge vector index lies outside the vectors", [](Faults& f) { f.vectorIndex = 2; });
    // The block ends with this count, so one influence would need eight bytes that are not there.
    add("a bone-weight record lies outside the vertex block", [](Faults& f) { f.lastRecordCount = 1; });
    // 0x20000000 influences of eight bytes are exactly 2^32 bytes, which wraps to 0 in 32 bits. A
    // size check done that way would let the record pass.
    add("a bone-weight record lies outside the vertex block", [](Faults& f) { f.lastRecordCount = 0x20000000; });
    // The part has bones 0 and 1, so 2 is the first invalid number.
    add("a bone-weight record names a bone the part does not have", [](Faults& f) { f.sharedSecondBone = 2; });
    add("a bone-weight record lies outside the vertex block", [](Faults& f) { f.vertexBlock = false; });

    const u32 savedFlags = GetTraceFlags();
    SetTraceFlags(kTraceKeepLines);
    for (const Case& item : cases)
    {
        RefPointer<BrickGeometry> geometry = MakeGeometry(item.faults);
        RefPointer<VertexBuffer> buffer(nullptr);
        recorder.ClearCalls();
        const u32 start = GetTraceLog().GetLength();
        // The loop uses EXPECT throughout, since an ASSERT would return with the trace flags still
        // changed.
        EXPECT_FALSE(Create(geometry.Get(), buffer)) << item.what;
        EXPECT_FALSE(buffer) << item.what;
        // Bad geometry has to be refused before an OpenGL buffer is generated, so a refusal leaves
        // none behind.
        EXPECT_EQ(recorder.CountCalls("glGenBuffers"), 0u) << item.what;
        const std::string log = GetTraceLog().SubString(start).ToUTF8().GetData();
        EXPECT_NE(log.find(std::string("CreateRoundEdgeVertexBuffer: ") + item.what), std::string::npos)
            << item.what << "\n"
            << log;
    }
    SetTraceFlags(savedFlags);
}

TEST_F(SkinnedVertexBufferTest, RoundEdgesWithoutShadersGiveNoBuffer)
{
    RoundEdgeSwitch on(true);
    // Without shader support the round-edge buffer cannot be made, and Create() does not fall back
    // to a plain one. The restart lets the renderer see the new strings.
    recorder.SetString(GL_EXTENSIONS, "GL_ARB_multitexture GL_ARB_vertex_buffer_object");
    recorder.SetString(GL_VERSION, "1.5");
    ASSERT_TRUE(driver.Restart());
    RefPointer<BrickGeometry> geometry = MakeGeometry();
    RefPointer<VertexBuffer> buffer;
    EXPECT_FALSE(Create(geometry.Get(), buffer));
    EXPECT_FALSE(buffer);
}

} // namespace
