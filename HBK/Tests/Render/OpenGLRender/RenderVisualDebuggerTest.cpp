/*
 * Checks a visual debugger that keeps points, lines and triangles under a section and an id and
 * queues their meshes when a frame is rendered. The fixture runs an OpenGLRender on a recorder's
 * dispatch table, so tests can see which OpenGL calls were made. Frame() renders once into a
 * CapturingQueue and hands back the queued meshes, while OnWorker() issues requests from a second
 * thread and waits for it. Requests from the main thread act at once; those from a worker show up
 * in the next Frame().
 */
#include "Render/OpenGLRender/RenderVisualDebugger.h"

#include "Base/Geometry/Matrix3D.h"
#include "Base/ObjectFactory.h"
#include "Render/OpenGLRender/MaterialColor.h"
#include "Render/OpenGLRender/Mesh.h"
#include "Render/OpenGLRender/OpenGLRender.h"
#include "Render/OpenGLRender/OpenGLVertexBuffer.h"
#include "Render/OpenGLRender/RenderQueue.h"
#include "Render/OpenGLRender/WireframeMaterial.h"
#include "RenderTestSupport.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace VARO;
using namespace VARO::Testing;

namespace {

constexpr u32 kScene = 0x6D736462; // "msdb"
constexpr u32 kConnections = 0x636F6E6E; // "conn"

// Keeps what the debugger queues, holding a reference to each mesh.
class CapturingQueue : public RenderQueue
{
public:
    explicit CapturingQueue(Render* queueRender) : RenderQueue(queueRender, 16) {}
    void Add(Mesh* mesh, const Matrix3D&, float depth, s32 layer, float alpha) override
    {
        EXPECT_EQ(depth, 0.0f);
        EXPECT_EQ(layer, 0);
        EXPECT_EQ(alpha, 1.0f);
        meshes.push_back(RefPointer<Mesh>(mesh));
    }
    std::vector<RefPointer<Mesh>> meshes;
};

// A renderer whose object factory makes nothing.
class RenderWithoutBuffers : public OpenGLRender
{
public:
    explicit RenderWithoutBuffers(const OpenGLDispatch& dispatch) : OpenGLRender(0, dispatch) {}
    ObjectFactory* GetObjectFactory() const override { return emptyFactory.Get(); }

private:
    RefPointer<ObjectFactory> emptyFactory = RefPointer<ObjectFactory>(Make<ObjectFactory>());
};

// Reads a mesh's vertex positions as a flat x, y, z list. A mesh of another type or without a
// vertex buffer gives an empty list, so a comparison fails instead of crashing.
std::vector<float> Positions(Mesh* mesh)
{
    std::vector<float> positions;
    auto* single = dynamic_cast<SingleMesh*>(mesh);
    if (single == nullptr || single->GetVertexBuffer() == nullptr)
        return positions;
    VertexBuffer* buffer = single->GetVertexBuffer();
    u32 stride = 0;
    const float* data = buffer->GetPositions(stride, 0);
    // The stride is in bytes while data counts floats: with a stride of 12, vertex 2 starts at 2 *
    // 12 / 4 = 6.
    for (u32 i = 0; data && i < buffer->GetVertexCount(); ++i)
        for (u32 c = 0; c < 3; ++c)
            positions.push_back(data[i * stride / sizeof(float) + c]);
    return positions;
}

class RenderVisualDebuggerTest : public ::testing::Test
{
protected:
    RenderVisualDebuggerTest()
    {
        AnswerAsCapableDriver(recorder);
        render = new OpenGLRender(0, recorder.GetDispatch());
        EXPECT_TRUE(render->Initialize());
        material = new WireframeMaterial(MaterialColor());
        debugger = new RenderVisualDebugger(render.Get(), material.Get());
    }
    ~RenderVisualDebuggerTest() override
    {
        // The debugger goes first, so it lets go of its meshes while the renderer is still
        // running. Member destruction would come only after Shutdown().
        debugger = nullptr;
        render->Shutdown();
    }

    // What one frame draws.
    std::vector<RefPointer<Mesh>> Frame()
    {
        CapturingQueue queue(render.Get());
        debugger->Render(&queue, Matrix3D());
        // The returned copy holds its own references, and the queue's go when this function ends.
        // The reference-count checks below depend on that.
        return queue.meshes;
    }

    template <class Work>
    static void OnWorker(Work work)
    {
        std::thread worker(work);
        // Joining here keeps the tests repeatable: the work is complete on return, and only the
        // calling thread differs from a direct call.
        worker.join();
    }

    PreferencesScope preferences;
    OpenGLRecorder recorder;
    RefPointer<OpenGLRender> render;
    RefPointer<Material> material;
    RefPointer<RenderVisualDebugger> debugger;
    const Vector3 origin;
    const Vector3 x = Vector3(1, 0, 0);
    const Color red = Color(1.0f, 0.0f, 0.0f, 1.0f);
};

} // namespace

TEST_F(RenderVisualDebuggerTest, NewIdsFollowTheLargestInTheirSection)
{
    // Id 0 asks for a new id, the largest in the section plus one. Removing 2 leaves 1 as the
    // largest, so 2 is given out again.
    EXPECT_EQ(debugger->AddLine(kScene, 0, origin, x, red), 1u);
    EXPECT_EQ(debugger->AddLine(kScene, 0, origin, x, red), 2u);
    debugger->RemoveShape(kScene, 2);
    EXPECT_EQ(debugger->AddLine(kScene, 0, origin, x, red), 2u);

    // An id chosen by the caller is kept and raises the next one: after 7 come 8 and 9.
    EXPECT_EQ(debugger->AddPoint(kConnections, 7, origin, red, 1.0f), 7u);
    EXPECT_EQ(debugger->AddPoint(kConnections, 0, origin, red, 1.0f), 8u);
    EXPECT_EQ(debugger->CreateShapeId(kConnections), 9u);
    // Adding to an existing id replaces its shape.
    EXPECT_EQ(debugger->AddLine(kConnections, 7, origin, x, red), 7u);
    // Shape 9 has no mesh yet.
    EXPECT_EQ(Frame().size(), 4u);
}

TEST_F(RenderVisualDebuggerTest, MarkersLinesAndTrianglesHaveTheirOutlines)
{
    debugger->AddPoint(kScene, 0, Vector3(1, 2, 3), red, 0.5f);
    debugger->AddLine(kScene, 0, origin, x, red);
    debugger->AddTriangle(kScene, 0, origin, x, Vector3(0, 1, 0), red);
    const std::vector<RefPointer<Mesh>> drawn = Frame();
    ASSERT_EQ(drawn.size(), 3u);
    // A point is drawn as two crosses of four line ends each, the first in the plane z = 3 and the
    // second in y = 2. Each end lies 0.5 from the centre (1, 2, 3) along two axes.
    EXPECT_EQ(Positions(drawn[0].Get()), (std::vector<float>{1.5f, 2.5f, 3, 0.5f, 1.5f, 3, 1.5f, 1.5f, 3, 0.5f, 2.5f, 3,
                                                             1.5f, 2, 3.5f, 0.5f, 2, 2.5f, 1.5f, 2, 2.5f, 0.5f, 2, 3.5f}));
    EXPECT_EQ(drawn[0]->GetMaterial(), material.Get());
    EXPECT_EQ(Positions(drawn[1].Get()), (std::vector<float>{0, 0, 0, 1, 0, 0}));
    EXPECT_EQ(drawn[1]->GetMaterial(), material.Get());

    auto* triangle = dynamic_cast<SingleMesh*>(drawn[2].Get());
    ASSERT_NE(triangle, nullptr);
    auto* outline = dynamic_cast<OpenGLVertexBuffer*>(triangle->GetVertexBuffer());
    ASSERT_NE(outline, nullptr);
    EXPECT_EQ(outline->GetPrimitive(), static_cast<GLenum>(GL_LINE_STRIP));
    const u32* indices = outline->GetIndices();
    EXPECT_EQ(std::vector<u32>(indices, indices + outline->GetIndexCount()), (std::vector<u32>{0, 1, 2, 0}));
    EXPECT_EQ(triangle->GetMaterial(), nullptr);
}

TEST_F(RenderVisualDebuggerTest, AWorkersRequestsWaitForTheNextFrame)
{
    u32 id = 0;
    OnWorker([&] { id = debugger->AddPoint(kScene, 0, origin, red, 1.0f); });
    // The worker gets its id straight away, although the shape itself waits for the frame.
    EXPECT_EQ(id, 1u);
    EXPECT_EQ(Frame().size(), 1u);

    OnWorker([&] {
        debugger->AddPoint(kScene, 2, origin, red, 1.0f);
        debugger->RemoveShape(kScene, 2);
    });
    // Shape 2 was added and removed between two frames, so just shape 1 is left.
    EXPECT_EQ(Frame().size(), 1u);

    OnWorker([&] { debugger->ClearSection(kScene); });
    EXPECT_TRUE(Frame().empty());
}

TEST_F(RenderVisualDebuggerTest, AWorkersAddIsNotBuiltBeforeTheFrame)
{
    recorder.ClearCalls();
    OnWorker([&] { debugger->AddLine(kScene, 0, origin, x, red); });
    // OpenGL objects are made on the main thread only.
    EXPECT_TRUE(recorder.GetCalls().empty());
    EXPECT_EQ(Frame().size(), 1u);
    EXPECT_FALSE(recorder.GetCalls().empty());
    // Built once, drawn every frame.
    recorder.ClearCalls();
    EXPECT_EQ(Frame().size(), 1u);
    EXPECT_TRUE(recorder.GetCalls().empty());
}

TEST_F(RenderVisualDebuggerTest, ClearingASectionFreesItsMeshesAndRestartsItsIds)
{
    debugger->AddPoint(kScene, 0, origin, red, 1.0f);
    debugger->AddLine(kScene, 0, origin, x, red);
    debugger->AddLine(kConnections, 0, origin, x, red);
    std::vector<RefPointer<Mesh>> drawn = Frame();
    ASSERT_EQ(drawn.size(), 3u);

    debugger->ClearSection(kScene);
    // A count of 1 means that drawn holds the last reference. The third mesh belongs to
    // kConnections, so the debugger still holds it as well.
    EXPECT_EQ(drawn[0]->GetRefCount(), 1);
    EXPECT_EQ(drawn[1]->GetRefCount(), 1);
    EXPECT_GT(drawn[2]->GetRefCount(), 1);
    EXPECT_EQ(debugger->AddLine(kScene, 0, origin, x, red), 1u);

    debugger->ClearAll();
    EXPECT_EQ(drawn[2]->GetRefCount(), 1);
    EXPECT_TRUE(Frame().empty());
}

TEST_F(RenderVisualDebuggerTest, AMarkedShapeAddedAgainSurvives)
{
    debugger->AddPoint(kScene, 0, origin, red, 1.0f);
    // The removal and the new add both wait for the same frame. The later add has to win, or shape
    // 1 would vanish.
    OnWorker([&] {
        debugger->RemoveShape(kScene, 1);
        debugger->AddPoint(kScene, 1, origin, red, 1.0f);
    });
    EXPECT_EQ(Frame().size(), 1u);
}

TEST_F(RenderVisualDebuggerTest, AShapeWhoseBufferCannotBeMadeIsNotDrawn)
{
    RefPointer<OpenGLRender> withoutBuffers(new RenderWithoutBuffers(recorder.GetDispatch()));
    ASSERT_TRUE(withoutBuffers->Initialize());
    RefPointer<RenderVisualDebugger> failing(new RenderVisualDebugger(withoutBuffers.Get(), material.Get()));
    // Shape 1 already has a mesh here, and after the failed AddLine that one must not be drawn
    // either. The triangle takes the other path, where a worker's request is built during the
    // frame.
    failing->SetShapeMesh(kScene, 1, Make<SingleMesh>(nullptr, nullptr).Get());
    EXPECT_EQ(failing->AddLine(kScene, 1, origin, x, red), 1u);
    OnWorker([&] { failing->AddTriangle(kScene, 2, origin, x, x, red); });
    CapturingQueue queue(withoutBuffers.Get());
    failing->Render(&queue, Matrix3D());
    EXPECT_TRUE(queue.meshes.empty());
    failing = nullptr;
    withoutBuffers->Shutdown();
}
