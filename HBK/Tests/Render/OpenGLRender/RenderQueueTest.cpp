/*
 * Checks how the render queue sorts meshes into lists, in which order it draws them, and which
 * OpenGL state calls surround the draws. Fake materials answer the questions by which the queue
 * picks a list, and named meshes write a line into the same recorder that receives the OpenGL
 * calls, so one list of strings shows draws and state changes in their true order. Tests add
 * entries, call Draw and compare that list; entries stay queued until Clear, so a test that fills
 * the queue again clears it first.
 */
#include "Render/OpenGLRender/RenderQueue.h"

#include "Render/OpenGLRender/Material.h"
#include "Render/OpenGLRender/OpenGLRender.h"
#include "RenderTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace VARO;
using namespace VARO::Testing;
using Call = OpenGLRecorder;

namespace {

// Answers from fixed flags, and does nothing when applied or unapplied, so the recorded state
// calls come from the queue and the renderer and not from a material.
class FakeMaterial : public Material
{
public:
    // The last flag defaults to false, so only a test that asks for it meets the path that draws
    // without blending.
    FakeMaterial(bool opaque, bool decal, bool opaqueAtFullAlpha = false)
        : isOpaque(opaque), isDecal(decal), fullAlpha(opaqueAtFullAlpha)
    {
    }
    bool IsOpaque() const override { return isOpaque; }
    bool IsDecal() const override { return isDecal; }
    bool IsOpaqueAtFullAlpha() const override { return fullAlpha; }
    void Apply(Render*) override {}
    void Unapply(Render*) override {}

    bool isOpaque;
    bool isDecal;
    bool fullAlpha;
};

// Writes "draw <name> alpha <render alpha>" into the recorder when drawn, so
// the draws show among the OpenGL calls around them.
class NamedMesh : public Mesh
{
public:
    NamedMesh(std::string meshName, Material* meshMaterial, int* destroyed = nullptr)
        : Mesh(meshMaterial), name(std::move(meshName)), destroyedCount(destroyed)
    {
    }
    // Lets a test see when the last reference to the mesh is dropped. The counter belongs to the
    // test and must outlive the mesh.
    ~NamedMesh() override
    {
        if (destroyedCount)
            ++*destroyedCount;
    }
    void Draw(Render* render, float depth, bool useMaterials) override
    {
        Mesh::Draw(render, depth, useMaterials);
        // Recorded after the base class has drawn, so the line follows any calls the base makes.
        // Three characters of the alpha are kept: 0.7 prints as 0.700000 and becomes 0.7.
        OpenGLRecorder::Active().Record("draw " + name + " alpha " + std::to_string(render->GetAlpha()).substr(0, 3));
    }

    std::string name;
    int* destroyedCount;
};

class RenderQueueTest : public ::testing::Test
{
protected:
    // The driver's answers are set before the renderer is made, and the calls from its
    // construction are dropped, so every test starts with an empty record.
    RenderQueueTest()
    {
        AnswerAsCapableDriver(recorder);
        render = new OpenGLRender(0, recorder.GetDispatch());
        queue = render->GetRenderQueue(0);
        recorder.ClearCalls();
    }
    // Runs before the members are released, so the renderer shuts down while the recorder still
    // exists.
    ~RenderQueueTest() override { render->Shutdown(); }

    // The recorded calls without the matrix loads every draw makes.
    std::vector<std::string> Calls() const
    {
        std::vector<std::string> calls;
        for (const std::string& call : recorder.GetCalls())
        {
            // Searching backwards from place 0 can match only at the start, so this keeps the
            // calls that do not begin with either matrix function.
            if (call.rfind("glMatrixMode", 0) != 0 && call.rfind("glLoadMatrixf", 0) != 0)
                calls.push_back(call);
        }
        return calls;
    }
    std::vector<std::string> Draws() const
    {
        std::vector<std::string> draws;
        for (const std::string& call : Calls())
        {
            // Cuts out the name: in "draw o1 alpha 1.0" the next space after place 5 is at 7,
            // which leaves two characters. A mesh name with a space would be cut short, so drawn
            // meshes have none.
            if (call.rfind("draw ", 0) == 0)
                draws.push_back(call.substr(5, call.find(' ', 5) - 5));
        }
        return draws;
    }

    PreferencesScope preferences;
    OpenGLRecorder recorder;
    RefPointer<OpenGLRender> render;
    RenderQueue* queue = nullptr;
    Matrix3D world;
    RefPointer<FakeMaterial> opaque = Make<FakeMaterial>(true, false);
    RefPointer<FakeMaterial> opaqueDecal = Make<FakeMaterial>(true, true);
    RefPointer<FakeMaterial> decal = Make<FakeMaterial>(false, true);
    RefPointer<FakeMaterial> transparent = Make<FakeMaterial>(false, false);
};

// Looks at the unfiltered calls, so not even a matrix load or a state change is allowed when there
// is nothing to draw.
TEST_F(RenderQueueTest, AnEmptyQueueDrawsNothing)
{
    queue->Draw(0.1f, true, true);
    EXPECT_TRUE(recorder.GetCalls().empty());
}

TEST_F(RenderQueueTest, EntriesGoToTheListTheirMaterialAsksFor)
{
    struct Case
    {
        const char* name;
        Material* material;
        int how; // 0 Add, 1 AddFaded, 2 AddFaded forced transparent, 3 AddTransparent
        RenderQueue::ListKind list;
    };
    // A missing material counts as opaque. Forcing transparency moves an opaque mesh from the
    // faded opaque list to the faded transparent one, but a decal stays with the faded decals even
    // when its material is opaque.
    const Case cases[] = {
        {"no material", nullptr, 0, RenderQueue::kOpaque},
        {"no material, faded", nullptr, 1, RenderQueue::kFadedOpaque},
        {"opaque", opaque.Get(), 0, RenderQueue::kOpaque},
        {"decal", decal.Get(), 0, RenderQueue::kDecal},
        {"transparent", transparent.Get(), 0, RenderQueue::kTransparent},
        {"opaque decal forced", opaqueDecal.Get(), 2, RenderQueue::kFadedDecal},
        {"opaque forced", opaque.Get(), 2, RenderQueue::kFadedTransparent},
        {"decal faded", decal.Get(), 1, RenderQueue::kFadedDecal},
        {"opaque added as transparent", opaque.Get(), 3, RenderQueue::kTransparent},
    };
    for (const Case& c : cases)
    {
        RefPointer<NamedMesh> mesh = Make<NamedMesh>(c.name, c.material);
        if (c.how == 0)
            queue->Add(mesh.Get(), world, 1.0f, 0, 1.0f);
        else if (c.how == 3)
            queue->AddTransparent(mesh.Get(), world, 1.0f, 0, 1.0f);
        else
            queue->AddFaded(mesh.Get(), world, 1.0f, 0, 1.0f, c.how == 2);
        // Goes through every list, not just the expected one, so an entry that landed in two lists
        // would be noticed.
        for (int list = 0; list < RenderQueue::kListCount; ++list)
        {
            const auto& entries = queue->GetList(static_cast<RenderQueue::ListKind>(list));
            EXPECT_EQ(entries.GetSize(), list == c.list ? 1u : 0u) << c.name << " list " << list;
        }
        // Each case counts from empty lists, so the entry has to go before the next case starts.
        queue->Clear();
    }
}

// The fourth argument of Add outranks depth. Opaque entries run upwards by it and then by depth,
// so o1 comes last although it is nearest; blended entries run downwards by both, so t1 comes
// first.
TEST_F(RenderQueueTest, SortingPutsOpaqueFrontToBackAndBlendedBackToFront)
{
    RefPointer<FakeMaterial> laterOpaque = Make<FakeMaterial>(true, false);
    RefPointer<NamedMesh> o0 = Make<NamedMesh>("o0", opaque.Get());
    RefPointer<NamedMesh> o1 = Make<NamedMesh>("o1", opaque.Get());
    RefPointer<NamedMesh> oNear = Make<NamedMesh>("oNear", opaque.Get());
    RefPointer<NamedMesh> oLater = Make<NamedMesh>("oLater", laterOpaque.Get());
    RefPointer<NamedMesh> oEarlier = Make<NamedMesh>("oEarlier", opaque.Get());
    RefPointer<NamedMesh> t0 = Make<NamedMesh>("t0", transparent.Get());
    RefPointer<NamedMesh> t1 = Make<NamedMesh>("t1", transparent.Get());
    RefPointer<NamedMesh> tFar = Make<NamedMesh>("tFar", transparent.Get());
    queue->Add(o1.Get(), world, 1.0f, 1, 1.0f);
    queue->Add(o0.Get(), world, 5.0f, 0, 1.0f);
    queue->Add(oNear.Get(), world, 2.0f, 0, 1.0f);
    // This mesh and the next differ in material but not in depth. Sorted, the one whose material
    // was made first is drawn first, although it was queued second.
    queue->Add(oLater.Get(), world, 7.0f, 0, 1.0f);
    queue->Add(oEarlier.Get(), world, 7.0f, 0, 1.0f);
    queue->Add(t0.Get(), world, 9.0f, 0, 1.0f);
    queue->Add(tFar.Get(), world, 20.0f, 0, 1.0f);
    queue->Add(t1.Get(), world, 1.0f, 1, 1.0f);

    // The unsorted draw comes first and shows the order of adding, with the opaque list ahead of
    // the transparent one. The sorted draw then uses the same entries, as nothing has been
    // cleared.
    queue->Draw(0.1f, false, true);
    EXPECT_EQ(Draws(), (std::vector<std::string>{"o1", "o0", "oNear", "oLater", "oEarlier", "t0", "tFar", "t1"}));
    recorder.ClearCalls();
    queue->Draw(0.1f, true, true);
    EXPECT_EQ(Draws(), (std::vector<std::string>{"oNear", "o0", "oEarlier", "oLater", "o1", "t1", "tFar", "t0"}));
}

// Compares the whole sequence, so a missing restore fails and so does a needless extra call. The
// alpha in the draw line shows that the entry's 0.7 reached the renderer.
TEST_F(RenderQueueTest, BlendedListsDrawWithoutDepthWritesAndRestoreThem)
{
    RefPointer<NamedMesh> d = Make<NamedMesh>("d", decal.Get());
    queue->Add(d.Get(), world, 1.0f, 0, 0.7f);
    queue->Draw(0.1f, true, false);
    EXPECT_EQ(Calls(), (std::vector<std::string>{Call::Call("glEnable", GL_BLEND),
                                                 Call::Call("glBlendFunc", GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA),
                                                 Call::Call("glDepthMask", 0), "draw d alpha 0.7",
                                                 Call::Call("glDepthMask", 1), Call::Call("glDisable", GL_BLEND)}));
}

// Blending an opaque fragment of alpha 1 changes nothing but costs a read of every pixel under
// it: such entries draw with blending off, the others as the state stood, which comes back.
TEST_F(RenderQueueTest, OpaqueEntriesAtFullAlphaDrawWithoutBlending)
{
    RefPointer<FakeMaterial> full = Make<FakeMaterial>(true, false, true);
    RefPointer<NamedMesh> a = Make<NamedMesh>("a", full.Get());
    RefPointer<NamedMesh> b = Make<NamedMesh>("b", full.Get());
    RefPointer<NamedMesh> c = Make<NamedMesh>("c", opaque.Get());
    RefPointer<NamedMesh> d = Make<NamedMesh>("d", full.Get());
    // The queue is filled the same way twice, once with blending on and once with it off. The
    // rising depths keep the order a, b, c, d when sorted.
    const auto queueAll = [&] {
        queue->Add(a.Get(), world, 1.0f, 0, 1.0f);
        queue->Add(b.Get(), world, 2.0f, 0, 1.0f);
        queue->Add(c.Get(), world, 3.0f, 0, 1.0f);
        queue->Add(d.Get(), world, 4.0f, 0, 0.5f);
    };
    render->EnableBlending(true);
    queueAll();
    recorder.ClearCalls();
    queue->Draw(0.1f, true, true);
    // Blending goes off once for a and b together, not once for each. It returns for c, whose
    // material lacks the flag, and stays on for d, whose material has it but whose alpha is 0.5.
    EXPECT_EQ(Calls(), (std::vector<std::string>{Call::Call("glDisable", GL_BLEND), "draw a alpha 1.0",
                                                 "draw b alpha 1.0", Call::Call("glEnable", GL_BLEND),
                                                 "draw c alpha 1.0", "draw d alpha 0.5"}));
    EXPECT_TRUE(render->IsBlendingEnabled());

    queue->Clear();
    render->EnableBlending(false);
    queueAll();
    recorder.ClearCalls();
    queue->Draw(0.1f, true, true);
    EXPECT_EQ(Draws(), (std::vector<std::string>{"a", "b", "c", "d"}));
    // Four calls are the four draw lines themselves, so no blend switch was recorded at all.
    EXPECT_EQ(Calls().size(), 4u) << "with blending off nothing changes";
    EXPECT_FALSE(render->IsBlendingEnabled());
}

// The mesh is drawn twice. The first pass has every colour channel masked off and fills only the
// depth buffer, so the blended second pass does not show the mesh's own hidden surfaces through
// its front.
TEST_F(RenderQueueTest, FadedMeshesDrawDepthFirstThenBlendedColour)
{
    RefPointer<NamedMesh> a = Make<NamedMesh>("a", opaque.Get());
    queue->AddFaded(a.Get(), world, 1.0f, 0, 0.5f, false);
    queue->Draw(0.1f, true, true);
    // Colour and alpha masks change in separate steps, hence two calls on the way in and two on
    // the way out. Blending starts only once the full mask is back.
    EXPECT_EQ(Calls(), (std::vector<std::string>{Call::Call("glColorMask", 0, 0, 0, 1),
                                                 Call::Call("glColorMask", 0, 0, 0, 0), "draw a alpha 0.5",
                                                 Call::Call("glColorMask", 0, 0, 0, 1),
                                                 Call::Call("glColorMask", 1, 1, 1, 1), Call::Call("glEnable", GL_BLEND),
                                                 Call::Call("glBlendFunc", GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA),
                                                 "draw a alpha 0.5", Call::Call("glDisable", GL_BLEND)}));
    // The entry's alpha of 0.5 and its material must not leak into whatever is drawn next.
    EXPECT_EQ(render->GetAlpha(), 1.0f);
    EXPECT_EQ(render->GetMaterial(), nullptr);
}

TEST_F(RenderQueueTest, EntriesStayUntilClearReleasesThem)
{
    int destroyed = 0;
    // No reference is kept here, so the queue's own is the only one and the counter shows exactly
    // when the queue lets go.
    queue->Add(new NamedMesh("only", nullptr, &destroyed), world, 1.0f, 0, 1.0f);
    queue->Draw(0.1f, false, true);
    queue->Draw(0.1f, false, true);
    EXPECT_EQ(Draws(), (std::vector<std::string>{"only", "only"}));
    EXPECT_EQ(destroyed, 0);
    queue->Clear();
    EXPECT_EQ(destroyed, 1);
    // Clear empties the list but keeps its storage, so refilling it up to the default reserve
    // needs no new allocation.
    EXPECT_GE(queue->GetList(RenderQueue::kOpaque).GetCapacity(), RenderQueue::kDefaultReserve);
}

} // namespace
