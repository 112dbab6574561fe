/*
 * Checks that a batch of merged geometry written into a vertex buffer slice by slice ends up the
 * same as one written in a single go. The fixture imports one quad, Place gathers moved copies of
 * it into a batch, and WrittenAtOnce produces the reference in plain arrays from the same patches.
 * ReadBack fetches what the writer left in the buffer. Uploads are counted as glBufferSubData
 * calls on the recorder, which shows how many slices were used.
 */
#include "Render/OpenGLRender/MergedBatchWriter.h"

#include "Base/ObjectFactory.h"
#include "Render/OpenGLRender/OpenGLRender.h"
#include "Render/OpenGLRender/VertexBuffer.h"
#include "RenderTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

using namespace VARO;
using namespace VARO::Testing;

namespace {

// A design of one quad mesh without patch tables, placed whole.
class QuadElement : public GeometryAccum::Element
{
public:
    bool IsExcluded() const override { return false; }
    // Has to equal the key the fixture imports the quad under, since this is how the element is
    // matched to its geometry.
    unsigned long GetDesignKey() const override { return 7; }
    // Place reads the finished batch from the target under this same material number.
    u32 GetMaterial(u32) const override { return 1; }
    u32 GetDecoration(u32) const override { return 0; }
    u32 GetFieldCount() const override { return 0; }
    int GetPatchVisibility(u32, bool, u32, const void*) const override { return 2; }
};

// Keeps the quad's arrays as members because the import is given bare pointers to them; declared
// ahead of the accumulator, they outlive it.
class MergedBatchWriterTest : public ::testing::Test
{
protected:
    MergedBatchWriterTest()
    {
        AnswerAsCapableDriver(recorder);
        render = new OpenGLRender(0, recorder.GetDispatch());
        EXPECT_TRUE(render->Initialize());
        GeometryAccum::ImportGeometry mesh;
        mesh.positions = positions.data();
        mesh.normals = normals.data();
        mesh.vertexCount = static_cast<u32>(positions.size());
        mesh.indices = indices.data();
        mesh.indexCount = static_cast<u32>(indices.size());
        String error;
        EXPECT_TRUE(accum.AddImport(7, 1, {mesh}, 0, error));
    }
    ~MergedBatchWriterTest() override { render->Shutdown(); }

    // count quads side by side, each moved one further along x.
    GeometryAccum::AccumulatedPatch Place(u32 count)
    {
        GeometryAccum::Target target;
        for (u32 k = 0; k < count; ++k)
        {
            Matrix3D moved;
            // Quads one unit wide are placed ten apart, at x = 0, 10, 20 and so on. No two copies
            // share a position, so a quad written to the wrong place changes the comparison.
            moved.SetTranslation(Vector3(10.0f * static_cast<float>(k), 0.0f, 0.0f));
            accum.Add(element, GeometryAccum::kWholeMeshWithoutPatches, moved, target);
        }
        return target.materials[1];
    }

    // What the whole batch is, written at once into plain arrays.
    struct Arrays
    {
        std::vector<Vector3> positions;
        std::vector<Vector3> normals;
        std::vector<u32> indices;
    };
    // The arrays get their full size first, as the cursor holds bare pointers with no bounds. One
    // cursor and one id serve all patches, so each patch continues behind the one before.
    Arrays WrittenAtOnce(const GeometryAccum::AccumulatedPatch& batch)
    {
        Arrays arrays{std::vector<Vector3>(batch.vertexCount), std::vector<Vector3>(batch.vertexCount),
                      std::vector<u32>(batch.indexCount)};
        GeometryAccum::WriteCursor cursor;
        cursor.position = arrays.positions.data();
        cursor.normal = arrays.normals.data();
        cursor.index = arrays.indices.data();
        const u32 id = accum.NextId();
        for (const GeometryAccum::Patch& patch : batch.patches)
            accum.Write(patch, cursor, id);
        return arrays;
    }

    RefPointer<VertexBuffer> Make(u32 vertexCount, u32 indexCount)
    {
        VertexBuffer::CreateArgs args;
        args.vertexCount = vertexCount;
        args.indexCount = indexCount;
        args.normals = true;
        return render->GetObjectFactory()->Make<VertexBuffer>(&args);
    }

    // Copies the contents out, so the result no longer depends on the buffer. The strides are
    // received but not used: the casts are right only while positions and normals each lie packed
    // as plain Vector3 values.
    static Arrays ReadBack(VertexBuffer& buffer)
    {
        u32 stride = 0;
        const auto* positions = reinterpret_cast<const Vector3*>(buffer.GetPositions(stride, 0));
        const auto* normals = reinterpret_cast<const Vector3*>(buffer.GetNormals(stride));
        const u32* indices = buffer.GetIndices();
        const u32 vertexCount = buffer.GetVertexCount();
        return Arrays{std::vector<Vector3>(positions, positions + vertexCount),
                      std::vector<Vector3>(normals, normals + vertexCount),
                      std::vector<u32>(indices, indices + buffer.GetIndexCount())};
    }

    std::vector<Vector3> positions{Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(1, 1, 0), Vector3(0, 1, 0)};
    // The last two normals differ from the first two, so mixed-up vertices show even where
    // positions agree.
    std::vector<Vector3> normals{Vector3(0, 0, 1), Vector3(0, 0, 1), Vector3(0, 1, 0), Vector3(1, 0, 0)};
    std::vector<u32> indices{0, 1, 2, 0, 2, 3};
    QuadElement element;
    GeometryAccum accum;
    OpenGLRecorder recorder;
    RefPointer<OpenGLRender> render;
};

TEST_F(MergedBatchWriterTest, SlicesFillTheBufferAsOneWholeWriteWould)
{
    // Slices of 8 vertices hold two quads each; 1, 2, 5 and 6 quads end a slice anywhere.
    for (u32 quads : {1u, 2u, 5u, 6u})
    {
        SCOPED_TRACE(quads);
        GeometryAccum::AccumulatedPatch batch = Place(quads);
        RefPointer<VertexBuffer> buffer = Make(batch.vertexCount, batch.indexCount);
        ASSERT_TRUE(buffer);
        // Making the buffer may upload as well; clearing here leaves only the writer's own calls
        // to count.
        recorder.ClearCalls();
        MergedBatchWriter writer(8);
        ASSERT_TRUE(writer.Write(accum, batch, MergedBatchWriter::Layout(), *buffer));

        // Five quads are 20 vertices, cut into slices of 8, 8 and 4: (5 + 1) / 2 = 3 slices with 3
        // uploads each, so 9 calls. The indices must match the whole write too, so a later slice
        // can't number its vertices from its own start.
        const Arrays expected = WrittenAtOnce(batch);
        const Arrays written = ReadBack(*buffer);
        EXPECT_EQ(expected.positions, written.positions);
        EXPECT_EQ(expected.normals, written.normals);
        EXPECT_EQ(expected.indices, written.indices);
        // Positions, normals and indices of each slice.
        EXPECT_EQ(3 * ((quads + 1) / 2), recorder.CountCalls("glBufferSubData"));
    }
}

TEST_F(MergedBatchWriterTest, APatchLargerThanASliceGetsASliceOfItsOwn)
{
    GeometryAccum::AccumulatedPatch batch = Place(3);
    RefPointer<VertexBuffer> buffer = Make(batch.vertexCount, batch.indexCount);
    ASSERT_TRUE(buffer);
    recorder.ClearCalls();
    // A quad has 4 vertices, one more than the slice allows. It is neither split nor refused:
    // three quads give three slices and 3 * 3 = 9 uploads.
    MergedBatchWriter writer(3);
    ASSERT_TRUE(writer.Write(accum, batch, MergedBatchWriter::Layout(), *buffer));
    EXPECT_EQ(WrittenAtOnce(batch).positions, ReadBack(*buffer).positions);
    EXPECT_EQ(9u, recorder.CountCalls("glBufferSubData"));
}

TEST_F(MergedBatchWriterTest, ABufferTooSmallForTheBatchRefusesIt)
{
    GeometryAccum::AccumulatedPatch batch = Place(4);
    // Room for 12 vertices against the batch's 16, while the indices would fit, so the vertex
    // count alone causes the refusal.
    RefPointer<VertexBuffer> buffer = Make(batch.vertexCount - 4, batch.indexCount);
    ASSERT_TRUE(buffer);
    MergedBatchWriter writer(8);
    EXPECT_FALSE(writer.Write(accum, batch, MergedBatchWriter::Layout(), *buffer));
}

TEST_F(MergedBatchWriterTest, ATexturedBatchIsWrittenWholeWithItsCoordinates)
{
    GeometryAccum::AccumulatedPatch batch = Place(3);
    VertexBuffer::CreateArgs args;
    args.vertexCount = batch.vertexCount;
    args.indexCount = batch.indexCount;
    args.normals = true;
    args.textureCoordinateComponents.Append(2);
    RefPointer<VertexBuffer> buffer = render->GetObjectFactory()->Make<VertexBuffer>(&args);
    ASSERT_TRUE(buffer);
    recorder.ClearCalls();
    // Slices of 4 would cut this batch in three, but a textured batch ignores the limit and goes
    // out in one piece, hence one upload for each kind of data.
    MergedBatchWriter writer(4);
    MergedBatchWriter::Layout layout;
    layout.textured = true;
    ASSERT_TRUE(writer.Write(accum, batch, layout, *buffer));
    EXPECT_EQ(WrittenAtOnce(batch).indices, ReadBack(*buffer).indices);
    // Positions, normals, coordinates and indices, once each.
    EXPECT_EQ(4u, recorder.CountCalls("glBufferSubData"));
}

} // namespace
