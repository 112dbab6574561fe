/*
 * Runs render targets, their depth buffers, pixel reading and occlusion queries against a recorded
 * OpenGL driver, so both the renderer's state and the calls it sends can be checked. Targets are
 * made through the renderer's factory and share depth buffers by storage size. The renderer keeps
 * one current target, with null standing for the window, and several operations change it as a
 * side effect. Tests clear the recorded calls just before the step they look at, since creating
 * textures and switching targets leave calls of their own.
 */
#include "Render/OpenGLRender/OpenGLTexture2DRenderTargetFBO.h"

#include "Base/ManualClock.h"
#include "Render/OpenGLRender/Mesh.h"
#include "Render/OpenGLRender/OpenGLTexture2DDepthBuffer.h"
#include "Render/OpenGLRender/OpenGLTextureFactory.h"
#include "Render/OpenGLRender/RenderQueue.h"
#include "Render/OpenGLRender/TextureObserver.h"
#include "TextureTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace VARO;
using namespace VARO::Testing;
using Call = OpenGLRecorder;

namespace {

// Counts the notifications a texture sends, whichever handle they name.
class UpdateCounter : public TextureObserver
{
public:
    void OnTextureChanged(u32) override { ++updates; }
    int updates = 0;
};

// Each test gets a fresh driver and recorder, so recorded calls, scripted answers and shared depth
// buffers do not carry over.
class RenderTargetTest : public ::testing::Test
{
protected:

    RecordedRenderer driver;
    OpenGLRecorder& recorder = driver.recorder;
};

// Needs a non-null target that really is an OpenGLTexture2DRenderTargetFBO, as the result of the
// cast is used directly. The returned buffer may be null, for a target made without one.
OpenGLTexture2DDepthBuffer* DepthOf(const RefPointer<Texture>& target)
{
    return dynamic_cast<OpenGLTexture2DRenderTargetFBO*>(target.Get())->GetDepthBuffer();
}

// Storage sides are rounded up to powers of two, and the rounded size decides the sharing: 200 by
// 100 is stored as 256 by 128 and so shares with a target that asked for exactly that. 300 by 20
// becomes 512 by 32 and needs a second buffer.
TEST_F(RenderTargetTest, TargetsOfOneStorageSizeShareOneDepthBuffer)
{
    RefPointer<Texture> first = driver.Make(TargetArgs(200, 100, true));
    RefPointer<Texture> second = driver.Make(TargetArgs(200, 100, true));
    RefPointer<Texture> third = driver.Make(TargetArgs(256, 128, true));
    ASSERT_TRUE(first && second && third);
    EXPECT_EQ(first->GetStorageSize(), Vector2(256.0f, 128.0f));
    OpenGLTexture2DDepthBuffer* shared = DepthOf(first);
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(DepthOf(second), shared);
    EXPECT_EQ(DepthOf(third), shared);
    EXPECT_EQ(shared->GetSize(), Vector2(256.0f, 128.0f));
    EXPECT_EQ(driver.render->GetDepthBuffer(first.Get()), shared);
    ASSERT_NE(shared->GetSharingFactory(), nullptr);
    // Fetched while the buffer is alive, because the counts are still read after the last buffer
    // has gone.
    OpenGLTextureFactory* sharing = shared->GetSharingFactory();
    EXPECT_EQ(sharing->GetSharedDepthBufferCount(), 1u);

    RefPointer<Texture> narrow = driver.Make(TargetArgs(300, 20, true));
    ASSERT_TRUE(narrow);
    EXPECT_EQ(DepthOf(narrow)->GetSize(), Vector2(512.0f, 32.0f));
    EXPECT_EQ(sharing->GetSharedDepthBufferCount(), 2u);
    EXPECT_TRUE(recorder.Contains(Call::Call("glTexImage2D", GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT32, 512, 32, 0,
                                             GL_DEPTH_COMPONENT, GL_UNSIGNED_BYTE, 0)));

    first = nullptr;
    second = nullptr;
    // The third target still uses the larger buffer, so it stays. Once the last user goes the
    // count falls to 0: the factory's record does not keep a buffer alive.
    EXPECT_EQ(sharing->GetSharedDepthBufferCount(), 2u);
    third = nullptr;
    narrow = nullptr;
    EXPECT_EQ(sharing->GetSharedDepthBufferCount(), 0u);
}

TEST_F(RenderTargetTest, FormatsOfTargetsFollowTheirOwnTable)
{
    EXPECT_TRUE(driver.Make(TargetArgs(16, 16, false, 0x40000420u)));
    EXPECT_FALSE(driver.Make(TargetArgs(16, 16, false, 0x40000820u)));
    // With the framebuffer reported as incomplete, creation must fail and give back both the
    // framebuffer and the colour texture made so far. The calls are cleared first so that only
    // this attempt's deletions are counted.
    recorder.SetFramebufferStatus(GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT_EXT);
    recorder.ClearCalls();
    EXPECT_FALSE(driver.Make(TargetArgs(16, 16, false)));
    EXPECT_EQ(recorder.CountCalls("glDeleteFramebuffers"), 1u);
    EXPECT_EQ(recorder.CountCalls("glDeleteTextures"), 1u);

    RecordedRenderer withoutFramebuffers("GL_ARB_multitexture");
    EXPECT_FALSE(withoutFramebuffers.Make(TargetArgs(16, 16, true)));
    Texture::DepthBufferCreateArgs2D depth;
    EXPECT_FALSE(withoutFramebuffers.Make(depth));
}

// Observers of a target and of its depth buffer are told when drawing moves from it to another
// target, which is when their contents have changed. Setting the target that is already current,
// or null while the window is current, sends no OpenGL call at all.
TEST_F(RenderTargetTest, SwitchingTargetsTellsTheTargetLeftAndItsDepthBuffer)
{
    OpenGLRender& render = *driver.render;
    RefPointer<Texture> a = driver.Make(TargetArgs(64, 64, true));
    RefPointer<Texture> b = driver.Make(TargetArgs(32, 32, false));
    ASSERT_TRUE(a && b);
    RefPointer<UpdateCounter> aCounter = Make<UpdateCounter>();
    RefPointer<UpdateCounter> depthCounter = Make<UpdateCounter>();
    aCounter->Connect(a.Get());
    depthCounter->Connect(DepthOf(a));

    recorder.ClearCalls();
    render.SetRenderTarget(nullptr);
    EXPECT_TRUE(recorder.GetCalls().empty());

    render.BeginFrame();
    render.SetRenderTarget(a.Get());
    EXPECT_EQ(render.GetRenderTarget(), a.Get());
    recorder.ClearCalls();
    render.SetRenderTarget(a.Get());
    EXPECT_TRUE(recorder.GetCalls().empty());

    render.SetRenderTarget(b.Get());
    // The switch happens inside an open frame and must not end it.
    EXPECT_TRUE(render.IsInFrame());
    EXPECT_TRUE(recorder.Contains(Call::Call(
        "glBindFramebuffer", GL_FRAMEBUFFER_EXT,
        dynamic_cast<OpenGLTexture2DRenderTargetFBO*>(b.Get())->GetFramebuffer())));
    EXPECT_EQ(aCounter->updates, 1);
    EXPECT_EQ(depthCounter->updates, 1);
    // A null argument asks for the depth buffer of the current target, so the answer follows each
    // switch.
    EXPECT_EQ(render.GetDepthBuffer(nullptr), nullptr) << "b has no depth buffer";

    render.SetRenderTarget(a.Get());
    EXPECT_EQ(render.GetDepthBuffer(nullptr), DepthOf(a));
    render.SetRenderTarget(nullptr);
    EXPECT_EQ(aCounter->updates, 1) << "returning to the window tells nobody";
    EXPECT_TRUE(recorder.Contains(Call::Call("glBindFramebuffer", GL_FRAMEBUFFER_EXT, 0)));
    EXPECT_EQ(render.GetDepthBuffer(nullptr), nullptr);
    render.EndFrame();
    aCounter->Disconnect();
    depthCounter->Disconnect();
}

// Both making a target and releasing one, even one that is not current, leave the window as the
// current target. Code that draws into a target has to set it again after either.
TEST_F(RenderTargetTest, CreatingOrReleasingATargetReturnsDrawingToTheWindow)
{
    OpenGLRender& render = *driver.render;
    RefPointer<Texture> a = driver.Make(TargetArgs(64, 64, false));
    render.SetRenderTarget(a.Get());
    RefPointer<Texture> b = driver.Make(TargetArgs(64, 64, false));
    EXPECT_EQ(render.GetRenderTarget(), nullptr);
    render.SetRenderTarget(a.Get());
    b = nullptr;
    EXPECT_EQ(render.GetRenderTarget(), nullptr);
}

TEST_F(RenderTargetTest, OnlyDepthBuffersCanBeAttached)
{
    OpenGLRender& render = *driver.render;
    RefPointer<Texture> target = driver.Make(TargetArgs(64, 64, true));
    OpenGLTexture2DDepthBuffer* before = DepthOf(target);
    TestImage image(4, 4, 0x40000220u, 4);
    RefPointer<Texture> ordinary = driver.Make(ImageArgs(image));
    // An ordinary texture and null are both ignored: the target keeps the depth buffer it had.
    render.SetDepthBuffer(target.Get(), ordinary.Get());
    render.SetDepthBuffer(target.Get(), nullptr);
    EXPECT_EQ(DepthOf(target), before);

    Texture::DepthBufferCreateArgs2D args;
    args.width = 64;
    args.height = 64;
    RefPointer<Texture> other = driver.Make(args);
    ASSERT_TRUE(other);
    recorder.ClearCalls();
    render.SetDepthBuffer(target.Get(), other.Get());
    EXPECT_EQ(DepthOf(target), other.Get());
    EXPECT_TRUE(recorder.Contains(Call::Call("glFramebufferTexture2D", GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT,
                                             GL_TEXTURE_2D, other->GetHandle(0), 0)));
    // Attaching has to bind the target's own framebuffer, so the last call must go back to 0, the
    // window, which is still current.
    EXPECT_EQ(recorder.GetCalls().back(), Call::Call("glBindFramebuffer", GL_FRAMEBUFFER_EXT, 0));
}

// OpenGL counts rows from the bottom, so the top two rows of a 100 high window start at 100 - 0 -
// 2 = 98. The odd width 101 is read as 102, although the caller's buffer has room for only 101
// pixels a row.
TEST_F(RenderTargetTest, ReadPixelsReadsAnEvenWidthAndWritesTopRowFirst)
{
    OpenGLRender& render = *driver.render;
    render.OnResize(Vector2(200, 100), Vector2(200, 100));
    std::vector<u8> pixels(101 * 2 * 4, 0xEE);
    render.ReadPixels(pixels.data(), 101, 2, 0, 0, false, true);
    EXPECT_TRUE(recorder.Contains(Call::Call("glReadBuffer", GL_FRONT)));
    const std::vector<std::string>& calls = recorder.GetCalls();
    const std::string read = calls.back();
    // Searching backwards from position 0 can match only at the start, so this compares the
    // beginning of the call and leaves out the arguments that follow the format.
    EXPECT_EQ(read.rfind("glReadPixels(0, 98, 102, 2, " + std::to_string(GL_BGRA), 0), 0u) << read;
    render.ReadPixels(pixels.data(), 101, 2, 0, 0, true, false);
    EXPECT_TRUE(recorder.Contains(Call::Call("glReadBuffer", GL_BACK)));

    RefPointer<Texture> target = driver.Make(TargetArgs(64, 32, false));
    render.SetRenderTarget(target.Get());
    recorder.ClearCalls();
    render.ReadPixels(pixels.data(), 4, 4, 0, 0, false, true);
    // With a target set, the same flags that chose the front buffer of the window now read the
    // target's colour attachment, and the row is worked out from its height: 32 - 0 - 4 = 28.
    EXPECT_TRUE(recorder.Contains(Call::Call("glReadBuffer", GL_COLOR_ATTACHMENT0_EXT)));
    EXPECT_EQ(recorder.GetCalls().back().rfind("glReadPixels(0, 28, 4, 4, ", 0), 0u);
    render.SetRenderTarget(nullptr);
}

// Sends no OpenGL calls of its own; the sample counts in the test come from the recorder's
// scripted answer.
class CountingMesh : public Mesh
{
public:
    void Draw(Render*, float, bool) override { ++draws; }
    int draws = 0;
};

TEST_F(RenderTargetTest, OcclusionQueriesDrawTheMeshAloneAndWaitABoundedTime)
{
    OpenGLRender& render = *driver.render;
    RefPointer<Texture> target = driver.Make(TargetArgs(64, 64, true));
    ASSERT_TRUE(render.IsOcclusionQuerySupported());
    // Returns the target that was current before, null for the window, which has to be handed to
    // EndOcclusionQueries to restore it.
    Texture* previous = render.BeginOcclusionQueries(target.Get());
    EXPECT_EQ(previous, nullptr);
    EXPECT_EQ(render.GetRenderTarget(), target.Get());
    render.SetColorWrite(false);
    RefPointer<CountingMesh> mesh = Make<CountingMesh>();
    recorder.SetQueryAnswer(1, 345);
    EXPECT_EQ(render.CountVisibleSamples(mesh.Get(), Matrix3D()), 345u);
    EXPECT_EQ(mesh->draws, 1);
    EXPECT_EQ(recorder.CountCalls("glDeleteQueries"), 1u);
    EXPECT_TRUE(recorder.Contains(Call::Call("glColorMask", GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE)));
    EXPECT_EQ(recorder.CountCalls("glBeginQuery"), 1u);

    // A slow driver is waited for, however many polls it takes while the clock stands.
    ManualClock clock;
    // The answer comes only after 150000 polls. A limit on the number of polls, instead of on
    // time, would give up too early here.
    recorder.SetQueryAnswer(1, 345, 150000);
    EXPECT_EQ(render.CountVisibleSamples(mesh.Get(), Matrix3D()), 345u);
    EXPECT_EQ(mesh->draws, 2);

    // A driver that never answers: the wait ends with the time allowed, and nothing is counted.
    recorder.SetQueryAnswer(0, 999);
    u32 polls = 0;
    // Each poll moves the clock by one millisecond, so the allowed two seconds pass after about
    // 2000 polls. Without this the clock would stand still and the wait would not end. The upper
    // bound leaves room for a poll or two at the edge.
    recorder.SetQueryPollHook([&] {
        ++polls;
        clock.AdvanceMilliseconds(1);
    });
    EXPECT_EQ(render.CountVisibleSamples(mesh.Get(), Matrix3D()), 0u);
    EXPECT_EQ(mesh->draws, 3);
    EXPECT_GE(polls, 2000u);
    EXPECT_LE(polls, 2002u);
    // The hook refers to local variables, while the recorder belongs to the fixture and outlives
    // them.
    recorder.SetQueryPollHook(nullptr);
    recorder.ClearCalls();
    render.EndOcclusionQueries(previous);
    EXPECT_EQ(render.GetRenderTarget(), nullptr);
    EXPECT_FALSE(render.IsInFrame());
}

// The HP extension alone makes queries count as supported, yet counting then returns 0 without
// touching the null mesh or the driver, so a 0 does not prove that a mesh is hidden. With no such
// extension, beginning queries changes neither the target nor the frame.
TEST(OcclusionQueryTest, WithoutQueriesNothingIsCountedOrChanged)
{
    RecordedRenderer hpOnly("GL_EXT_framebuffer_object GL_HP_occlusion_test");
    EXPECT_TRUE(hpOnly.render->IsOcclusionQuerySupported());
    hpOnly.recorder.ClearCalls();
    EXPECT_EQ(hpOnly.render->CountVisibleSamples(nullptr, Matrix3D()), 0u);
    EXPECT_TRUE(hpOnly.recorder.GetCalls().empty());

    RecordedRenderer none("GL_EXT_framebuffer_object");
    EXPECT_FALSE(none.render->IsOcclusionQuerySupported());
    RefPointer<Texture> target = none.Make(TargetArgs(16, 16, false));
    none.recorder.ClearCalls();
    EXPECT_EQ(none.render->BeginOcclusionQueries(target.Get()), nullptr);
    EXPECT_EQ(none.render->GetRenderTarget(), nullptr);
    EXPECT_FALSE(none.render->IsInFrame());
}

} // namespace
