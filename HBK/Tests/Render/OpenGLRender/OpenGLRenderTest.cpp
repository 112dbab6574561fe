/*
 * Drives the OpenGL renderer without a graphics card. The renderer gets its entry points from an
 * OpenGLRecorder, which answers queries with values set beforehand and keeps the calls as text. A
 * test usually sets the answers, clears the recorded calls, drives the renderer and then compares
 * the calls in order or asks the renderer for the state it tracks. The fixture constructs the
 * renderer but does not initialise it, so a test about start-up calls Initialize itself. A
 * PreferencesScope stands beside the renderer because a failing OpenGL call ends in a preference
 * being written.
 */
#include "Render/OpenGLRender/OpenGLRender.h"

#include "Base/ObjectFactory.h"
#include "Render/OpenGLRender/Material.h"
#include "Render/OpenGLRender/RenderQueue.h"
#include "Render/OpenGLRender/Shader.h"
#include "Render/OpenGLRender/Texture.h"
#include "RenderTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace VARO;
using namespace VARO::Testing;
using Call = OpenGLRecorder;

namespace {

// A texture with fixed answers that makes no OpenGL calls of its own. The handle it gives is the
// first handle plus the frame, so the bound number shows which frame was asked for: first handle
// 20 and frame 3 give 23.
class FakeTexture : public Texture
{
public:
    FakeTexture(s32 textureKind, u32 firstHandle) : kind(textureKind), handle(firstHandle) {}
    s32 GetType() const override { return kind; }
    u32 GetHandle(u32 frame) const override { return handle + frame; }
    Vector2 GetStorageSize() const override { return Vector2(64.0f, 64.0f); }
    Vector2 GetSize() const override { return Vector2(64.0f, 64.0f); }
    bool IsMutable() const override { return false; }
    u32 GetAlphaMode() const override { return 0; }
    RefPointer<BitmapObject> GetBitmap(u32) override { return RefPointer<BitmapObject>(); }
    void Update(u32) override {}
    void ReleaseResources() override { ++releases; }

    s32 kind;
    u32 handle;
    // Counts the ReleaseResources calls, which tells a release ordered by the renderer apart from
    // a reference that was merely dropped.
    int releases = 0;
};

// Writes its Bind and Unbind into the log; Bind may fail like a broken driver.
class LoggingShaderOpenGLRender : public Shader
{
public:
    // The log is held by reference so that several shaders can write into one sequence. The vector
    // must therefore outlive the shaders, and the tests declare it first.
    LoggingShaderOpenGLRender(std::vector<std::string>& sharedLog, std::string shaderName)
        : log(sharedLog), name(std::move(shaderName))
    {
    }
    bool IsOpaque() const override { return true; }
    void SetFloat(const AString&, float, bool) override {}
    void SetFloat2(const AString&, float, float, bool) override {}
    void SetFloat3(const AString&, float, float, float, bool) override {}
    void SetFloat4(const AString&, float, float, float, float, bool) override {}
    void SetInt(const AString&, s32, bool) override {}
    void SetInt2(const AString&, s32, s32, bool) override {}
    void SetInt3(const AString&, s32, s32, s32, bool) override {}
    void SetInt4(const AString&, s32, s32, s32, s32, bool) override {}
    void SetMatrix(const AString&, const Matrix3D&, bool, bool) override {}
    void Bind(Render*) override
    {
        // The entry is written before the throw, so a bind that fails still shows in the log.
        log.push_back("bind " + name);
        if (failBind)
            throw std::runtime_error("bind failed");
    }
    void Unbind(Render*) override { log.push_back("unbind " + name); }

    std::vector<std::string>& log;
    std::string name;
    bool failBind = false;
};

// The order of the members matters: they are destroyed in reverse, so the renderer goes first,
// while the recorder behind its entry points and the preferences still exist.
class RendererTest : public ::testing::Test
{
protected:
    // The driver's answers are set before the renderer is made, because its constructor already
    // looks up the entry points. The calls are cleared last, so a test counts from zero.
    RendererTest()
    {
        AnswerAsCapableDriver(recorder);
        render = new OpenGLRender(0, recorder.GetDispatch());
        recorder.ClearCalls();
    }
    ~RendererTest() override
    {
        // One test gives up the renderer itself, so the pointer may be null here. A test that has
        // already called Shutdown is fine too, since a second call is allowed.
        if (render)
            render->Shutdown();
    }

    PreferencesScope preferences;
    OpenGLRecorder recorder;
    RefPointer<OpenGLRender> render;
};

TEST_F(RendererTest, InitializeSetsTheDefaultStateAndReadsTheLimits)
{
    // Both limits are set before Initialize, which is when they are read.
    recorder.SetInteger(GL_MAX_COLOR_ATTACHMENTS_EXT, 8);
    recorder.SetInteger(GL_MAX_VARYING_FLOATS, 60);
    ASSERT_TRUE(render->Initialize());
    EXPECT_NE(render->GetObjectFactory(), nullptr);
    for (const std::string& call :
         {Call::Call("glDisable", GL_LIGHTING), Call::Call("glEnable", GL_DEPTH_TEST), Call::Call("glDepthMask", 1),
          Call::Call("glDepthFunc", GL_LEQUAL), Call::Call("glBlendFunc", GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA)})
        EXPECT_TRUE(recorder.Contains(call)) << call;
    // The blend function is prepared at start-up, but blending itself stays off until somebody
    // asks for it.
    EXPECT_FALSE(recorder.Contains(Call::Call("glEnable", GL_BLEND)));
    EXPECT_EQ(render->GetMaxTextureSize(), 4096);
    EXPECT_EQ(render->GetMaxColorAttachments(), 8);
    EXPECT_EQ(render->GetMaxVaryingFloats(), 60);
    EXPECT_TRUE(render->SupportsShaders());
}

// Each case starts a renderer on a recorder of its own, so the answers and the planted failure of
// one case do not reach the next.
TEST(OpenGLRenderTest, InitializeAnswersByTextureSizeVersionAndFailures)
{
    struct Case
    {
        GLint maxTextureSize;
        const char* version;
        const char* failingCall;
        bool succeeds;
        s32 textureSize;
    };
    // The size the driver gives is lowered to a power of two: 3000 becomes 2048, while 4096 and 1
    // stay as they are. A size of 0 refuses the start. Version 1.0 also refuses it, but the size
    // had been read by then and stays 4096, whereas the failing glDepthFunc leaves 0.
    const Case cases[] = {
        {4096, "2.1", "", true, 4096},
        {3000, "2.1", "", true, 2048},
        {1, "1.1", "", true, 1},
        {0, "2.1", "", false, 0},
        {4096, "1.0", "", false, 4096},
        // A driver that fails while being asked is no driver to start on.
        {4096, "2.1", "glDepthFunc", false, 0},
    };
    for (const Case& c : cases)
    {
        PreferencesScope preferences;
        OpenGLRecorder recorder;
        AnswerAsCapableDriver(recorder);
        recorder.SetInteger(GL_MAX_TEXTURE_SIZE, c.maxTextureSize);
        recorder.SetString(GL_VERSION, c.version);
        // An empty name means that no failure is planted. The crash check at the end of the loop
        // uses the same test, so a refused start alone must not count as a crash.
        if (*c.failingCall)
            recorder.FailOn(c.failingCall);
        RefPointer<OpenGLRender> render(new OpenGLRender(0, recorder.GetDispatch()));
        EXPECT_EQ(render->Initialize(), c.succeeds) << c.maxTextureSize << " " << c.version;
        EXPECT_EQ(render->GetMaxTextureSize(), c.textureSize) << c.maxTextureSize;
        EXPECT_EQ(HasReportedOpenGLCrash(), *c.failingCall != '\0');
    }
}

TEST(OpenGLRenderTest, SoftwareRasterizersAreKnownByTheirRendererNames)
{
    struct Case
    {
        const char* name;
        bool software;
    };
    // The comparison ignores case, as "LLVMPIPE" shows. Finding "LLVM" is not enough, because the
    // Radeon name contains it as well and is still hardware. An empty name and a null one both
    // count as hardware.
    const Case cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"Software Rasterizer", true},
        {"LLVMPIPE", true},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6, DRM 3.49)", false},
        {"", false},
        {nullptr, false},
    };
    // The message swaps a null name for a word, since streaming a null character pointer is
    // undefined.
    for (const Case& c : cases)
        EXPECT_EQ(OpenGLRender::IsSoftwareRasterizer(c.name), c.software) << (c.name ? c.name : "null");
}

TEST(OpenGLRenderTest, AContextWithoutTheBasicEntryPointsRefusesToStartWithoutCalling)
{
    PreferencesScope preferences;
    int lookups = 0;
    // Answers null for each name it is asked for and counts the requests.
    RefPointer<OpenGLRender> render(new OpenGLRender(0, [&](const char*) -> void* {
        ++lookups;
        return nullptr;
    }));
    // The lookups are counted before Initialize runs, which shows that the constructor makes them.
    EXPECT_GT(lookups, 0);
    EXPECT_FALSE(render->Initialize());
    // Every entry point throws instead of jumping to nowhere, and the guard holds.
    render->SetViewport(Rect(0, 0, 10, 10));
    EXPECT_TRUE(HasReportedOpenGLCrash());
    // The viewport is remembered only when its call succeeds, so the empty rectangle from the
    // start is still there.
    EXPECT_EQ(render->GetViewport(), Rect(0, 0, 0, 0));
}

// The renderer's rectangles count y from the top and OpenGL counts it from the bottom, so y
// depends on the height of the destination as well as on the rectangle.
TEST_F(RendererTest, ViewportAndScissorTurnTopLeftRectanglesIntoOpenGLBoxes)
{
    struct Case
    {
        float destinationHeight;
        Rect rect;
        GLint y;
    };
    // The first two cases differ by 0.1 in height, across the half. 600.4 counts as 600 and 600.5
    // as 601, so the lower edge moves from 530 to 531. Rounding only after the subtraction could
    // not part them, as 530.3 and 530.4 round alike.
    const Case cases[] = {
        {600.4f, Rect(10.4f, 20.6f, 110.2f, 70.1f), 530},
        {600.5f, Rect(10.4f, 20.6f, 110.2f, 70.1f), 531},
        {600.0f, Rect(0.0f, 0.0f, 800.0f, 600.0f), 0},
    };
    for (const Case& c : cases)
    {
        // The resize supplies the height for the flip. Its own calls are cleared, because the
        // comparison below covers the whole list.
        render->OnResize(Vector2(0, 0), Vector2(800.0f, c.destinationHeight));
        recorder.ClearCalls();
        render->SetViewport(c.rect);
        render->SetScissor(c.rect);
        // The left edge is rounded down and the extents up: 10.4 becomes 10, the width 99.8
        // becomes 100 and the height 49.5 becomes 50.
        const GLint x = static_cast<GLint>(std::floor(c.rect.min.x));
        const GLint w = static_cast<GLint>(std::ceil(c.rect.GetWidth()));
        const GLint h = static_cast<GLint>(std::ceil(c.rect.GetHeight()));
        EXPECT_EQ(recorder.GetCalls(), (std::vector<std::string>{Call::Call("glViewport", x, c.y, w, h),
                                                                 Call::Call("glScissor", x, c.y, w, h),
                                                                 Call::Call("glEnable", GL_SCISSOR_TEST)}));
        // The getters return the rectangle as it was given, fractions included, not the
        // whole-numbered box sent to OpenGL.
        EXPECT_EQ(render->GetViewport(), c.rect);
        EXPECT_EQ(render->GetScissor(), c.rect);
    }
    render->OnResize(Vector2(0, 0), Vector2(800.0f, 600.4f));
    render->SetViewport(Rect(10.4f, 20.6f, 110.2f, 70.1f));
    // Written out as plain text, so that the recorder's format is checked too and not just
    // compared with itself through Call::Call.
    EXPECT_EQ(recorder.GetCalls().back(), "glViewport(10, 530, 100, 50)");
}

TEST_F(RendererTest, AFailedViewportKeepsTheRectangleItHad)
{
    render->OnResize(Vector2(0, 0), Vector2(100, 100));
    render->SetViewport(Rect(0, 0, 50, 50));
    // Planted after one good call, so there is an earlier rectangle that the failure must leave in
    // place.
    recorder.FailOn("glViewport");
    render->SetViewport(Rect(0, 0, 20, 20));
    EXPECT_EQ(render->GetViewport(), Rect(0, 0, 50, 50));
    EXPECT_TRUE(HasReportedOpenGLCrash());
    // The reported crash also leaves its mark in the preferences, stored as text.
    EXPECT_EQ(preferences->values["CompatibilityModeLevel"], String("100"));
}

TEST_F(RendererTest, ClearSendsOnlyTheNamedBuffers)
{
    // A mask of zero must not reach the driver as an empty glClear.
    render->Clear(0);
    EXPECT_TRUE(recorder.GetCalls().empty());
    // The three flags are joined into a single call rather than sent as three.
    render->Clear(Render::kClearColor | Render::kClearDepth | Render::kClearStencil);
    EXPECT_EQ(recorder.GetCalls(), std::vector<std::string>{Call::Call(
                                       "glClear", GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT)});
}

TEST_F(RendererTest, AlphaIsClampedAndScalesTheAlphaTest)
{
    render->SetAlpha(1.5f);
    EXPECT_EQ(render->GetAlpha(), 1.0f);
    render->SetAlpha(-0.5f);
    EXPECT_EQ(render->GetAlpha(), 0.0f);
    render->SetAlpha(0.5f);
    // Setting the alpha is only remembered; nothing is sent until some other state makes use of
    // it.
    EXPECT_TRUE(recorder.GetCalls().empty());
    render->SetAlphaFunction(Render::kGreater, 0.5f);
    // The reference value is multiplied by the current alpha: 0.5 times 0.5 gives 0.25.
    EXPECT_TRUE(recorder.Contains(Call::Call("glAlphaFunc", GL_GREATER, 0.25f)));
}

TEST_F(RendererTest, EnumerationsMapToOpenGLAndValuesOutsideThemAreIgnored)
{
    // Mode 0 turns culling off, while 1 and 7 turn it on and choose the back and the front faces.
    // Each change sends the enable again.
    render->SetCullMode(0);
    render->SetCullMode(1);
    render->SetCullMode(7);
    render->SetPolygonMode(Render::kLine);
    render->SetFrontFace(Render::kClockwise);
    render->SetDepthFunction(Render::kAlways);
    render->SetBlendFunction(Render::kOneMinusConstantAlpha, Render::kDestinationColor);
    // The next three calls each hold a value outside the range. In the blend call the second
    // factor is valid, yet the whole call is dropped.
    render->SetDepthFunction(8);
    render->SetBlendFunction(14, 0);
    render->SetPolygonMode(-1);
    // The full list is compared, so a call let through for one of the ignored values would show up
    // as an extra entry.
    EXPECT_EQ(recorder.GetCalls(),
              (std::vector<std::string>{Call::Call("glDisable", GL_CULL_FACE), Call::Call("glEnable", GL_CULL_FACE),
                                        Call::Call("glCullFace", GL_BACK), Call::Call("glEnable", GL_CULL_FACE),
                                        Call::Call("glCullFace", GL_FRONT),
                                        Call::Call("glPolygonMode", GL_FRONT_AND_BACK, GL_LINE),
                                        Call::Call("glFrontFace", GL_CW), Call::Call("glDepthFunc", GL_ALWAYS),
                                        Call::Call("glBlendFunc", GL_ONE_MINUS_CONSTANT_ALPHA, GL_DST_COLOR)}));
}

TEST_F(RendererTest, ColourAndAlphaWritesFollowTheirOwnFlags)
{
    render->SetColorWrite(false);
    render->SetAlphaWrite(false);
    render->SetColorWrite(true);
    // glColorMask takes all four channels at once, so a change to one flag sends the stored value
    // of the other along. The masks run 0001, 0000 and 1110: alpha stays off when colour returns.
    EXPECT_EQ(recorder.GetCalls(), (std::vector<std::string>{Call::Call("glColorMask", 0, 0, 0, 1),
                                                             Call::Call("glColorMask", 0, 0, 0, 0),
                                                             Call::Call("glColorMask", 1, 1, 1, 0)}));
}

TEST_F(RendererTest, ATextureFrameBoundOnceIsNotBoundAgain)
{
    RefPointer<FakeTexture> texture = Make<FakeTexture>(Texture::kTwoDimensional, 20);
    // Frame 3 on unit 2: the handle is 20 plus 3, so 23 is bound.
    render->SetTexture(texture.Get(), 3, 2);
    EXPECT_EQ(recorder.GetCalls(),
              (std::vector<std::string>{Call::Call("glActiveTexture", GL_TEXTURE0 + 2),
                                        Call::Call("glTexEnvi", GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE),
                                        Call::Call("glEnable", GL_TEXTURE_2D),
                                        Call::Call("glBindTexture", GL_TEXTURE_2D, 23)}));
    recorder.ClearCalls();
    render->SetTexture(texture.Get(), 3, 2);
    // The two-argument form takes 2 as the unit. Read as a frame it would bind handle 22 and leave
    // calls behind.
    render->SetTexture(texture.Get(), 2);
    EXPECT_TRUE(recorder.GetCalls().empty());
    EXPECT_EQ(render->GetTexture(2), texture.Get());
    // Units past the last are refused, not written past the table.
    render->SetTexture(texture.Get(), 0, OpenGLRender::kTextureUnitCount);
    EXPECT_EQ(render->GetTexture(OpenGLRender::kTextureUnitCount), nullptr);
    EXPECT_TRUE(recorder.GetCalls().empty());
}

// A cube map needs generated texture coordinates and a flat texture must not have them. The
// renderer remembers the last kind for each unit and switches the generation when that kind
// changes.
TEST_F(RendererTest, CubeTexturesSwitchCoordinateGenerationOnlyWithTheKind)
{
    RefPointer<FakeTexture> cube = Make<FakeTexture>(Texture::kCube, 5);
    RefPointer<FakeTexture> flat = Make<FakeTexture>(Texture::kTwoDimensional, 9);
    RefPointer<FakeTexture> otherCube = Make<FakeTexture>(Texture::kCube, 7);
    const std::vector<std::string> generation = {Call::Call("glEnable", GL_TEXTURE_GEN_S),
                                                 Call::Call("glEnable", GL_TEXTURE_GEN_T),
                                                 Call::Call("glEnable", GL_TEXTURE_GEN_R)};
    render->SetTexture(cube.Get(), 0, 0);
    for (const std::string& call : generation)
        EXPECT_TRUE(recorder.Contains(call)) << call;
    recorder.ClearCalls();
    render->SetTexture(flat.Get(), 0, 0);
    // The cube target has to go off explicitly, because fixed-function OpenGL prefers an enabled
    // cube map to a 2D texture on the same unit.
    EXPECT_TRUE(recorder.Contains(Call::Call("glDisable", GL_TEXTURE_CUBE_MAP)));
    EXPECT_TRUE(recorder.Contains(Call::Call("glDisable", GL_TEXTURE_GEN_R)));
    EXPECT_TRUE(recorder.Contains(Call::Call("glBindTexture", GL_TEXTURE_2D, 9)));

    // Unit 1 has not been used yet, so its record starts here, apart from that of unit 0.
    render->SetTexture(cube.Get(), 0, 1);
    recorder.ClearCalls();
    render->SetTexture(nullptr, 0, 1);
    // Taking the texture away turns off the target and binds 0 but leaves the coordinate
    // generation alone, hence exactly three calls.
    EXPECT_EQ(recorder.GetCalls(), (std::vector<std::string>{Call::Call("glActiveTexture", GL_TEXTURE0 + 1),
                                                             Call::Call("glDisable", GL_TEXTURE_CUBE_MAP),
                                                             Call::Call("glBindTexture", GL_TEXTURE_CUBE_MAP, 0)}));
    recorder.ClearCalls();
    // The unit still records a cube, so the generation stays as it was.
    render->SetTexture(otherCube.Get(), 0, 1);
    EXPECT_FALSE(recorder.Contains(Call::Call("glEnable", GL_TEXTURE_GEN_S)));
    EXPECT_TRUE(recorder.Contains(Call::Call("glBindTexture", GL_TEXTURE_CUBE_MAP, 7)));
}

TEST(OpenGLRenderTest, WithoutMultitexturingNoUnitIsSelected)
{
    PreferencesScope preferences;
    OpenGLRecorder recorder;
    AnswerAsCapableDriver(recorder);
    // The driver answers as in the fixture. The first argument, 80 here and 0 there, is what takes
    // multitexturing and shaders away.
    RefPointer<OpenGLRender> render = Make<OpenGLRender>(80, recorder.GetDispatch());
    RefPointer<FakeTexture> texture = Make<FakeTexture>(Texture::kTwoDimensional, 1);
    recorder.ClearCalls();
    render->SetTexture(texture.Get(), 0, 0);
    // The texture is still set, but without glActiveTexture, an entry point that belongs to
    // multitexturing.
    EXPECT_EQ(recorder.CountCalls("glActiveTexture"), 0u);
    EXPECT_FALSE(render->SupportsShaders());
}

TEST_F(RendererTest, ShadersSwitchOnlyWhenTheyDifferAndAFailedBindStaysCurrent)
{
    std::vector<std::string> log;
    RefPointer<LoggingShaderOpenGLRender> first = Make<LoggingShaderOpenGLRender>(log, "first");
    RefPointer<LoggingShaderOpenGLRender> second = Make<LoggingShaderOpenGLRender>(log, "second");
    render->SetShader(first.Get());
    // Setting the current shader again must add nothing to the log.
    render->SetShader(first.Get());
    // The next Bind writes its entry and then throws. The renderer has to catch that and still
    // make the second shader the current one.
    second->failBind = true;
    render->SetShader(second.Get());
    EXPECT_EQ(render->GetShader(), second.Get());
    // Since the second shader stayed current, it gets its Unbind although its Bind failed, which
    // explains the last entry of the log.
    render->SetShader(nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"bind first", "unbind first", "bind second", "unbind second"}));
}

TEST_F(RendererTest, WithoutLightingGeometryDrawsOpaqueWhite)
{
    MaterialColor colors;
    colors.diffuse = Color(0.2f, 0.4f, 0.6f, 0.5f);
    render->SetMaterialColors(colors);
    render->SetAlpha(0.5f);
    // Colours and alpha are only stored by their setters; ApplyMaterialColors is what sends them.
    EXPECT_TRUE(recorder.GetCalls().empty());
    render->ApplyMaterialColors();
    // With lighting off, neither the stored diffuse colour nor the alpha of 0.5 has any effect.
    EXPECT_EQ(recorder.GetCalls(), std::vector<std::string>{Call::Call("glColor4ub", 255, 255, 255, 255)});

    render->EnableLighting(true);
    // Switching the lighting on makes calls of its own, and these must go before the first entry
    // is looked at.
    recorder.ClearCalls();
    render->ApplyMaterialColors();
    // The alpha of the diffuse colour is multiplied by the renderer's alpha: 0.5 times 0.5 gives
    // 0.25.
    EXPECT_EQ(recorder.GetCalls().front(), Call::Call("glColor4f", 0.2f, 0.4f, 0.6f, 0.25f));
    EXPECT_EQ(recorder.CountCalls("glMaterialfv"), 4u);
    EXPECT_TRUE(recorder.Contains(Call::Call("glMaterialf", GL_FRONT_AND_BACK, GL_SHININESS, 0.0f)));
}

TEST_F(RendererTest, RenderQueuesAreMadeOnceAndDroppedAtTheEnd)
{
    RenderQueue* queue = render->GetRenderQueue(5);
    EXPECT_EQ(render->GetRenderQueue(5), queue);
    EXPECT_NE(render->GetRenderQueue(6), queue);
    // The renderer owns the queue and hands out a plain pointer. This second reference keeps the
    // queue alive for the counts below: one for the renderer and one held here.
    RefPointer<RenderQueue> kept(queue);
    EXPECT_EQ(queue->GetRefCount(), 2);
    // The last reference, with no shutdown before it.
    render = nullptr;
    // Destroying the renderer gave back its reference, so the one held here is left.
    EXPECT_EQ(queue->GetRefCount(), 1);
}

TEST_F(RendererTest, ShutdownReleasesTexturesAndQueuesAndMayBeRepeated)
{
    RefPointer<FakeTexture> texture = Make<FakeTexture>(1, 1);
    render->RegisterTexture(texture.Get());
    RefPointer<RenderQueue> kept(render->GetRenderQueue(0));
    render->Shutdown();
    EXPECT_EQ(texture->releases, 1);
    // Shutdown drops the queues at once, although the renderer object itself still exists.
    EXPECT_EQ(kept->GetRefCount(), 1);
    render->Shutdown();
    // A second release by the renderer would take away the reference held here.
    EXPECT_EQ(kept->GetRefCount(), 1);
    // The texture dies at the end of this body, before the fixture's destructor shuts the renderer
    // down again, so it must leave the register first.
    render->UnregisterTexture(texture.Get());
}

TEST_F(RendererTest, ClosingReleasesEveryRegisteredTexture)
{
    RefPointer<FakeTexture> a = Make<FakeTexture>(1, 1);
    RefPointer<FakeTexture> b = Make<FakeTexture>(1, 2);
    render->RegisterTexture(a.Get());
    render->RegisterTexture(b.Get());
    // Taken out before closing, so that its count shows whether the release keeps to the register.
    render->UnregisterTexture(a.Get());
    render->OnClose();
    EXPECT_EQ(a->releases, 0);
    EXPECT_EQ(b->releases, 1);
    // A real texture leaves the register when it goes; the fake is told.
    render->UnregisterTexture(b.Get());
}

TEST_F(RendererTest, EndFrameUnbindsEverything)
{
    std::vector<std::string> log;
    RefPointer<LoggingShaderOpenGLRender> shader = Make<LoggingShaderOpenGLRender>(log, "s");
    RefPointer<FakeTexture> texture = Make<FakeTexture>(Texture::kTwoDimensional, 4);
    EXPECT_TRUE(render->BeginFrame());
    render->SetShader(shader.Get());
    // A high unit is used so that the clean-up at the end of the frame has to go beyond the first
    // few.
    render->SetTexture(texture.Get(), 0, 15);
    render->EndFrame();
    EXPECT_FALSE(render->IsInFrame());
    EXPECT_EQ(render->GetShader(), nullptr);
    EXPECT_EQ(render->GetTexture(15), nullptr);
    // The texture is really unbound in OpenGL and not just forgotten in the renderer's own table.
    EXPECT_TRUE(recorder.Contains(Call::Call("glBindTexture", GL_TEXTURE_2D, 0)));
}

TEST_F(RendererTest, MatricesLoadViewTimesWorldAsModelview)
{
    Matrix3D view;
    view.SetTranslationMatrix(Vector3(1, 2, 3));
    Matrix3D world;
    world.SetTranslationMatrix(Vector3(10, 0, 0));
    render->SetWorldMatrix(world);
    render->SetViewMatrix(view);
    // Setting the view resets the world matrix to identity, so a caller must set the view first
    // and the world after it.
    EXPECT_TRUE(render->GetWorldMatrix().IsIdentity());
    render->SetWorldMatrix(world);
    EXPECT_EQ(render->GetWorldMatrix(), world);
    // World, view and world again: each of the three setters loads one matrix and selects the
    // matrix mode once.
    EXPECT_EQ(recorder.CountCalls("glLoadMatrixf"), 3u);
    EXPECT_EQ(recorder.CountCalls("glMatrixMode"), 3u);
    EXPECT_TRUE(recorder.Contains(Call::Call("glMatrixMode", GL_MODELVIEW)));
}

} // namespace

namespace {

TEST_F(RendererTest, LightsSetWhatTheirTypeUsesAndNullSwitchesOff)
{
    Render::Light light;
    light.type = Render::kPointLight;
    light.constantAttenuation = 0.5f;
    render->SetLight(&light, 2);
    EXPECT_TRUE(recorder.Contains(Call::Call("glLightf", GL_LIGHT2, GL_CONSTANT_ATTENUATION, 0.5f)));
    // 180 degrees is OpenGL's value for a light without a cone. It has to be sent for a point
    // light, because a spot light may have left a narrower angle on that slot.
    EXPECT_TRUE(recorder.Contains(Call::Call("glLightf", GL_LIGHT2, GL_SPOT_CUTOFF, 180.0f)));
    // The light is enabled last, after its values have been set.
    EXPECT_EQ(recorder.GetCalls().back(), Call::Call("glEnable", GL_LIGHT2));

    recorder.ClearCalls();
    light.type = Render::kDirectional;
    render->SetLight(&light, 0);
    // A directional light has no attenuation and no cone, so only its vector values are sent.
    EXPECT_EQ(recorder.CountCalls("glLightf"), 0u);
    EXPECT_EQ(recorder.CountCalls("glLightfv"), 4u);

    recorder.ClearCalls();
    render->SetLight(nullptr, 3);
    // Null sends the disable alone and leaves the values of the light as they were.
    EXPECT_EQ(recorder.GetCalls(), std::vector<std::string>{Call::Call("glDisable", GL_LIGHT3)});
}

TEST_F(RendererTest, ClipPlanesAreGivenUnderTheViewMatrixAndTheMatrixModeReturns)
{
    // The mode reported differs from the modelview mode used for the plane, so a missing restore
    // would be noticed.
    recorder.SetInteger(GL_MATRIX_MODE, GL_PROJECTION);
    render->SetClipPlane(Plane(0.0f, 1.0f, 0.0f, -2.0f), 1);
    // OpenGL transforms a clip plane by the modelview matrix in force at the call. The view matrix
    // is therefore loaded around glClipPlane, and the old mode and matrix are saved before and put
    // back afterwards.
    const std::vector<std::string> names = recorder.GetCallNames();
    EXPECT_EQ(names, (std::vector<std::string>{"glGetIntegerv", "glMatrixMode", "glPushMatrix", "glLoadMatrixf",
                                               "glClipPlane", "glPopMatrix", "glMatrixMode"}));
    EXPECT_EQ(recorder.GetCalls().back(), Call::Call("glMatrixMode", GL_PROJECTION));

    recorder.ClearCalls();
    recorder.FailOn("glGetIntegerv");
    // When the limit cannot be read, the answer is 0 planes instead of a leftover value.
    EXPECT_EQ(render->GetMaxClipPlanes(), 0);
}

TEST_F(RendererTest, BoxesSendSixFacesAfterTheMaterialColours)
{
    render->DrawBox(Vector3(0, 0, 0), Vector3(1, 2, 3), true);
    EXPECT_EQ(recorder.GetCalls().front(), Call::Call("glColor4ub", 255, 255, 255, 255));
    // Each face has its own begin and end with four corners, and 6 times 4 gives the 24 vertices.
    // The last argument of DrawBox asks for outlines, hence the line loops.
    EXPECT_EQ(recorder.CountCalls("glBegin"), 6u);
    EXPECT_TRUE(recorder.Contains(Call::Call("glBegin", GL_LINE_LOOP)));
    EXPECT_EQ(recorder.CountCalls("glVertex3f"), 24u);
    EXPECT_EQ(recorder.CountCalls("glEnd"), 6u);
    recorder.ClearCalls();
    render->DrawSphere(Vector3(1, 1, 1), 2.0f, false);
    // How finely the sphere is divided is left open; what counts is that begins match ends and
    // that the matrix stack is left as it was found.
    EXPECT_EQ(recorder.CountCalls("glBegin"), recorder.CountCalls("glEnd"));
    EXPECT_EQ(recorder.CountCalls("glPushMatrix"), 1u);
    EXPECT_EQ(recorder.CountCalls("glPopMatrix"), 1u);
}

} // namespace
