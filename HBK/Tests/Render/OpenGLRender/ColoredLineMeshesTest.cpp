/*
 * Checks the ready-made cube, triangle and axes geometry by reading the buffers back and comparing
 * them with literal values. The fixture starts a renderer on a recorder's dispatch table, the
 * creation functions build buffers or meshes through it, and Read copies a buffer into plain
 * vectors. The last test also uses a renderer with an empty object factory, where creation must
 * give null.
 */
#include "Render/OpenGLRender/ColoredLineMeshes.h"

#include "Base/ObjectFactory.h"
#include "Render/OpenGLRender/Mesh.h"
#include "Render/OpenGLRender/OpenGLRender.h"
#include "Render/OpenGLRender/OpenGLVertexBuffer.h"
#include "Render/OpenGLRender/OpenGLVertexBufferVBO.h"
#include "Render/OpenGLRender/WireframeMaterial.h"
#include "RenderTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

using namespace VARO;
using namespace VARO::Testing;

namespace {

// A renderer whose object factory makes nothing.
class RenderWithoutFactory : public OpenGLRender
{
public:
    explicit RenderWithoutFactory(const OpenGLDispatch& dispatch) : OpenGLRender(0, dispatch) {}
    // Hands out a plain pointer, which the member below keeps alive as long as the renderer.
    ObjectFactory* GetObjectFactory() const override { return emptyFactory.Get(); }

private:
    RefPointer<ObjectFactory> emptyFactory = RefPointer<ObjectFactory>(Make<ObjectFactory>());
};

// Holds copies, so it can be compared without touching the buffer again. A default one, with
// everything empty, is what a failed read returns.
struct Contents
{
    GLenum primitive = 0;
    bool bufferObjects = false;
    std::vector<float> positions;
    std::vector<u32> indices;
    std::vector<float> colours;
};

Contents Read(VertexBuffer* buffer)
{
    Contents contents;
    // A null buffer also gives null here, so it is reported as a failure and not dereferenced.
    auto* opengl = dynamic_cast<OpenGLVertexBuffer*>(buffer);
    if (opengl == nullptr)
    {
        // Records the failure and carries on. The fatal assertions cannot be used in a function
        // that returns a value.
        ADD_FAILURE() << "not an OpenGL vertex buffer";
        return contents;
    }
    contents.primitive = opengl->GetPrimitive();
    contents.bufferObjects = dynamic_cast<OpenGLVertexBufferVBO*>(buffer) != nullptr;
    u32 stride = 0;
    const float* positions = buffer->GetPositions(stride, 0);
    // The stride is in bytes, so the division turns it into a count of floats: with a stride of
    // 12, vertex 2 starts at float 6. A null pointer ends the loop at once and leaves the list
    // empty.
    for (u32 i = 0; positions && i < buffer->GetVertexCount(); ++i)
        for (u32 c = 0; c < 3; ++c)
            contents.positions.push_back(positions[i * stride / sizeof(float) + c]);
    const u32* indices = buffer->GetIndices();
    contents.indices.assign(indices, indices + buffer->GetIndexCount());
    // This overwrites the stride, so the positions must already have been copied.
    const float* colours = buffer->GetColors(stride);
    for (u32 i = 0; colours && i < buffer->GetVertexCount(); ++i)
        for (u32 c = 0; c < 4; ++c)
            contents.colours.push_back(colours[i * stride / sizeof(float) + c]);
    return contents;
}

// The colour list expected when count vertices in a row share one colour, four floats for each.
std::vector<float> Repeat(const Color& colour, u32 count)
{
    std::vector<float> colours;
    for (u32 i = 0; i < count; ++i)
        colours.insert(colours.end(), {colour.r, colour.g, colour.b, colour.a});
    return colours;
}

class ColoredLineMeshesTest : public ::testing::Test
{
protected:
    ColoredLineMeshesTest()
    {
        // The driver's answers are set up before Initialize, which has to succeed with them.
        AnswerAsCapableDriver(recorder);
        render = new OpenGLRender(0, recorder.GetDispatch());
        EXPECT_TRUE(render->Initialize());
    }
    ~ColoredLineMeshesTest() override { render->Shutdown(); }

    // Members are destroyed in reverse order, so the fixture lets go of the renderer before the
    // recorder whose dispatch it was given.
    PreferencesScope preferences;
    OpenGLRecorder recorder;
    RefPointer<OpenGLRender> render;
};

const Color kRed(1.0f, 0.0f, 0.0f, 1.0f);
// The alpha of 0.5 differs from the other colours, so a lost or fixed alpha would show.
const Color kGreen(0.0f, 1.0f, 0.0f, 0.5f);
const Color kBlue(0.0f, 0.0f, 1.0f, 1.0f);

} // namespace

TEST_F(ColoredLineMeshesTest, TheWireCubeIsTwelveEdgesOfTheUnitCube)
{
    for (bool dynamic : {false, true})
    {
        RefPointer<VertexBuffer> cube(CreateWireCubeVertexBuffer(render.Get(), kRed, dynamic));
        ASSERT_TRUE(cube);
        const Contents contents = Read(cube.Get());
        EXPECT_EQ(contents.primitive, static_cast<GLenum>(GL_LINES));
        // Only the static cube is expected in buffer objects.
        EXPECT_EQ(contents.bufferObjects, !dynamic);
        // Corners 0 to 3 go round the square at z = 0, and 4 to 7 go round the one at z = 1 in the
        // same order.
        EXPECT_EQ(contents.positions, (std::vector<float>{0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 0, 0, 1, 1, 0, 1, 1, 1,
                                                          1, 0, 1, 1}));
        // Each pair is one edge: four round the first square, four round the second, then four
        // joining corner n to n + 4.
        EXPECT_EQ(contents.indices, (std::vector<u32>{0, 1, 1, 2, 2, 3, 3, 0, 4, 5, 5, 6, 6, 7, 7, 4, 0, 4, 1, 5, 2, 6,
                                                      3, 7}));
        EXPECT_EQ(contents.colours, Repeat(kRed, 8));
    }
}

TEST_F(ColoredLineMeshesTest, TheTriangleLiesOnTheUnitCircleAndTheAxesHaveOneColourEach)
{
    RefPointer<VertexBuffer> triangle(CreateTriangleVertexBuffer(render.Get(), kGreen));
    ASSERT_TRUE(triangle);
    const Contents corners = Read(triangle.Get());
    EXPECT_EQ(corners.primitive, static_cast<GLenum>(GL_TRIANGLE_STRIP));
    EXPECT_TRUE(corners.bufferObjects);
    // Corners at 0, 120 and 240 degrees in the plane y = 0, as (cos, 0, sin): 120 degrees gives
    // (-0.5, 0, 0.866).
    const float expected[] = {1.0f, 0.0f, 0.0f, -0.5f, 0.0f, 0.8660254f, -0.5f, 0.0f, -0.8660254f};
    // Must stop the test on a mismatch, because the loop below indexes all nine values.
    ASSERT_EQ(corners.positions.size(), 9u);
    for (size_t i = 0; i < 9; ++i)
        EXPECT_FLOAT_EQ(corners.positions[i], expected[i]) << i;
    EXPECT_EQ(corners.indices, (std::vector<u32>{0, 1, 2}));
    EXPECT_EQ(corners.colours, Repeat(kGreen, 3));

    RefPointer<VertexBuffer> axes(CreateAxesVertexBuffer(render.Get(), kRed, kGreen, kBlue, true));
    ASSERT_TRUE(axes);
    const Contents lines = Read(axes.Get());
    EXPECT_EQ(lines.primitive, static_cast<GLenum>(GL_LINES));
    EXPECT_FALSE(lines.bufferObjects);
    // The origin appears three times because colours belong to vertices, and each axis needs its
    // own start point to be one colour throughout.
    EXPECT_EQ(lines.positions, (std::vector<float>{0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1}));
    EXPECT_EQ(lines.indices, (std::vector<u32>{0, 1, 2, 3, 4, 5}));
    std::vector<float> colours = Repeat(kRed, 2);
    for (const Color& colour : {kGreen, kBlue})
        for (float channel : Repeat(colour, 2))
            colours.push_back(channel);
    EXPECT_EQ(lines.colours, colours);
}

TEST_F(ColoredLineMeshesTest, MeshesPairTheMaterialWithTheirBufferOrAreNotMadeWithoutOne)
{
    // All three meshes are given this one material, and each must return the same pointer.
    RefPointer<Material> material = Make<WireframeMaterial>(MaterialColor());
    RefPointer<SingleMesh> meshes[] = {
        RefPointer<SingleMesh>(CreateWireCubeMesh(render.Get(), kRed, material.Get(), false)),
        RefPointer<SingleMesh>(CreateTriangleMesh(render.Get(), kRed, material.Get())),
        RefPointer<SingleMesh>(CreateAxesMesh(render.Get(), kRed, kGreen, kBlue, material.Get(), false)),
    };
    const u32 vertexCounts[] = {8, 3, 6};
    for (size_t i = 0; i < 3; ++i)
    {
        ASSERT_TRUE(meshes[i]) << i;
        EXPECT_EQ(meshes[i]->GetMaterial(), material.Get());
        // Fatal, since the next line dereferences the buffer.
        ASSERT_NE(meshes[i]->GetVertexBuffer(), nullptr);
        EXPECT_EQ(meshes[i]->GetVertexBuffer()->GetVertexCount(), vertexCounts[i]);
    }

    // It shares the recorder's dispatch but is not initialized. The mesh functions must pass on
    // the missing buffer as null instead of returning a mesh without one.
    RefPointer<RenderWithoutFactory> bare = Make<RenderWithoutFactory>(recorder.GetDispatch());
    EXPECT_EQ(CreateWireCubeVertexBuffer(bare.Get(), kRed, false), nullptr);
    EXPECT_EQ(CreateWireCubeMesh(bare.Get(), kRed, material.Get(), false), nullptr);
    EXPECT_EQ(CreateTriangleMesh(bare.Get(), kRed, material.Get()), nullptr);
    EXPECT_EQ(CreateAxesMesh(bare.Get(), kRed, kGreen, kBlue, material.Get(), true), nullptr);
    // Shut down by hand, as the fixture's destructor only does this for its own renderer.
    bare->Shutdown();
}
