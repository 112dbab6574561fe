/*
 * Runs the post-processing effects, and the PostProcessor that collects them, on a renderer whose
 * OpenGL calls go to a recorder, so tests can count shader sources and draws and make the driver
 * report failures. The fixture writes tiny shader files into a folder on the memory volume and
 * installs that folder through the platform's directory provider, which it puts back afterwards.
 * The effect tests follow the order an effect needs: Initialize, then Resize, which builds shaders
 * and targets, then BeginScene and Render. Failures come from removing a file before Initialize or
 * from changing the recorder's answers before Resize.
 */
#include "Render/OpenGLRender/PostProcessingEffect.h"

#include "Base/Platform.h"
#include "Render/OpenGLRender/PostProcessingEffectBlur.h"
#include "Render/OpenGLRender/PostProcessingEffectEdgeDetection.h"
#include "Render/OpenGLRender/PostProcessingEffectNone.h"
#include "Render/OpenGLRender/PostProcessingEffectSSAO.h"
#include "Render/OpenGLRender/PostProcessingEffectSSDO.h"
#include "Render/OpenGLRender/PostProcessingEffectSceneNormals.h"
#include "Render/OpenGLRender/PostProcessor.h"
#include "Render/OpenGLRender/RenderQueue.h"
#include "Storage/Directory.h"
#include "Storage/File.h"
#include "Storage/MemoryStorageFactory.h"
#include "Storage/RegisterStorageFactories.h"
#include "Storage/RootDirectory.h"
#include "Support/TraceLines.h"
#include "TextureTestSupport.h"

#include <QBuffer>
#include <QImage>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace VARO;
using namespace VARO::Testing;

namespace {

// SetUp writes each of these names as a shader-pair file, all pointing at the same two trivial
// sources. Tests remove single files by the same names, so a name changed here must change there
// too.
const char* const kEffectShaderFiles[] = {"ssao.sh",         "ssdo.sh",
                                          "blur.sh",         "DownSamplingShader.sh",
                                          "Normals.sh",      "RenderScreenSizedTexture.sh",
                                          "EdgeDetection.sh"};

// The OpenGL renderer on a recorder, keeping the switches the effects must leave on.
class EffectStateRender : public OpenGLRender
{
public:
    explicit EffectStateRender(const OpenGLDispatch& dispatch) : OpenGLRender(0, dispatch) {}

    // Like the three overrides below, this notes the value and then forwards the call, so the
    // renderer works as usual while a test can read what was last asked for.
    void SetCullMode(s32 mode) override
    {
        cullMode = mode;
        OpenGLRender::SetCullMode(mode);
    }
    void EnableDepthTest(bool enable) override
    {
        depthTest = enable;
        OpenGLRender::EnableDepthTest(enable);
    }
    void SetScissor(const Rect& rect) override
    {
        // A rectangle being set counts as the scissor test being on; DisableScissor is what clears
        // the flag again.
        scissorTest = true;
        OpenGLRender::SetScissor(rect);
    }
    void DisableScissor() override
    {
        scissorTest = false;
        OpenGLRender::DisableScissor();
    }

    s32 cullMode = -1;
    bool depthTest = false;
    bool scissorTest = false;
};

// A recording renderer that compiles every shader, and an asset folder on the memory
// volume, installed as the program's, with a shader-pair file for every effect shader
// and the random-vector picture.
class PostProcessingFixture : public ::testing::Test
{
protected:
    // The order matters: storage factories are registered before the root directory is used, the
    // driver's answers are set before the renderer is made, and the files exist before the
    // provider that hands out their folder.
    void SetUp() override
    {
        RegisterStorageFactories();
        AnswerAsCapableDriver(recorder);
        recorder.SetInteger(GL_MAX_TEXTURE_IMAGE_UNITS, 16);
        recorder.SetInteger(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, 32);
        recorder.SetInteger(GL_MAX_VERTEX_UNIFORM_COMPONENTS, 4096);
        recorder.SetInteger(GL_MAX_FRAGMENT_UNIFORM_COMPONENTS, 4096);
        recorder.SetInteger(GL_MAX_VARYING_FLOATS, 60);
        // The recorder compiles nothing, so a build succeeds or fails by these two answers. A test
        // that wants a failed build sets GL_COMPILE_STATUS to GL_FALSE before the effect is first
        // sized.
        recorder.SetInteger(GL_COMPILE_STATUS, GL_TRUE);
        recorder.SetInteger(GL_LINK_STATUS, GL_TRUE);
        render = new EffectStateRender(recorder.GetDispatch());
        ASSERT_TRUE(render->Initialize());

        RefPointer<Directory> volume =
            RootDirectory::Get()->OpenDirectory(String(MemoryStorageFactory::GetVolumeName()), false);
        ASSERT_TRUE(volume);
        // Being static, the counter goes on from test to test, so every SetUp in the process gets
        // a folder name of its own and cannot meet files from an earlier test.
        static u32 serial = 0;
        folderName = "effectassets";
        folderName.Append(++serial);
        assets = volume->OpenDirectory(folderName, true);
        ASSERT_TRUE(assets);
        shaders = assets->OpenDirectory(String("Shaders"), true);
        ASSERT_TRUE(shaders);
        // The shader-pair files refer to these two by name, so they must be written under exactly
        // the names that WritePair uses.
        Write(shaders.Get(), "plain.vert", "void main() { gl_Position = ftransform(); }");
        Write(shaders.Get(), "plain.frag", "void main() { gl_FragColor = vec4(1.0); }");
        for (const char* name : kEffectShaderFiles)
            WritePair(shaders.Get(), name);
        WriteRandomVectorPicture();
        // Kept so that TearDown can put it back; the provider belongs to the one Platform object,
        // which outlives the test.
        previousProvider = Platform::Get().GetSpecialDirectoryProvider();
        RefPointer<Directory> folder = assets;
        // The lambda holds its own reference to the folder, so the folder stays alive for as long
        // as the provider is installed. Id 9 gets the asset folder, and any other id gets null.
        Platform::Get().SetSpecialDirectoryProvider([folder](u32 id, bool) -> RefPointer<Directory> {
            return id == 9 ? folder : RefPointer<Directory>();
        });
        // Drops what the renderer recorded while initialising, so a test sees its own calls alone.
        recorder.ClearCalls();
    }
    void TearDown() override
    {
        // Restoring the provider comes first, then the fixture lets go of its two folder handles,
        // and only then is the folder removed from the volume.
        Platform::Get().SetSpecialDirectoryProvider(previousProvider);
        shaders = nullptr;
        assets = nullptr;
        if (RefPointer<Directory> volume =
                RootDirectory::Get()->OpenDirectory(String(MemoryStorageFactory::GetVolumeName()), false))
            volume->Remove(folderName, true);
        if (render)
            render->Shutdown();
    }

    // A failed ASSERT_TRUE returns from this helper alone and its caller runs on. When that
    // happens within SetUp, gtest still skips the test body, because the failure is a fatal one.
    static void Write(Directory* folder, const std::string& name, const std::string& text)
    {
        RefPointer<File> file = folder->OpenFile(String(name.c_str()), ModeRead | ModeWrite, true, nullptr);
        ASSERT_TRUE(file);
        // Emptying the file first means that a shorter text written over a longer one leaves no
        // old tail behind.
        ASSERT_TRUE(file->SetSize(0));
        ASSERT_TRUE(file->WriteAt(0, text.size(), text.data(), nullptr));
    }
    static void WritePair(Directory* folder, const std::string& name)
    {
        Write(folder, name, "<Shader VertexShader=\"plain.vert\" PixelShader=\"plain.frag\"></Shader>");
    }
    // Makes a PNG in memory and stores it beside the shaders. The bytes travel in a std::string,
    // which is fine for binary data because Write goes by size() and does not stop at a zero byte.
    void WriteRandomVectorPicture()
    {
        QImage picture(4, 4, QImage::Format_ARGB32);
        picture.fill(qRgba(128, 64, 200, 255));
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(picture.save(&buffer, "PNG"));
        Write(shaders.Get(), "SSAOVectorTexture.png", bytes.toStdString());
    }
    void RemoveShaderFile(const char* name) { ASSERT_TRUE(shaders->Remove(String(name), false)); }

    RefPointer<Texture> MakeTarget(u32 width, u32 height)
    {
        Texture::RenderTargetCreateArgs2D args = TargetArgs(width, height, true);
        return render->GetObjectFactory()->Make<Texture>(&args);
    }

    // Makes the effect without initialising it, so a test can remove files or change driver
    // answers first. The result is a base pointer; tests that look at targets or shaders of one
    // kind cast it back.
    template <class Kind>
    RefPointer<PostProcessingEffect> MakeEffect(bool roundEdges = false, Directory* roundEdgeFolder = nullptr)
    {
        return Make<Kind>(render.Get(), shaders.Get(), roundEdges, roundEdgeFolder);
    }

    // Returns the chosen coordinate set as eight floats, with vertex n at places 2n and 2n + 1, so
    // a test can compare all four corners at once.
    std::vector<float> QuadCoordinates(PostProcessingEffect& effect, u32 set)
    {
        u32 stride = 0;
        const float* values = effect.GetQuad()->GetTextureCoordinates(stride, set);
        // The stride is in bytes and 0 means tightly packed. A stride of 20 gives a step of 5
        // floats, while 0 falls back to the 2 floats of one coordinate pair.
        const u32 step = stride ? stride / sizeof(float) : 2;
        std::vector<float> coordinates;
        for (u32 vertex = 0; vertex < 4; ++vertex)
        {
            coordinates.push_back(values[vertex * step]);
            coordinates.push_back(values[vertex * step + 1]);
        }
        return coordinates;
    }
    std::vector<float> QuadPositions(PostProcessingEffect& effect)
    {
        u32 stride = 0;
        const float* values = effect.GetQuad()->GetPositions(stride, 0);
        // Packed positions have three floats each, so the fallback step is 3 here, although only x
        // and y are copied out.
        const u32 step = stride ? stride / sizeof(float) : 3;
        std::vector<float> positions;
        for (u32 vertex = 0; vertex < 4; ++vertex)
        {
            positions.push_back(values[vertex * step]);
            positions.push_back(values[vertex * step + 1]);
        }
        return positions;
    }

    // Members are destroyed in reverse order, so the renderer's reference goes before the recorder
    // whose dispatch it was given, and the preferences go last.
    PreferencesScope preferences;
    OpenGLRecorder recorder;
    RefPointer<EffectStateRender> render;
    String folderName;
    RefPointer<Directory> assets;
    RefPointer<Directory> shaders;
    Platform::SpecialDirectoryProvider previousProvider;
};

// Keeps the order of the list, so comparing the result checks the order of the effects as well as
// which ones are there.
std::vector<std::string> Names(const BasicArray<RefPointer<PostProcessingEffect>>& list)
{
    std::vector<std::string> names;
    for (const RefPointer<PostProcessingEffect>& effect : list)
        names.push_back(effect->GetName().ToUTF8().GetData());
    return names;
}

using PostProcessorTest = PostProcessingFixture;

// The two occlusion effects are listed apart from the selectable ones, and both lists have a fixed
// order that is part of what is checked.
TEST_F(PostProcessorTest, KeepsEveryEffectThatInitialisesInItsList)
{
    RefPointer<PostProcessor> processor = Make<PostProcessor>(render.Get());
    ASSERT_TRUE(processor->Initialize(false));
    EXPECT_EQ(Names(processor->GetEffects()), (std::vector<std::string>{"SSAO", "SSDO"}));
    EXPECT_EQ(Names(processor->GetSelectableEffects()),
              (std::vector<std::string>{"None", "Scene normals", "Blur", "Edge detection"}));
}

// Takes one file away from each list's effects. Initialize must still succeed: a missing file
// costs the effect that needs it, not the whole processor.
TEST_F(PostProcessorTest, AnEffectWithoutItsShaderIsLeftOutWithATraceLine)
{
    RemoveShaderFile("ssao.sh");
    RemoveShaderFile("EdgeDetection.sh");
    // Has to exist before Initialize, since the lines looked for below are written while the
    // effects are being made.
    TraceLines trace;
    RefPointer<PostProcessor> processor = Make<PostProcessor>(render.Get());
    ASSERT_TRUE(processor->Initialize(false));
    EXPECT_EQ(Names(processor->GetEffects()), (std::vector<std::string>{"SSDO"}));
    EXPECT_EQ(Names(processor->GetSelectableEffects()),
              (std::vector<std::string>{"None", "Scene normals", "Blur"}));
    EXPECT_NE(trace.Text().find("SSAO could not be made"), std::string::npos) << trace.Text();
    EXPECT_NE(trace.Text().find("Edge detection could not be made"), std::string::npos) << trace.Text();
}

// Initialize may look for the files but must not compile them; that waits for the first Resize, so
// an effect that is never sized costs no shader build.
TEST_F(PostProcessorTest, EachEffectBuildsItsShadersWhenFirstSizedAndNoneBefore)
{
    RefPointer<PostProcessor> processor = Make<PostProcessor>(render.Get());
    ASSERT_TRUE(processor->Initialize(false));
    EXPECT_TRUE(recorder.GetShaderSources().empty()) << "a shader was compiled at start";

    // A vertex and a pixel source for each shader-pair file the effect reads.
    const std::map<std::string, std::size_t> sourcesPerEffect = {
        {"SSAO", 4}, {"SSDO", 6}, {"None", 0}, {"Scene normals", 4}, {"Blur", 2}, {"Edge detection", 4}};
    std::size_t effectsSeen = 0;
    for (const auto* list : {&processor->GetEffects(), &processor->GetSelectableEffects()})
    {
        for (const RefPointer<PostProcessingEffect>& effect : *list)
        {
            const std::string name = effect->GetName().ToUTF8().GetData();
            SCOPED_TRACE(name);
            ++effectsSeen;
            // The recorder gathers sources from all effects in one list, so each effect is
            // measured by the growth since this point. SSDO reads three pair files and must add 3
            // * 2 = 6 sources.
            const std::size_t before = recorder.GetShaderSources().size();
            effect->Resize(Vector2(300.0f, 200.0f), Vector2(512.0f, 256.0f));
            EXPECT_EQ(recorder.GetShaderSources().size() - before, sourcesPerEffect.at(name));
            EXPECT_EQ(effect->RedirectsScene(), name != "None");
            // Built once: a new size only makes new targets.
            effect->Resize(Vector2(400.0f, 300.0f), Vector2(512.0f, 512.0f));
            EXPECT_EQ(recorder.GetShaderSources().size() - before, sourcesPerEffect.at(name));
        }
    }
    // A name outside the table makes at() throw, and this count catches the opposite case, an
    // effect in the table that neither list holds.
    EXPECT_EQ(effectsSeen, sourcesPerEffect.size());
}

// Covers three set-ups in turn: round edges without their folder, round edges with it, and no
// asset folder at all. The first and last must make Initialize return false.
TEST_F(PostProcessorTest, MissingFoldersFailBeforeAnyEffectIsMade)
{
    // Round edges asked for, but no "RoundEdge" folder.
    RefPointer<PostProcessor> processor = Make<PostProcessor>(render.Get());
    EXPECT_FALSE(processor->Initialize(true));
    EXPECT_TRUE(processor->GetEffects().IsEmpty());
    EXPECT_TRUE(processor->GetSelectableEffects().IsEmpty());
    EXPECT_TRUE(recorder.GetShaderSources().empty()) << "a shader was compiled";

    // With the folder, the normals come from the round-edge shader.
    RefPointer<Directory> roundEdge = shaders->OpenDirectory(String("RoundEdge"), true);
    ASSERT_TRUE(roundEdge);
    WritePair(roundEdge.Get(), "RENormals.sh");
    Write(roundEdge.Get(), "plain.vert", "void main() { gl_Position = ftransform(); }");
    Write(roundEdge.Get(), "plain.frag", "void main() { gl_FragColor = vec4(0.5); }");
    // With the ordinary normals shader gone, an effect that still read it would drop out of its
    // list. Finding all six effects below therefore shows that RENormals.sh is used in its place.
    RemoveShaderFile("Normals.sh");
    RefPointer<PostProcessor> rounded = Make<PostProcessor>(render.Get());
    ASSERT_TRUE(rounded->Initialize(true));
    EXPECT_EQ(Names(rounded->GetEffects()), (std::vector<std::string>{"SSAO", "SSDO"}));
    EXPECT_EQ(Names(rounded->GetSelectableEffects()).size(), 4u);

    // Answers null for every id, which leaves the processor without an asset folder. TearDown puts
    // the earlier provider back, so this replacement does not outlast the test.
    Platform::Get().SetSpecialDirectoryProvider([](u32, bool) { return RefPointer<Directory>(); });
    RefPointer<PostProcessor> withoutAssets = Make<PostProcessor>(render.Get());
    EXPECT_FALSE(withoutAssets->Initialize(false));
}

using PostProcessingEffectTest = PostProcessingFixture;

// Targets can be larger than the view, so the quad must map only the part that was drawn. Resize
// takes the view size first and the target size second.
TEST_F(PostProcessingEffectTest, TheQuadShowsTheViewsShareOfTheTargets)
{
    RefPointer<PostProcessingEffect> effect = MakeEffect<PostProcessingEffectSSAO>();
    ASSERT_TRUE(effect->Initialize());
    effect->Resize(Vector2(600.0f, 400.0f), Vector2(1024.0f, 512.0f));
    ASSERT_TRUE(effect->RedirectsScene());
    std::vector<float> coordinates = QuadCoordinates(*effect, 0);
    // Across, 600 / 1024 = 0.5859375. Down, the view's top edge is at 1 and its bottom edge at
    // (512 - 400) / 512 = 0.21875, because texture coordinates count upwards while the quad's
    // positions count downwards.
    const std::vector<float> expected = {0.0f, 1.0f, 0.5859375f, 1.0f, 0.0f, 0.21875f, 0.5859375f, 0.21875f};
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_FLOAT_EQ(coordinates[i], expected[i]) << i;
    EXPECT_EQ(QuadPositions(*effect), (std::vector<float>{0, 0, 600, 0, 0, 400, 600, 400}));
    // The second coordinate set runs from 0 to 1 over the whole quad, whatever share of the target
    // the view takes.
    EXPECT_EQ(QuadCoordinates(*effect, 1), (std::vector<float>{0, 0, 1, 0, 0, 1, 1, 1}));

    // Fractions: the positions are floored, the mapping is not.
    effect->Resize(Vector2(600.7f, 400.2f), Vector2(1024.0f, 512.0f));
    EXPECT_EQ(QuadPositions(*effect), (std::vector<float>{0, 0, 600, 0, 0, 400, 600, 400}));
    coordinates = QuadCoordinates(*effect, 0);
    // Place 2 is the horizontal coordinate of the second vertex and place 5 the vertical one of
    // the third, about 0.5866 and 0.2184. Floored sizes would give 0.5859 and 0.2188 instead.
    EXPECT_FLOAT_EQ(coordinates[2], 600.7f / 1024.0f);
    EXPECT_FLOAT_EQ(coordinates[5], (512.0f - 400.2f) / 512.0f);
}

// For a 90 degree field of view the tangent of the half angle is 1, which is the expected x. The y
// value is that times height over width, 400 / 600 = 0.6667.
TEST_F(PostProcessingEffectTest, DirectionalOcclusionScalesTheFocalLengthByTheAspect)
{
    const Vector2 focal =
        PostProcessingEffectSSDO::InverseFocalLength(float(M_PI) / 2.0f, Vector2(600.0f, 400.0f));
    EXPECT_NEAR(focal.x, 1.0f, 1e-5f);
    EXPECT_NEAR(focal.y, 0.6667f, 1e-4f);
}

// This effect has no scene target of its own, so drawing must go on in the target that the caller
// bound, and neither BeginScene nor Render may issue a single OpenGL call.
TEST_F(PostProcessingEffectTest, TheNoneEffectLeavesTheSceneWhereItIsDrawn)
{
    RefPointer<PostProcessingEffect> effect = MakeEffect<PostProcessingEffectNone>();
    ASSERT_TRUE(effect->Initialize());
    RefPointer<Texture> viewTarget = MakeTarget(256, 256);
    ASSERT_TRUE(viewTarget);
    render->BeginFrame();
    render->SetRenderTarget(viewTarget.Get());
    effect->Resize(Vector2(200.0f, 100.0f), Vector2(256.0f, 256.0f));
    // Cleared after Resize, so the empty call list checked below speaks for BeginScene and Render
    // alone.
    recorder.ClearCalls();
    effect->BeginScene(Color(0.1f, 0.2f, 0.3f, 1.0f));
    effect->Render(Vector2(200.0f, 100.0f), render->GetRenderQueue(1), viewTarget.Get(), nullptr, nullptr,
                   nullptr, Matrix3D(), 1.0f, 2.0f, 1.0f, 100.0f);
    EXPECT_FALSE(effect->RedirectsScene());
    EXPECT_EQ(render->GetRenderTarget(), viewTarget.Get());
    EXPECT_TRUE(recorder.GetCalls().empty());
    render->SetRenderTarget(nullptr);
    render->EndFrame();
}

// Each kind of effect is run through one whole frame. Viewport, scissor and matrices must come
// back as they were set, while cull mode and depth test must end at fixed values whatever they
// were before.
TEST_F(PostProcessingEffectTest, RenderingLeavesTheRenderersStateAsItFoundIt)
{
    using Maker = std::function<RefPointer<PostProcessingEffect>()>;
    // Holds makers rather than effects, so each effect is created inside the loop, under its own
    // trace name and with a fresh view target.
    const std::vector<std::pair<const char*, Maker>> kinds = {
        {"SSAO", [this] { return MakeEffect<PostProcessingEffectSSAO>(); }},
        {"SSDO", [this] { return MakeEffect<PostProcessingEffectSSDO>(); }},
        {"Blur", [this] { return MakeEffect<PostProcessingEffectBlur>(); }},
        {"Scene normals", [this] { return MakeEffect<PostProcessingEffectSceneNormals>(); }},
        {"Edge detection", [this] { return MakeEffect<PostProcessingEffectEdgeDetection>(); }},
    };
    // The viewport, scissor and matrices are given particular values, so an effect that left its
    // own behind would fail the comparisons after Render.
    const Rect viewport(10.0f, 20.0f, 310.0f, 220.0f);
    const Rect scissor(12.0f, 22.0f, 300.0f, 200.0f);
    Matrix3D view;
    view.GetTranslation() = Vector3(1.0f, 2.0f, 3.0f);
    Matrix3D projection;
    projection.SetPerspectiveFov(1.0f, 1.5f, 1.0f, 100.0f);
    Render::Light lights[3];
    for (const auto& [name, make] : kinds)
    {
        SCOPED_TRACE(name);
        RefPointer<PostProcessingEffect> effect = make();
        ASSERT_TRUE(effect->Initialize());
        RefPointer<Texture> viewTarget = MakeTarget(300, 200);
        ASSERT_TRUE(viewTarget);
        render->BeginFrame();
        render->SetRenderTarget(viewTarget.Get());
        effect->Resize(Vector2(300.0f, 200.0f), viewTarget->GetStorageSize());
        ASSERT_TRUE(effect->RedirectsScene());
        // From here the scene goes to the effect's own target instead of the view target, which
        // the next check confirms.
        effect->BeginScene(Color(0.8f, 0.8f, 0.8f, 1.0f));
        EXPECT_EQ(render->GetRenderTarget(), effect->GetSceneTarget());
        render->SetViewport(viewport);
        render->SetScissor(scissor);
        render->SetViewMatrix(view);
        render->SetProjectionMatrix(projection);
        // Both are set to the opposite of what is expected after Render, back-face culling and
        // depth testing on. An effect that never touched them would therefore fail.
        render->SetCullMode(Render::kCullFront);
        render->EnableDepthTest(false);
        // Leaves out the calls made by the set-up and by BeginScene, so the draw count below comes
        // from Render.
        recorder.ClearCalls();

        effect->Render(Vector2(300.0f, 200.0f), render->GetRenderQueue(1), viewTarget.Get(), &lights[0],
                       &lights[1], &lights[2], projection, 1.0f, 1.5f, 1.0f, 100.0f);

        // Which draw function is used does not matter, so the three are added up. Without this
        // check an effect that returned early could pass several of the state checks.
        EXPECT_GT(recorder.CountCalls("glDrawElements") + recorder.CountCalls("glDrawArrays") +
                      recorder.CountCalls("glDrawRangeElements"),
                  0u)
            << "nothing drawn";
        EXPECT_EQ(render->GetRenderTarget(), viewTarget.Get());
        EXPECT_EQ(render->cullMode, Render::kCullBack);
        EXPECT_TRUE(render->depthTest);
        EXPECT_TRUE(render->scissorTest);
        EXPECT_EQ(render->GetViewport(), viewport);
        EXPECT_EQ(render->GetScissor(), scissor);
        EXPECT_EQ(render->GetViewMatrix(), view);
        EXPECT_EQ(render->GetProjectionMatrix(), projection);
        // No shader and no texture on the first four units may stay bound, or later drawing would
        // pick them up.
        EXPECT_EQ(render->GetShader(), nullptr);
        for (u32 unit = 0; unit < 4; ++unit)
            EXPECT_EQ(render->GetTexture(unit), nullptr) << "unit " << unit;
        // Whether the scene is redirected depends on the targets being there, so releasing them
        // must turn redirection off.
        effect->ReleaseRenderTargets();
        EXPECT_FALSE(effect->RedirectsScene());
        render->SetRenderTarget(nullptr);
        render->EndFrame();
    }
}

// Once its targets are gone the effect must report that it no longer redirects the scene, so the
// caller goes on drawing to its own target.
TEST_F(PostProcessingEffectTest, AnEffectWithoutItsTargetsDrawsNothing)
{
    RefPointer<PostProcessingEffect> effect = MakeEffect<PostProcessingEffectSSDO>();
    ASSERT_TRUE(effect->Initialize());
    effect->Resize(Vector2(300.0f, 200.0f), Vector2(512.0f, 256.0f));
    ASSERT_TRUE(effect->RedirectsScene());
    // No target can be made now: none of the earlier ones is kept either.
    recorder.SetFramebufferStatus(GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT_EXT);
    TraceLines trace;
    // The sizes are the same as in the first call, so this also shows that Resize does not hold on
    // to old targets because nothing changed.
    effect->Resize(Vector2(300.0f, 200.0f), Vector2(512.0f, 256.0f));
    EXPECT_FALSE(effect->RedirectsScene());
    EXPECT_EQ(effect->GetSceneTarget(), nullptr);
    auto* ssdo = dynamic_cast<PostProcessingEffectSSDO*>(effect.Get());
    EXPECT_EQ(ssdo->GetOcclusionTarget(), nullptr);
    EXPECT_EQ(ssdo->GetNormalsTarget(), nullptr);
    EXPECT_NE(trace.Text().find("SSDO has no"), std::string::npos) << trace.Text();
}

// Initialize succeeds because it finds the files; the build happens in Resize. The driver's answer
// is therefore switched between the two calls.
TEST_F(PostProcessingEffectTest, AnEffectWhoseShadersFailWhenFirstNeededDrawsNothing)
{
    RefPointer<PostProcessingEffect> effect = MakeEffect<PostProcessingEffectSceneNormals>();
    ASSERT_TRUE(effect->Initialize()) << "the files are there";
    recorder.SetInteger(GL_COMPILE_STATUS, GL_FALSE);
    TraceLines trace;
    effect->Resize(Vector2(300.0f, 200.0f), Vector2(512.0f, 256.0f));
    EXPECT_FALSE(effect->RedirectsScene());
    EXPECT_EQ(effect->GetSceneTarget(), nullptr);
    EXPECT_EQ(dynamic_cast<PostProcessingEffectSceneNormals*>(effect.Get())->GetNormalsTarget(), nullptr);
    EXPECT_NE(trace.Text().find("Scene normals has no shaders"), std::string::npos) << trace.Text();
    // Asking again after the failure must give the same answer rather than report shaders that
    // were never built.
    EXPECT_FALSE(effect->PrepareShaders());
}

// The occlusion effect needs its own shader and the blur. If either file is missing, Initialize
// fails and must leave neither shader set, so no half-made effect remains.
TEST_F(PostProcessingEffectTest, AnOcclusionEffectWithoutItsBlurKeepsNoShader)
{
    RemoveShaderFile("blur.sh");
    RefPointer<PostProcessingEffect> effect = MakeEffect<PostProcessingEffectSSAO>();
    EXPECT_FALSE(effect->Initialize());
    auto* ssao = dynamic_cast<PostProcessingEffectSSAO*>(effect.Get());
    EXPECT_EQ(ssao->GetOcclusionShader(), nullptr);
    EXPECT_EQ(ssao->GetBlurShader(), nullptr);
}

} // namespace
