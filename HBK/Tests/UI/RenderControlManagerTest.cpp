/*
 * Checks the manager that ties the control tree to the window and the renderer, using a recorder
 * that notes the OpenGL calls. Marked controls lead a tick to request a window repaint, and the
 * paint then draws the tree and leaves it clean. Other tests drive a render context by hand to
 * look at the vertices, textures and state changes of single primitives. Since paints share one
 * quad buffer and one line buffer, a test reads back what the latest draw wrote. Many tests clear
 * the recorder first, so that set-up calls do not count.
 */
#include "UI/RenderControlManager.h"

#include "Base/ObjectFactory.h"
#include "Render/OpenGLRender/OpenGLTexture.h"
#include "RenderControlTestSupport.h"
#include "UI/ControlRenderContext.h"
#include "UI/RenderControl.h"

#include <algorithm>
#include <functional>

using namespace VARO;
using namespace VARO::Testing;
using Call = OpenGLRecorder;

namespace {

using RenderControlManagerTest = RenderControlFixture;

// Draws a filled rectangle at fractional coordinates, twice.
class TwoRectangles : public Control
{
public:
    explicit TwoRectangles(ControlManager* owner) : Control(owner) {}

    void Draw(ControlRenderContext& context) override
    {
        // Asks for the 2D state itself, so this control draws correctly whatever state the one
        // before it left.
        context.SetRenderMode(false);
        context.DrawFilledRectangle(Rect(1.7f, 2.2f, 10.9f, 20.5f), Color::White(), false);
        context.DrawFilledRectangle(Rect(0.0f, 0.0f, 5.0f, 5.0f), Color::White(), false);
        Control::Draw(context);
    }
};

// Switches to the scene state, as the building view does.
class SceneLike : public Control
{
public:
    explicit SceneLike(ControlManager* owner) : Control(owner) {}

    void Draw(ControlRenderContext& context) override
    {
        // The 3D state is left switched on after drawing, which forces the next flat control to
        // restore its own.
        context.SetRenderMode(true);
        Control::Draw(context);
    }
};

TEST_F(RenderControlManagerTest, InitializeMakesTheSharedBuffers)
{
    VertexBuffer* quad = manager->GetQuadBuffer();
    VertexBuffer* line = manager->GetLineBuffer();
    ASSERT_NE(quad, nullptr);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(quad->GetMaxVertexCount(), 4u);
    EXPECT_EQ(quad->GetIndexCount(), 4u);
    EXPECT_EQ(quad->GetTextureCoordinateSetCount(), 1u);
    EXPECT_EQ(line->GetMaxVertexCount(), 2u);
    EXPECT_EQ(line->GetTextureCoordinateSetCount(), 1u);
    const u32* indices = quad->GetIndices();
    // Packs the four indices into one decimal number: 0 + 1 x 10 + 2 x 100 + 3 x 1000 = 3210, so
    // the order must be 0, 1, 2, 3.
    EXPECT_EQ(indices[0] + indices[1] * 10 + indices[2] * 100 + indices[3] * 1000, 3210u);
    EXPECT_EQ(manager->GetRender(), render.Get());
    EXPECT_EQ(window->GetModalUpdateReciever(), manager.Get());
}

TEST_F(RenderControlManagerTest, ShutdownLetsGoOfTheWindowAndTheTreeAndMayBeRepeated)
{
    // The reference held here keeps the child alive through the shutdown, while the tree around it
    // is taken down.
    RefPointer<Control> child = Make<Control>(manager.Get());
    ASSERT_TRUE(child->Create(Background(), nullptr, 7, Rect(10, 10, 50, 50), 0, true));
    // The second round runs on a manager that has already let go of everything and must find the
    // same empty state.
    for (int round = 0; round < 2; ++round)
    {
        manager->Shutdown();
        EXPECT_EQ(window->GetModalUpdateReciever(), nullptr) << round;
        EXPECT_EQ(Background(), nullptr) << round;
        EXPECT_EQ(manager->GetObjectFactory(), nullptr) << round;
    }
}

TEST_F(RenderControlManagerTest, TheManagersFactoryMakesTheRenderersKindOfTexture)
{
    Texture::RenderTargetCreateArgs2D args;
    args.format = BufferedAbleRenderControl::BufferPixelFormat;
    args.width = 32;
    args.height = 16;
    // The request names the general Texture type, and the factory has to answer with the OpenGL
    // class.
    EXPECT_TRUE(manager->GetObjectFactory()->Make<OpenGLTexture>(typeid(Texture), &args));
}

TEST_F(RenderControlManagerTest, ATickRequestsARepaintOnlyWhenSomethingIsMarked)
{
    RefPointer<Control> child = Make<Control>(manager.Get());
    ASSERT_TRUE(child->Create(Background(), nullptr, 7, Rect(10, 10, 50, 50), 0, true));
    manager->Update();
    // Creating the child marked the tree, so the first tick asks for one repaint.
    EXPECT_EQ(manager->windowInvalidations, 1);
    // The paint clears the marks. The two ticks after it, one plain and one modal, must leave the
    // count at 1.
    manager->OnPaint(nullptr);
    manager->Update();
    manager->ModalUpdate();
    EXPECT_EQ(manager->windowInvalidations, 1);

    child->Invalidate(false);
    manager->ModalUpdate();
    EXPECT_EQ(manager->windowInvalidations, 2);
}

TEST_F(RenderControlManagerTest, APaintRedrawsTheWholeWindowEvenWhenNothingIsMarked)
{
    // This first paint brings the tree to a clean state; the recorder is cleared afterwards, so
    // the calls counted below belong to the second paint alone.
    manager->OnPaint(nullptr);
    recorder.ClearCalls();
    ASSERT_FALSE(manager->GetRootLayer()->NeedsRedraw());
    manager->OnPaint(nullptr);
    // The background is cleared to opaque black, once for the whole window.
    EXPECT_TRUE(recorder.Contains(Call::Call("glClearColor", 0.0f, 0.0f, 0.0f, 1.0f)));
    EXPECT_EQ(recorder.CountCalls("glClear"), 1u);
    EXPECT_EQ(recorder.CountCalls("glFlush"), 1u);
    EXPECT_FALSE(manager->GetRootLayer()->NeedsRedraw());
}

TEST_F(RenderControlManagerTest, AnEmptyRootPaintsNothing)
{
    manager->SetSize(Vector2(0.0f, 0.0f));
    manager->OnPaint(nullptr);
    EXPECT_EQ(recorder.CountCalls("glClear"), 0u);
    manager->Update();
    // With an empty root no repaint is requested either, although the tree was never painted.
    EXPECT_EQ(manager->windowInvalidations, 0);
}

TEST_F(RenderControlManagerTest, PrimitivesFloorTheirCoordinatesAndKeepTheState)
{
    ControlRenderContext context;
    context.render = render.Get();
    context.quadBuffer = manager->GetQuadBuffer();
    context.lineBuffer = manager->GetLineBuffer();
    context.offset = Vector2(100.0f, 100.0f);
    context.clip = Rect(100, 100, 150, 150);
    context.controlSize = Vector2(50.0f, 50.0f);
    // The switch to 2D happens before the recorder is cleared, so its state calls are not mistaken
    // for repeats.
    context.SetRenderMode(false);
    recorder.ClearCalls();
    context.DrawFilledRectangle(Rect(1.7f, 2.2f, 10.9f, 20.5f), Color::White(), false);
    // The corners (1.7, 2.2) and (10.9, 20.5) are floored to (1, 2) and (10, 20). The context's
    // offset of 100 does not appear in the vertices, which stay in the control's own coordinates.
    // They are read before the next draw overwrites the shared buffer.
    EXPECT_EQ(QuadPosition(0), Vector2(1.0f, 2.0f));
    EXPECT_EQ(QuadPosition(3), Vector2(10.0f, 20.0f));
    // The state is already 2D, so asking again must not send the disable calls a second time.
    context.SetRenderMode(false);
    context.DrawFilledRectangle(Rect(0, 0, 5, 5), Color::White(), false);
    for (const auto& call : recorder.GetCalls())
    {
        EXPECT_NE(call, Call::Call("glDisable", GL_DEPTH_TEST));
        EXPECT_NE(call, Call::Call("glDisable", GL_LIGHTING));
    }
}

// The driver then runs one program for images and plain colours alike.
TEST_F(RenderControlManagerTest, UntexturedRectanglesAndLinesDrawWithTheWhiteTexel)
{
    Texture* blank = manager->GetBlankTexture();
    ASSERT_NE(blank, nullptr);
    EXPECT_EQ(blank->GetSize(), Vector2(1.0f, 1.0f));
    ControlRenderContext context;
    context.render = render.Get();
    context.quadBuffer = manager->GetQuadBuffer();
    context.lineBuffer = manager->GetLineBuffer();
    context.blankTexture = blank;
    context.clip = Rect(0, 0, 100, 100);
    context.controlSize = Vector2(100.0f, 100.0f);
    context.SetRenderMode(false);
    FakeImage image(16.0f, 16.0f);
    const Color grey(0.5f, 0.5f, 0.5f, 1.0f);
    // The lambdas capture the context, image and colour by reference, so they may run only while
    // these locals exist. The entries without an image must bind the blank texture, and the last
    // one its own image.
    const struct
    {
        const char* name;
        std::function<void()> draw;
        u32 boundTexture;
    } cases[] = {
        {"opaque rectangle", [&] { context.DrawFilledRectangle(Rect(0, 0, 5, 5), grey, false); },
         blank->GetHandle(0)},
        {"blended rectangle", [&] { context.DrawFilledRectangle(Rect(0, 0, 5, 5), grey, true); },
         blank->GetHandle(0)},
        {"line", [&] { context.DrawLine(Vector2(0, 0), Vector2(5, 5), grey, false); }, blank->GetHandle(0)},
        {"image",
         [&] { context.DrawTexturedRectangle(Rect(0, 0, 5, 5), &image, Rect(0, 0, 1, 1), grey, true); },
         image.GetHandle(0)},
    };
    for (const auto& drawn : cases)
    {
        // Unbinding first makes each case issue a bind of its own. Three cases in a row use the
        // blank texture, and a binding left over from the one before could hide a missing call.
        render->SetTexture(nullptr, 0);
        recorder.ClearCalls();
        drawn.draw();
        EXPECT_TRUE(recorder.Contains(Call::Call("glBindTexture", GL_TEXTURE_2D, drawn.boundTexture)))
            << drawn.name;
        // Either draw function will do, but exactly one call has to be made.
        EXPECT_EQ(recorder.CountCalls("glDrawElements") + recorder.CountCalls("glDrawArrays"), 1u)
            << drawn.name;
    }
}

TEST_F(RenderControlManagerTest, A3DControlFollowedByA2DControlRestoresThe2DState)
{
    RefPointer<SceneLike> scene = Make<SceneLike>(manager.Get());
    ASSERT_TRUE(scene->Create(Background(), nullptr, 7, Rect(0, 0, 100, 100), 0, true));
    // The flat control is created after the scene and drawn after it, so it inherits the 3D state
    // that the scene leaves behind.
    RefPointer<TwoRectangles> flat = Make<TwoRectangles>(manager.Get());
    ASSERT_TRUE(flat->Create(Background(), nullptr, 7, Rect(100, 0, 200, 100), 0, true));
    manager->OnPaint(nullptr);
    const std::vector<std::string>& calls = recorder.GetCalls();
    const auto sceneState = std::find(calls.begin(), calls.end(), Call::Call("glEnable", GL_DEPTH_TEST));
    ASSERT_NE(sceneState, calls.end());
    // The search starts at the call that enabled depth testing, because a disable recorded before
    // it would prove nothing about the way back to 2D.
    EXPECT_NE(std::find(sceneState, calls.end(), Call::Call("glDisable", GL_DEPTH_TEST)), calls.end());
    // GL_ONE as the source factor goes with colours already multiplied by their alpha.
    EXPECT_NE(std::find(sceneState, calls.end(), Call::Call("glBlendFunc", GL_ONE, GL_ONE_MINUS_SRC_ALPHA)),
              calls.end());
}

TEST_F(RenderControlManagerTest, AResizableWindowGetsAGripOnEachUpperLayer)
{
    manager->OnPaint(nullptr);
    // Three lines on the main layer and three on the cursor layer.
    EXPECT_EQ(recorder.CountCalls("glDrawElements") + recorder.CountCalls("glDrawArrays"), 6u);
    u32 stride = 0;
    // Positions are three floats each, so the second end of the line starts at index 3. The buffer
    // holds the last line drawn, here in a window of 800 x 600.
    const float* ends = manager->GetLineBuffer()->GetPositions(stride, 0);
    // The last line: from (w - 11, h - 1) to (w - 1, h - 11).
    EXPECT_EQ(Vector2(ends[0], ends[1]), Vector2(789.0f, 599.0f));
    EXPECT_EQ(Vector2(ends[3], ends[4]), Vector2(799.0f, 589.0f));

    window->shownStyle.resizable = false;
    recorder.ClearCalls();
    manager->OnPaint(nullptr);
    // Without the grip nothing is left to draw, so the six calls above came from the grip alone.
    EXPECT_EQ(recorder.CountCalls("glDrawElements") + recorder.CountCalls("glDrawArrays"), 0u);
}

TEST_F(RenderControlManagerTest, AControlOutsideItsParentIsNotDrawnAndComesClean)
{
    RefPointer<RenderControl> parent = Make<RenderControl>(manager.Get());
    ASSERT_TRUE(parent->Create(Background(), nullptr, 7, Rect(0, 0, 100, 100), 0, true));
    RefPointer<RenderControl> outside = Make<RenderControl>(manager.Get());
    ASSERT_TRUE(outside->Create(parent.Get(), nullptr, 7, Rect(200, 200, 220, 220), 0, true));
    // A fixed-size window draws no grip, so the draw calls counted below come from the controls.
    window->shownStyle.resizable = false;
    outside->Invalidate(true);
    recorder.ClearCalls();
    manager->OnPaint(nullptr);
    // The mark must be cleared although nothing was drawn; otherwise a control that cannot be seen
    // would request a repaint on every tick.
    EXPECT_FALSE(outside->NeedsRedraw());
    // The one call is the parent's own fill.
    EXPECT_EQ(recorder.CountCalls("glDrawElements") + recorder.CountCalls("glDrawArrays"), 1u);
}

} // namespace
