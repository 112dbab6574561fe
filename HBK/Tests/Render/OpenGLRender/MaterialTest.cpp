/*
 * Applies materials to a renderer that runs on a recorder instead of a driver, and checks which
 * switches they turn, what they send to their shader and that they put the state back. StateRender
 * notes every switch in a RenderState before passing it on, while LoggingShader turns the values
 * it receives into text in a log owned by the fixture. ApplyAndUnapply ties the two together: it
 * takes the state before, during and after, and returns the middle one with the log of Apply
 * alone. Expected states are built by StateWith from the renderer's current state, so a test names
 * only what a material changes. The renderer has to be initialized and put into its default state
 * before a material is built or applied.
 */
#include "Render/OpenGLRender/ColoredMaterial.h"
#include "Render/OpenGLRender/DecalMaterial.h"
#include "Render/OpenGLRender/FilledMaterial.h"
#include "Render/OpenGLRender/OpenGLRender.h"
#include "Render/OpenGLRender/ReverseWindingTexturedMaterial.h"
#include "Render/OpenGLRender/SceneNormalsMaterial.h"
#include "Render/OpenGLRender/SceneNormalsRoundEdgeMaterial.h"
#include "Render/OpenGLRender/ShadedColorChangeMaterial.h"
#include "Render/OpenGLRender/ShadedDecalMaterial.h"
#include "Render/OpenGLRender/ShadedMaterial.h"
#include "Render/OpenGLRender/ShadedRoundEdgeColorChangeMaterial.h"
#include "Render/OpenGLRender/ShadedRoundEdgeDecalMaterial.h"
#include "Render/OpenGLRender/ShadedRoundEdgeMaterial.h"
#include "Render/OpenGLRender/ShadedRoundEdgeWireframeMaterial.h"
#include "Render/OpenGLRender/ShadedTexturedMaterial.h"
#include "Render/OpenGLRender/TexturedMaterial.h"
#include "Render/OpenGLRender/TexturedSkyboxMaterial.h"
#include "Render/OpenGLRender/WireframeMaterial.h"
#include "TextureTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

using namespace VARO;
using namespace VARO::Testing;

namespace {

using Log = std::vector<std::string>;

// Takes doubles only, so the format may use floating conversions such as %g and nothing else;
// integers are converted on the way in. Arguments the format doesn't mention are ignored, and text
// beyond 127 characters is cut off.
std::string Format(const char* format, double a = 0, double b = 0, double c = 0, double d = 0)
{
    char text[128];
    std::snprintf(text, sizeof text, format, a, b, c, d);
    return text;
}

// The switches a material may turn while it is applied, as last set through
// the renderer. The polygon offset and the material colours are left out:
// they count only while applied, and the next material sets its own.
struct RenderState
{
    // These initial values match what SetDefaultState sets, so the record and the renderer agree
    // from the start of a test.
    bool lighting = false;
    bool localViewer = false;
    s32 cullMode = Render::kCullBack;
    s32 polygonMode = Render::kFill;
    s32 frontFace = Render::kCounterClockwise;
    bool polygonOffsetFill = false;
    bool depthWrite = true;
    const Shader* shader = nullptr;
    // The textures of units 0 to 7, null where none is bound.
    std::vector<const Texture*> textures;

    // Compares shader and textures by address, so another texture of equal content counts as a
    // difference. The texture lists must have the same length too, which holds between two results
    // of GetState.
    bool operator==(const RenderState&) const = default;
};

// Lets a failed EXPECT_EQ print both states in words. Pointers appear as 1 or 0 for bound or not,
// since addresses would tell a reader nothing; two states that differ only in which texture is
// bound therefore print alike.
std::ostream& operator<<(std::ostream& out, const RenderState& state)
{
    out << "{lighting " << state.lighting << ", local viewer " << state.localViewer << ", cull "
        << state.cullMode << ", polygons " << state.polygonMode << ", front " << state.frontFace
        << ", offset fill " << state.polygonOffsetFill << ", depth write " << state.depthWrite << ", shader "
        << (state.shader != nullptr) << ", textures";
    for (const Texture* texture : state.textures)
        out << ' ' << (texture != nullptr);
    return out << '}';
}

// The OpenGL renderer on a recorder, keeping the switches materials turn.
class StateRender : public OpenGLRender
{
public:
    explicit StateRender(const OpenGLDispatch& dispatch) : OpenGLRender(0, dispatch) {}

    // The renderer's state between materials, set through the renderer.
    void SetDefaultState()
    {
        // Calls go through the overrides below, so each value reaches both the record and the real
        // renderer. A switch added to RenderState needs its line here as well.
        EnableLighting(false);
        EnableLocalViewer(false);
        SetCullMode(kCullBack);
        SetPolygonMode(kFill);
        SetFrontFace(kCounterClockwise);
        EnablePolygonOffsetFill(false);
        SetDepthWrite(true);
        SetShader(nullptr);
    }

    // Joins two sources: the switches come from the record, the textures are asked from the
    // renderer because binding them is not overridden here.
    RenderState GetState() const
    {
        // The stored state never gets textures of its own, so the copy starts with an empty list
        // and ends with exactly eight entries, one for each unit.
        RenderState current = state;
        for (u32 unit = 0; unit < 8; ++unit)
            current.textures.push_back(GetTexture(unit));
        return current;
    }

    // As in the setters that follow, the value is noted first and then handed to the real
    // renderer, which still does its normal work on the recorder.
    void EnableLighting(bool enable) override
    {
        state.lighting = enable;
        OpenGLRender::EnableLighting(enable);
    }
    void EnableLocalViewer(bool enable) override
    {
        state.localViewer = enable;
        OpenGLRender::EnableLocalViewer(enable);
    }
    void SetCullMode(s32 mode) override
    {
        state.cullMode = mode;
        OpenGLRender::SetCullMode(mode);
    }
    void SetPolygonMode(s32 mode) override
    {
        state.polygonMode = mode;
        OpenGLRender::SetPolygonMode(mode);
    }
    void SetFrontFace(s32 face) override
    {
        state.frontFace = face;
        OpenGLRender::SetFrontFace(face);
    }
    void EnablePolygonOffsetFill(bool enable) override
    {
        state.polygonOffsetFill = enable;
        OpenGLRender::EnablePolygonOffsetFill(enable);
    }
    void SetDepthWrite(bool enable) override
    {
        state.depthWrite = enable;
        OpenGLRender::SetDepthWrite(enable);
    }
    // The logging shader has no program to bind.
    void SetShader(Shader* shader) override { state.shader = shader; }

private:
    RenderState state;
};

// A shader that writes down the values it is given.
class LoggingShader : public Shader
{
public:
    // Keeps a reference to the log, so the log has to outlive the shader. Several shaders may
    // write into the same log, in the order of their calls.
    explicit LoggingShader(Log& sharedLog) : log(sharedLog) {}

    bool IsOpaque() const override { return opaque; }
    // Opacity is an exact comparison with 1, and the answer stays until the next colours arrive.
    // Materials sharing one shader thus share its latest answer. Only the alpha goes into the log.
    void SetMaterialColors(const MaterialColor& colors) override
    {
        opaque = colors.diffuse.a == 1.0f;
        log.push_back(Format("shader.SetMaterialColors(%g)", colors.diffuse.a));
    }
    void SetFloat(const AString& name, float x, bool) override
    {
        // Nine digits are enough to tell any two floats apart. The texel offset 1/512 is
        // 0.001953125, seven digits, which plain %g with its six would round.
        log.push_back("shader.SetFloat(" + std::string(name.GetData()) + Format(", %.9g)", x));
    }
    void SetFloat4(const AString& name, float x, float y, float z, float w, bool) override
    {
        log.push_back("shader.SetFloat4(" + std::string(name.GetData()) +
                      Format(", %g, %g, %g, %g)", x, y, z, w));
    }
    void SetInt(const AString& name, s32 i, bool) override
    {
        log.push_back("shader.SetInt(" + std::string(name.GetData()) + Format(", %g)", i));
    }
    void SetFloat2(const AString&, float, float, bool) override {}
    // Kept apart from the log: only the up axis is sent this way.
    void SetFloat3(const AString& name, float x, float y, float z, bool) override
    {
        // Adding 0.0f turns a negative zero into a positive one, which would otherwise print as -0
        // and fail the text comparison. Three digits hide small rounding differences in the
        // directions.
        float3s.push_back(std::string(name.GetData()) +
                          Format("(%.3g, %.3g, %.3g)", x + 0.0f, y + 0.0f, z + 0.0f));
    }
    // Calls to these empty overrides leave no entry, so the expected logs say nothing about values
    // sent this way.
    void SetInt2(const AString&, s32, s32, bool) override {}
    void SetInt3(const AString&, s32, s32, s32, bool) override {}
    void SetInt4(const AString&, s32, s32, s32, s32, bool) override {}
    void SetMatrix(const AString&, const Matrix3D&, bool, bool) override {}
    void Bind(Render*) override {}
    void Unbind(Render*) override {}

    Log float3s;

private:
    Log& log;
};

// The three colour channels differ from each other, so a swapped channel shows in a log, and they
// are exact in binary, so %g prints them as 0.5, 0.25 and 1.
MaterialColor ColorsWithAlpha(float alpha)
{
    MaterialColor colors;
    colors.diffuse = Color(0.5f, 0.25f, 1.0f, alpha);
    return colors;
}

// Sets up one renderer and one logging shader for each test. Members are destroyed in reverse
// order, so the recorder and the log, declared earlier, are still there when the shader and the
// renderer go.
class MaterialTest : public ::testing::Test
{
protected:
    MaterialTest()
    {
        // The recorder needs its answers before Initialize, which already talks to it through the
        // dispatch table.
        AnswerAsCapableDriver(recorder);
        render = new StateRender(recorder.GetDispatch());
        EXPECT_TRUE(render->Initialize());
        render->SetDefaultState();
        shader = new LoggingShader(log);
    }
    // Runs while all members still exist, so the calls made by Shutdown find a living recorder.
    ~MaterialTest() override { render->Shutdown(); }

    // Makes a texture one row high. The tests expect mode 0 to give an opaque texture and mode 2
    // one whose alpha comes from the image. The width matters where a material derives a texel
    // offset from it.
    RefPointer<Texture> MakeTexture(u32 width, u32 alphaMode)
    {
        TestImage image(width, 1, 0x40000220u, 4);
        Texture::CreateArgs2D args = ImageArgs(image, alphaMode);
        return render->GetObjectFactory()->Make<Texture>(&args);
    }

    // The state while the material is applied, and what the shader was sent
    // by Apply. Unapply must leave the state as it found it.
    std::pair<RenderState, Log> ApplyAndUnapply(Material* material)
    {
        const RenderState before = render->GetState();
        // Drops what the constructor or an earlier step logged, so that only the entries of Apply
        // remain.
        log.clear();
        material->Apply(render.Get());
        const RenderState applied = render->GetState();
        // Copied before Unapply runs, so anything Unapply sends stays out of the result.
        const Log sent = log;
        material->Unapply(render.Get());
        // A failure here is reported but doesn't stop the test; the caller still gets its pair and
        // goes on comparing.
        EXPECT_EQ(before, render->GetState()) << "not restored";
        log.clear();
        return {applied, sent};
    }

    // The state between materials, changed by `change`.
    RenderState StateWith(const std::function<void(RenderState&)>& change) const
    {
        // Starts from the renderer as it is now rather than from the defaults, so textures a test
        // has bound itself, as on units 4 and 6, are part of the expected state without being
        // named.
        RenderState state = render->GetState();
        change(state);
        return state;
    }

    // Declared first, so it is in place before the renderer is made and ends after it.
    PreferencesScope preferences;
    OpenGLRecorder recorder;
    Log log;
    RefPointer<StateRender> render;
    RefPointer<LoggingShader> shader;
};

} // namespace

TEST_F(MaterialTest, FixedFunctionMaterialsSetAndTakeBackTheirState)
{
    RefPointer<Texture> texture = MakeTexture(4, 0);
    // The alpha differs from the 1 set before each case, which is how the last check tells the
    // material's colours from the renderer's earlier ones.
    const MaterialColor colors = ColorsWithAlpha(0.75f);
    auto lit = [](RenderState& state) {
        state.lighting = true;
        state.localViewer = true;
    };
    auto textured = [&](RenderState& state) {
        lit(state);
        state.textures[0] = texture.Get();
    };
    struct Case
    {
        const char* name;
        RefPointer<Material> material;
        // Turns the state between materials into the one expected while this material is applied.
        std::function<void(RenderState&)> applied;
    };
    const Case cases[] = {
        {"colored", new ColoredMaterial(colors), lit},
        {"filled", new FilledMaterial(colors),
         [](RenderState& state) { state.cullMode = Render::kCullNone; }},
        {"wireframe", new WireframeMaterial(colors),
         [&](RenderState& state) {
             lit(state);
             state.polygonMode = Render::kLine;
             state.polygonOffsetFill = true;
         }},
        {"textured", new TexturedMaterial(colors, texture.Get()), textured},
        {"reverse winding", new ReverseWindingTexturedMaterial(colors, texture.Get()),
         [&](RenderState& state) {
             textured(state);
             state.frontFace = Render::kClockwise;
         }},
        {"decal", new DecalMaterial(colors, texture.Get()),
         [&](RenderState& state) {
             textured(state);
             state.polygonOffsetFill = true;
         }},
        {"skybox", new TexturedSkyboxMaterial(colors, texture.Get()),
         [&](RenderState& state) {
             textured(state);
             state.depthWrite = false;
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        render->SetMaterialColors(ColorsWithAlpha(1.0f));
        // Has to be taken before the material is applied, since it builds on the renderer's state
        // at this moment.
        const RenderState expected = StateWith(c.applied);
        const RenderState applied = ApplyAndUnapply(c.material.Get()).first;
        EXPECT_EQ(expected, applied) << c.name;
        // Read after Unapply: the colours are the one thing a material leaves behind, so the
        // renderer still reports 0.75 here instead of the 1 set above.
        EXPECT_EQ(0.75f, render->GetMaterialColors().diffuse.a) << c.name << ": the material's colours";
    }
}

TEST_F(MaterialTest, OpacityAndDecalAnswers)
{
    RefPointer<Texture> solid = MakeTexture(4, 0);
    RefPointer<Texture> fromImage = MakeTexture(4, 2);
    struct Case
    {
        const char* name;
        RefPointer<Material> material;
        bool opaque;
        bool decal;
    };
    // All materials exist before the first is asked. The round-edge decals therefore get shaders
    // of their own; with the shared one, their colours would change what the shaded material
    // answers. Their opacity follows the texture and not the colour: alpha 0.5 on a solid texture
    // is opaque, alpha 1 on an image texture is not. The plain shaded decal is see-through even
    // with a solid texture and full alpha.
    const Case cases[] = {
        {"colored half alpha", new ColoredMaterial(ColorsWithAlpha(0.5f)), false, false},
        {"colored", new ColoredMaterial(ColorsWithAlpha(1.0f)), true, false},
        {"filled half alpha", new FilledMaterial(ColorsWithAlpha(0.5f)), false, false},
        {"decal, solid texture", new DecalMaterial(ColorsWithAlpha(1.0f), solid.Get()), true, true},
        {"textured from image", new TexturedMaterial(ColorsWithAlpha(1.0f), fromImage.Get()), false, false},
        {"textured half alpha", new TexturedMaterial(ColorsWithAlpha(0.5f), solid.Get()), false, false},
        {"shaded", new ShadedMaterial(render.Get(), shader.Get(), ColorsWithAlpha(1.0f)), true, false},
        {"shaded decal",
         new ShadedDecalMaterial(render.Get(), shader.Get(), ColorsWithAlpha(1.0f), solid.Get()), false,
         true},
        {"round-edge decal",
         new ShadedRoundEdgeDecalMaterial(render.Get(), new LoggingShader(log), ColorsWithAlpha(0.5f),
                                          solid.Get()),
         true, true},
        {"round-edge decal, image",
         new ShadedRoundEdgeDecalMaterial(render.Get(), new LoggingShader(log), ColorsWithAlpha(1.0f),
                                          fromImage.Get()),
         false, true},
        {"scene normals, fresh shader", new SceneNormalsMaterial(render.Get(), new LoggingShader(log)), true,
         false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.opaque, c.material->IsOpaque()) << c.name;
        EXPECT_EQ(c.decal, c.material->IsDecal()) << c.name;
    }
    // The shader's own answer follows the last colours it received.
    RefPointer<ShadedMaterial> seeThrough = Make<ShadedMaterial>(render.Get(), shader.Get(), ColorsWithAlpha(0.5f));
    // The constructor has already sent alpha 0.5 to the shader, so the answer is right without
    // applying the material first.
    EXPECT_FALSE(seeThrough->IsOpaque());
}

// The brick shaders keep their lights above the model: they learn their studio light in eye
// space, worked out from where the world's up axis points there, once and again whenever the
// view turns. Seen level, the key comes from above, in front and to the left, the fill low
// from the front right, and the bounced key is the key mirrored in the floor.
TEST_F(MaterialTest, ShadedMaterialTellsTheShaderItsLightsWhenTheViewTurns)
{
    RefPointer<ShadedMaterial> material = Make<ShadedMaterial>(render.Get(), shader.Get(), ColorsWithAlpha(1.0f));
    render->SetViewMatrix(Matrix3D());
    ApplyAndUnapply(material.Get());
    ApplyAndUnapply(material.Get());
    // Each direction has unit length, for the key 0.468² + 0.749² + 0.468² is about 1. The bounced
    // key differs from the key only in the sign of y. Four entries after two rounds of Apply show
    // that the second sent nothing, as this list is not cleared between rounds.
    const Log level = {"LightUp(0, 1, 0)", "KeyDirection(-0.468, 0.749, 0.468)",
                       "FillDirection(0.527, 0.105, 0.843)", "BouncedKeyDirection(-0.468, -0.749, 0.468)"};
    EXPECT_EQ(level, shader->float3s) << "sent once while the view stays";

    // Looking straight down, the bottom of the screen is the side nearest the camera.
    Matrix3D lookingDown;
    // A quarter turn about x, pi / 2 in radians.
    lookingDown.SetRotationX(1.5707964f);
    render->SetViewMatrix(lookingDown);
    ApplyAndUnapply(material.Get());
    // Four entries from the level view and four from this one. It must hold before the second half
    // is cut out below.
    ASSERT_EQ(8u, shader->float3s.size());
    // Worked out with the same matrix instead of being assumed, so the test holds whichever way a
    // positive angle turns.
    const Vector3 up = Vector3(0.0f, 1.0f, 0.0f).GetRotated(lookingDown);
    ASSERT_NEAR(std::fabs(up.z), 1.0f, 1e-5f) << "up now points along the view axis";
    // With up along +z or -z and the near side at the bottom of the screen, the old z becomes -y,
    // the old y becomes z times side and x is multiplied by side. For side 1 the level key
    // (-0.468, 0.749, 0.468) turns into (-0.468, -0.468, 0.749).
    const float side = up.z > 0.0f ? 1.0f : -1.0f;
    const Log down = {Format("LightUp(%.3g, %.3g, %.3g)", up.x + 0.0f, up.y + 0.0f, up.z + 0.0f),
                      Format("KeyDirection(%.3g, -0.468, %.3g)", -0.468f * side, 0.749f * side),
                      Format("FillDirection(%.3g, -0.843, %.3g)", 0.527f * side, 0.105f * side),
                      Format("BouncedKeyDirection(%.3g, -0.468, %.3g)", -0.468f * side, -0.749f * side)};
    EXPECT_EQ(down, Log(shader->float3s.begin() + 4, shader->float3s.end()));
}

TEST_F(MaterialTest, ShadedMaterialResendsDiffuseOnlyWhenAlphaChanges)
{
    // The material compares later alphas with the one in force when it was built, so this is set
    // first and the first step, again 1, sends nothing.
    render->SetAlpha(1.0f);
    log.clear();
    RefPointer<ShadedMaterial> material = Make<ShadedMaterial>(render.Get(), shader.Get(), ColorsWithAlpha(0.8f));
    EXPECT_EQ(Log{"shader.SetMaterialColors(0.8)"}, log);

    struct Step
    {
        float alpha;
        Log sent;
    };
    // The steps depend on their order, as each is measured against the alpha sent last. Alpha 0.5
    // sends 0.8 * 0.5 = 0.4 and leaves the other channels alone; repeating it sends nothing, and
    // neither does 0.500005, a change of 0.000005 that is too small to count. Going back to 1
    // sends the full 0.8 again.
    const Step steps[] = {
        {1.0f, {}},      {0.5f, {"shader.SetFloat4(DiffuseColor, 0.5, 0.25, 1, 0.4)"}}, {0.5f, {}},
        {0.500005f, {}}, {1.0f, {"shader.SetFloat4(DiffuseColor, 0.5, 0.25, 1, 0.8)"}},
    };
    const RenderState bound = StateWith([&](RenderState& state) { state.shader = shader.Get(); });
    for (const Step& step : steps)
    {
        render->SetAlpha(step.alpha);
        const auto [applied, sent] = ApplyAndUnapply(material.Get());
        EXPECT_EQ(step.sent, sent) << step.alpha;
        EXPECT_EQ(bound, applied) << step.alpha;
    }
}

TEST_F(MaterialTest, ColorChangeMaterialsCopyTheRenderersColoursFirst)
{
    render->SetAlpha(1.0f);
    RefPointer<ShadedColorChangeMaterial> material = Make<ShadedColorChangeMaterial>(render.Get(), shader.Get(), ColorsWithAlpha(1.0f));
    // Three alphas keep the sources apart: the material was built with 1, the renderer's colours
    // have 0.25 and its global alpha is 0.5. The last entry expected below is 1 * 0.5 = 0.5; had
    // it come from the renderer's colours it would be 0.125.
    render->SetMaterialColors(ColorsWithAlpha(0.25f));
    render->SetAlpha(0.5f);
    const auto [applied, sent] = ApplyAndUnapply(material.Get());
    // After an alpha change the material's own diffuse colour is recorded last.
    EXPECT_EQ((Log{"shader.SetMaterialColors(0.25)", "shader.SetFloat4(DiffuseColor, 0.5, 0.25, 1, 0.5)"}),
              sent);
    EXPECT_EQ(shader.Get(), applied.shader);
}

TEST_F(MaterialTest, ShadedTexturedMaterialsBindTheirTextureOnUnitZero)
{
    RefPointer<Texture> texture = MakeTexture(4, 0);
    for (bool decal : {false, true})
    {
        log.clear();
        RefPointer<Material> material(
            decal ? new ShadedDecalMaterial(render.Get(), shader.Get(), ColorsWithAlpha(1.0f), texture.Get())
                  : new ShadedTexturedMaterial(render.Get(), shader.Get(), ColorsWithAlpha(1.0f),
                                               texture.Get()));
        // The constructor already assigns the sampler, and Apply below sends it once more, but the
        // colours are sent only here.
        EXPECT_EQ((Log{"shader.SetMaterialColors(1)", "shader.SetInt(Texture0, 0)"}), log);
        const auto [applied, sent] = ApplyAndUnapply(material.Get());
        EXPECT_EQ(Log{"shader.SetInt(Texture0, 0)"}, sent);
        // One expected state serves both kinds: unlike the fixed-function decal, the shaded one
        // does not turn on the polygon offset.
        EXPECT_EQ(StateWith([&](RenderState& state) {
                      state.shader = shader.Get();
                      state.textures[0] = texture.Get();
                  }),
                  applied);
    }
}

TEST_F(MaterialTest, RoundEdgeMaterialsUseTheDataTexturesOnlyWhenBound)
{
    RefPointer<ShadedRoundEdgeMaterial> material = Make<ShadedRoundEdgeMaterial>(
        render.Get(), shader.Get(), ColorsWithAlpha(1.0f), RefPointer<Directory>());
    // Without a directory there is nothing to load the edge pictures from, so the material holds
    // none.
    EXPECT_EQ(nullptr, material->GetBlueTexture());
    RefPointer<Texture> edge = MakeTexture(4, 0);
    RefPointer<ShadedRoundEdgeDecalMaterial> decal = Make<ShadedRoundEdgeDecalMaterial>(render.Get(), shader.Get(), ColorsWithAlpha(1.0f), edge.Get());
    RefPointer<ShadedRoundEdgeWireframeMaterial> wireframe = Make<ShadedRoundEdgeWireframeMaterial>(render.Get(), shader.Get(), ColorsWithAlpha(1.0f));
    RefPointer<SceneNormalsRoundEdgeMaterial> normals = Make<SceneNormalsRoundEdgeMaterial>(render.Get(), shader.Get());

    // Only the vertex texture bound: the edge pictures stay off and no offsets are set.
    RefPointer<Texture> vertexTexture = MakeTexture(512, 0);
    RefPointer<Texture> dataTexture = MakeTexture(1024, 0);
    // Bound straight on the renderer, not by a material, so it stays in place for all the rounds
    // below.
    render->SetTexture(vertexTexture.Get(), 4);
    // One texel of the vertex texture made 512 wide above: 1 / 512.
    const std::string texelOffset = "shader.SetFloat(vertexNormalTexelOffset, 0.001953125)";
    auto bound = [&](RenderState& state) { state.shader = shader.Get(); };
    // Not const, because the later rounds assign to the same two names through std::tie. This
    // material sends nothing yet, as it waits for both data textures, while the three after it
    // send the vertex offset with unit 4 alone.
    auto [applied, sent] = ApplyAndUnapply(material.Get());
    EXPECT_EQ(Log{}, sent);
    EXPECT_EQ(StateWith(bound), applied);
    std::tie(applied, sent) = ApplyAndUnapply(decal.Get());
    EXPECT_EQ(Log{texelOffset}, sent);
    EXPECT_EQ(StateWith([&](RenderState& state) {
                  bound(state);
                  state.textures[0] = edge.Get();
              }),
              applied);
    std::tie(applied, sent) = ApplyAndUnapply(wireframe.Get());
    EXPECT_EQ(Log{texelOffset}, sent);
    // Only the polygon mode changes besides the shader; the fixed-function wireframe also turns on
    // lighting and the polygon offset.
    EXPECT_EQ(StateWith([&](RenderState& state) {
                  bound(state);
                  state.polygonMode = Render::kLine;
              }),
              applied);
    std::tie(applied, sent) = ApplyAndUnapply(normals.Get());
    EXPECT_EQ(Log{texelOffset}, sent);
    EXPECT_EQ(StateWith(bound), applied);

    // Both data textures bound: edge pictures (none loaded here) and both offsets.
    render->SetTexture(dataTexture.Get(), 6);
    std::tie(applied, sent) = ApplyAndUnapply(material.Get());
    // The second offset comes from the texture on unit 6, 1 / 1024. Nothing is bound on unit 5, so
    // that unit is not needed for the offsets.
    EXPECT_EQ((Log{texelOffset, "shader.SetFloat(packedRedTexelOffset, 0.0009765625)"}), sent);
    EXPECT_EQ(StateWith(bound), applied);
}

TEST_F(MaterialTest, RoundEdgeConstructorsAssignTheSamplers)
{
    log.clear();
    RefPointer<ShadedRoundEdgeColorChangeMaterial> material = Make<ShadedRoundEdgeColorChangeMaterial>(
        render.Get(), shader.Get(), ColorsWithAlpha(1.0f), RefPointer<Directory>());
    // The edge pictures take units 1 to 3 and leave unit 0 free. The decal further down puts its
    // own picture on unit 0 under the same sampler name Texture0. The data textures keep units 4
    // to 6 in both, the units where the renderer has to bind them.
    EXPECT_EQ(
        (Log{"shader.SetMaterialColors(1)", "shader.SetInt(Texture0, 1)", "shader.SetInt(Texture1, 2)",
             "shader.SetInt(Texture2, 3)", "shader.SetInt(VertexTexture, 4)",
             "shader.SetInt(PackedAverageNormalTexture, 5)", "shader.SetInt(PackedRoundEdgeDataTexture, 6)"}),
        log);
    RefPointer<Texture> texture = MakeTexture(4, 0);
    log.clear();
    RefPointer<ShadedRoundEdgeDecalMaterial> decal = Make<ShadedRoundEdgeDecalMaterial>(render.Get(), shader.Get(), ColorsWithAlpha(1.0f), texture.Get());
    EXPECT_EQ(
        (Log{"shader.SetMaterialColors(1)", "shader.SetInt(Texture0, 0)", "shader.SetInt(VertexTexture, 4)",
             "shader.SetInt(PackedAverageNormalTexture, 5)", "shader.SetInt(PackedRoundEdgeDataTexture, 6)"}),
        log);
}
