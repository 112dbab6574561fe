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
#include <string>
#include <vector>

using namespace VARO;
using namespace VARO::Testing;

namespace {

using Log = std::vector<std::string>;

std::string Format(const char* format, double a = 0, double b = 0, double c = 0, double d = 0)
{
    char text[128];
    std::snprintf(text, sizeof text, format, a, b, c, d);
    return text;
}

// The OpenGL renderer on a recorder, writing down the state calls materials make.
class LoggingRender : public OpenGLRender
{
public:
    LoggingRender(const OpenGLDispatch& dispatch, Log& sharedLog) : OpenGLRender(0, dispatch), log(sharedLog) {}

    void EnableLighting(bool enable) override
    {
        log.push_back(Format("EnableLighting(%g)", enable));
        OpenGLRender::EnableLighting(enable);
    }
    void EnableLocalViewer(bool enable) override
    {
        log.push_back(Format("EnableLocalViewer(%g)", enable));
        OpenGLRender::EnableLocalViewer(enable);
    }
    void SetMaterialColors(const MaterialColor& colors) override
    {
        log.push_back(Format("SetMaterialColors(%g)", colors.diffuse.a));
        OpenGLRender::SetMaterialColors(colors);
    }
    void SetCullMode(s32 mode) override
    {
        log.push_back(Format("SetCullMode(%g)", mode));
        OpenGLRender::SetCullMode(mode);
    }
    void SetPolygonMode(s32 mode) override
    {
        log.push_back(Format("SetPolygonMode(%g)", mode));
        OpenGLRender::SetPolygonMode(mode);
    }
    void SetFrontFace(s32 face) override
    {
        log.push_back(Format("SetFrontFace(%g)", face));
        OpenGLRender::SetFrontFace(face);
    }
    void SetPolygonOffset(float factor, float units) override
    {
        log.push_back(Format("SetPolygonOffset(%g, %g)", factor, units));
        OpenGLRender::SetPolygonOffset(factor, units);
    }
    void EnablePolygonOffsetFill(bool enable) override
    {
        log.push_back(Format("EnablePolygonOffsetFill(%g)", enable));
        OpenGLRender::EnablePolygonOffsetFill(enable);
    }
    void SetDepthWrite(bool enable) override
    {
        log.push_back(Format("SetDepthWrite(%g)", enable));
        OpenGLRender::SetDepthWrite(enable);
    }
    void SetTexture(Texture* texture, u32 unit) override
    {
        log.push_back(Format(texture ? "SetTexture(texture, %g)" : "SetTexture(null, %g)", unit));
        OpenGLRender::SetTexture(texture, unit);
    }
    void SetShader(Shader* shader) override
    {
        log.push_back(shader ? "SetShader(shader)" : "SetShader(null)");
    }

private:
    Log& log;
};

// A shader that writes down the values it is given.
class LoggingShader : public Shader
{
public:
    explicit LoggingShader(Log& sharedLog) : log(sharedLog) {}

    bool IsOpaque() const override { return opaque; }
    void SetMaterialColors(const MaterialColor& colors) override
    {
        opaque = colors.diffuse.a == 1.0f;
        log.push_back(Format("shader.SetMaterialColors(%g)", colors.diffuse.a));
    }
    void SetFloat(const AString& name, float x, bool) override
    {
        log.push_back("shader.SetFloat(" + std::string(name.GetData()) + Format(", %.9g)", x));
    }
    void SetFloat4(const AString& name, float x, float y, float z, float w, bool) override
    {
        log.push_back("shader.SetFloat4(" + std::string(name.GetData()) + Format(", %g, %g, %g, %g)", x, y, z, w));
    }
    void SetInt(const AString& name, s32 i, bool) override
    {
        log.push_back("shader.SetInt(" + std::string(name.GetData()) + Format(", %g)", i));
    }
    void SetFloat2(const AString&, float, float, bool) override {}
    // Kept apart from the log: only the up axis is sent this way.
    void SetFloat3(const AString& name, float x, float y, float z, bool) override
    {
        float3s.push_back(std::string(name.GetData()) +
                          Format("(%.3g, %.3g, %.3g)", x + 0.0f, y + 0.0f, z + 0.0f));
    }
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

MaterialColor ColorsWithAlpha(float alpha)
{
    MaterialColor colors;
    colors.diffuse = Color(0.5f, 0.25f, 1.0f, alpha);
    return colors;
}

class MaterialTest : public ::testing::Test
{
protected:
    MaterialTest()
    {
        AnswerAsCapableDriver(recorder);
        render = new LoggingRender(recorder.GetDispatch(), log);
        EXPECT_TRUE(render->Initialize());
        shader = new LoggingShader(log);
    }
    ~MaterialTest() override { render->FinalRelease(); }

    RefPointer<Texture> MakeTexture(u32 width, u32 alphaMode)
    {
        TestImage image(width, 1, 0x40000220u, 4);
        Texture::CreateArgs2D args = ImageArgs(image, alphaMode);
        Object* made = render->GetObjectFactory()->Create(typeid(Texture), &args);
        return RefPointer<Texture>(dynamic_cast<Texture*>(made));
    }

    // The calls of one Apply and one Unapply.
    std::pair<Log, Log> ApplyAndUnapply(Material* material)
    {
        log.clear();
        material->Apply(render.Get());
        Log applied = log;
        log.clear();
        material->Unapply(render.Get());
        Log unapplied = log;
        log.clear();
        return {applied, unapplied};
    }

    PreferencesScope preferences;
    OpenGLRecorder recorder;
    Log log;
    RefPointer<LoggingRender> render;
    RefPointer<LoggingShader> shader;
};

} // namespace

TEST_F(MaterialTest, FixedFunctionMaterialsSetAndTakeBackTheirState)
{
    RefPointer<Texture> texture = MakeTexture(4, 0);
    const MaterialColor colors = ColorsWithAlpha(1.0f);
    struct Case
    {
        const char* name;
        RefPointer<Material> material;
        Log apply;
        Log unapply;
    };
    const Log lit = {"EnableLighting(1)", "EnableLocalViewer(1)", "SetMaterialColors(1)"};
    const Log unlit = {"EnableLocalViewer(0)", "EnableLighting(0)"};
    auto join = [](Log a, const Log& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const Log texturedApply = join({"SetTexture(texture, 0)"}, lit);
    const Log texturedUnapply = join({"SetTexture(null, 0)"}, unlit);
    const Case cases[] = {
        {"colored", new ColoredMaterial(colors), lit, unlit},
        {"filled", new FilledMaterial(colors),
         {"EnableLighting(0)", "SetMaterialColors(1)", "SetCullMode(0)"}, {"SetCullMode(1)"}},
        {"wireframe", new WireframeMaterial(colors),
         join({"SetPolygonOffset(-1, 0)", "EnablePolygonOffsetFill(1)", "SetPolygonMode(1)"}, lit),
         join({"SetPolygonMode(2)", "EnablePolygonOffsetFill(0)"}, unlit)},
        {"textured", new TexturedMaterial(colors, texture.Get()), texturedApply, texturedUnapply},
        {"reverse winding", new ReverseWindingTexturedMaterial(colors, texture.Get()),
         join({"SetFrontFace(0)"}, texturedApply), join({"SetFrontFace(1)"}, texturedUnapply)},
        {"decal", new DecalMaterial(colors, texture.Get()),
         join({"SetPolygonOffset(0, -1)", "EnablePolygonOffsetFill(1)"}, texturedApply),
         join({"EnablePolygonOffsetFill(0)"}, texturedUnapply)},
        {"skybox", new TexturedSkyboxMaterial(colors, texture.Get()), join({"SetDepthWrite(0)"}, texturedApply),
         join({"SetDepthWrite(1)"}, texturedUnapply)},
    };
    for (const Case& c : cases)
    {
        const auto [applied, unapplied] = ApplyAndUnapply(c.material.Get());
        EXPECT_EQ(c.apply, applied) << c.name;
        EXPECT_EQ(c.unapply, unapplied) << c.name;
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
    const Case cases[] = {
        {"colored half alpha", new ColoredMaterial(ColorsWithAlpha(0.5f)), false, false},
        {"colored", new ColoredMaterial(ColorsWithAlpha(1.0f)), true, false},
        {"filled half alpha", new FilledMaterial(ColorsWithAlpha(0.5f)), false, false},
        {"decal, solid texture", new DecalMaterial(ColorsWithAlpha(1.0f), solid.Get()), true, true},
        {"textured from image", new TexturedMaterial(ColorsWithAlpha(1.0f), fromImage.Get()), false, false},
        {"textured half alpha", new TexturedMaterial(ColorsWithAlpha(0.5f), solid.Get()), false, false},
        {"shaded", new ShadedMaterial(render.Get(), shader.Get(), ColorsWithAlpha(1.0f)), true, false},
        {"shaded decal", new ShadedDecalMaterial(render.Get(), shader.Get(), ColorsWithAlpha(1.0f), solid.Get()),
         false, true},
        {"round-edge decal", new ShadedRoundEdgeDecalMaterial(render.Get(), new LoggingShader(log),
                                                              ColorsWithAlpha(0.5f), solid.Get()),
         true, true},
        {"round-edge decal, image", new ShadedRoundEdgeDecalMaterial(render.Get(), new LoggingShader(log),
                                                                     ColorsWithAlpha(1.0f), fromImage.Get()),
         false, true},
        {"scene normals, fresh shader", new SceneNormalsMaterial(render.Get(), new LoggingShader(log)), true, false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.opaque, c.material->IsOpaque()) << c.name;
        EXPECT_EQ(c.decal, c.material->IsDecal()) << c.name;
    }
    // The shader's own answer follows the last colours it received.
    RefPointer<ShadedMaterial> seeThrough(new ShadedMaterial(render.Get(), shader.Get(), ColorsWithAlpha(0.5f)));
    EXPECT_FALSE(seeThrough->IsOpaque());
}

// The brick shaders keep their lights above the model: they learn where the world's up
// axis points in eye space, once and again whenever the view turns.
TEST_F(MaterialTest, ShadedMaterialTellsTheShaderWhereUpIsWhenTheViewTurns)
{
    RefPointer<ShadedMaterial> material(
        new ShadedMaterial(render.Get(), shader.Get(), ColorsWithAlpha(1.0f)));
    render->SetViewMatrix(Matrix3D());
    ApplyAndUnapply(material.Get());
    ApplyAndUnapply(material.Get());
    EXPECT_EQ(Log{"WorldUp(0, 1, 0)"}, shader->float3s) << "sent once while the view stays";

    Matrix3D lookingDown;
    lookingDown.SetRotationX(1.5707964f);
    render->SetViewMatrix(lookingDown);
    ApplyAndUnapply(material.Get());
    ASSERT_EQ(2u, shader->float3s.size());
    Vector3 expected = Vector3(0.0f, 1.0f, 0.0f).GetRotated(lookingDown);
    EXPECT_EQ(Format("WorldUp(%.3g, %.3g, %.3g)", expected.x + 0.0f, expected.y + 0.0f, expected.z + 0.0f),
              shader->float3s[1]);
    EXPECT_NEAR(std::fabs(expected.z), 1.0f, 1e-5f) << "up now points along the view axis";
}

TEST_F(MaterialTest, ShadedMaterialResendsDiffuseOnlyWhenAlphaChanges)
{
    render->SetAlpha(1.0f);
    log.clear();
    RefPointer<ShadedMaterial> material(new ShadedMaterial(render.Get(), shader.Get(), ColorsWithAlpha(0.8f)));
    EXPECT_EQ(Log{"shader.SetMaterialColors(0.8)"}, log);

    struct Step
    {
        float alpha;
        Log apply;
    };
    const Step steps[] = {
        {1.0f, {"SetShader(shader)"}},
        {0.5f, {"shader.SetFloat4(DiffuseColor, 0.5, 0.25, 1, 0.4)", "SetShader(shader)"}},
        {0.5f, {"SetShader(shader)"}},
        {0.500005f, {"SetShader(shader)"}},
        {1.0f, {"shader.SetFloat4(DiffuseColor, 0.5, 0.25, 1, 0.8)", "SetShader(shader)"}},
    };
    for (const Step& step : steps)
    {
        render->SetAlpha(step.alpha);
        const auto [applied, unapplied] = ApplyAndUnapply(material.Get());
        EXPECT_EQ(step.apply, applied) << step.alpha;
        EXPECT_EQ(Log{"SetShader(null)"}, unapplied);
    }
}

TEST_F(MaterialTest, ColorChangeMaterialsCopyTheRenderersColoursFirst)
{
    render->SetAlpha(1.0f);
    RefPointer<ShadedColorChangeMaterial> material(
        new ShadedColorChangeMaterial(render.Get(), shader.Get(), ColorsWithAlpha(1.0f)));
    render->SetMaterialColors(ColorsWithAlpha(0.25f));
    render->SetAlpha(0.5f);
    const auto [applied, unapplied] = ApplyAndUnapply(material.Get());
    // After an alpha change the material's own diffuse colour is recorded last.
    EXPECT_EQ((Log{"shader.SetMaterialColors(0.25)", "shader.SetFloat4(DiffuseColor, 0.5, 0.25, 1, 0.5)",
                   "SetShader(shader)"}),
              applied);
    EXPECT_EQ(Log{"SetShader(null)"}, unapplied);
}

TEST_F(MaterialTest, ShadedTexturedMaterialsBindTheirTextureOnUnitZero)
{
    RefPointer<Texture> texture = MakeTexture(4, 0);
    for (bool decal : {false, true})
    {
        log.clear();
        RefPointer<Material> material(
            decal ? new ShadedDecalMaterial(render.Get(), shader.Get(), ColorsWithAlpha(1.0f), texture.Get())
                  : new ShadedTexturedMaterial(render.Get(), shader.Get(), ColorsWithAlpha(1.0f), texture.Get()));
        EXPECT_EQ((Log{"shader.SetMaterialColors(1)", "shader.SetInt(Texture0, 0)"}), log);
        const auto [applied, unapplied] = ApplyAndUnapply(material.Get());
        EXPECT_EQ((Log{"shader.SetInt(Texture0, 0)", "SetTexture(texture, 0)", "SetShader(shader)"}), applied);
        EXPECT_EQ((Log{"SetTexture(null, 0)", "SetShader(null)"}), unapplied);
    }
}

TEST_F(MaterialTest, RoundEdgeMaterialsUseTheDataTexturesOnlyWhenBound)
{
    RefPointer<ShadedRoundEdgeMaterial> material(
        new ShadedRoundEdgeMaterial(render.Get(), shader.Get(), ColorsWithAlpha(1.0f), RefPointer<Directory>()));
    EXPECT_EQ(nullptr, material->GetBlueTexture());
    RefPointer<Texture> edge = MakeTexture(4, 0);
    RefPointer<ShadedRoundEdgeDecalMaterial> decal(
        new ShadedRoundEdgeDecalMaterial(render.Get(), shader.Get(), ColorsWithAlpha(1.0f), edge.Get()));
    RefPointer<ShadedRoundEdgeWireframeMaterial> wireframe(
        new ShadedRoundEdgeWireframeMaterial(render.Get(), shader.Get(), ColorsWithAlpha(1.0f)));
    RefPointer<SceneNormalsRoundEdgeMaterial> normals(new SceneNormalsRoundEdgeMaterial(render.Get(), shader.Get()));

    // Only the vertex texture bound: the edge pictures stay off and no offsets are set.
    RefPointer<Texture> vertexTexture = MakeTexture(512, 0);
    RefPointer<Texture> dataTexture = MakeTexture(1024, 0);
    render->SetTexture(vertexTexture.Get(), 4);
    auto [applied, unapplied] = ApplyAndUnapply(material.Get());
    EXPECT_EQ(Log{"SetShader(shader)"}, applied);
    EXPECT_EQ((Log{"SetTexture(null, 1)", "SetTexture(null, 2)", "SetTexture(null, 3)", "SetShader(null)"}),
              unapplied);
    std::tie(applied, unapplied) = ApplyAndUnapply(decal.Get());
    EXPECT_EQ((Log{"shader.SetFloat(vertexNormalTexelOffset, 0.001953125)", "SetTexture(texture, 0)",
                   "SetShader(shader)"}),
              applied);
    EXPECT_EQ((Log{"SetTexture(null, 0)", "SetShader(null)"}), unapplied);
    std::tie(applied, unapplied) = ApplyAndUnapply(wireframe.Get());
    EXPECT_EQ((Log{"shader.SetFloat(vertexNormalTexelOffset, 0.001953125)", "SetPolygonMode(1)",
                   "SetShader(shader)"}),
              applied);
    EXPECT_EQ((Log{"SetPolygonMode(2)", "SetShader(null)"}), unapplied);
    std::tie(applied, unapplied) = ApplyAndUnapply(normals.Get());
    EXPECT_EQ((Log{"shader.SetFloat(vertexNormalTexelOffset, 0.001953125)", "SetShader(shader)"}), applied);

    // Both data textures bound: edge pictures (none loaded here) and both offsets.
    render->SetTexture(dataTexture.Get(), 6);
    std::tie(applied, unapplied) = ApplyAndUnapply(material.Get());
    EXPECT_EQ((Log{"SetTexture(null, 1)", "SetTexture(null, 2)", "SetTexture(null, 3)",
                   "shader.SetFloat(vertexNormalTexelOffset, 0.001953125)",
                   "shader.SetFloat(packedRedTexelOffset, 0.0009765625)", "SetShader(shader)"}),
              applied);
}

TEST_F(MaterialTest, RoundEdgeConstructorsAssignTheSamplers)
{
    log.clear();
    RefPointer<ShadedRoundEdgeColorChangeMaterial> material(new ShadedRoundEdgeColorChangeMaterial(
        render.Get(), shader.Get(), ColorsWithAlpha(1.0f), RefPointer<Directory>()));
    EXPECT_EQ((Log{"shader.SetMaterialColors(1)", "shader.SetInt(Texture0, 1)", "shader.SetInt(Texture1, 2)",
                   "shader.SetInt(Texture2, 3)", "shader.SetInt(VertexTexture, 4)",
                   "shader.SetInt(PackedAverageNormalTexture, 5)", "shader.SetInt(PackedRoundEdgeDataTexture, 6)"}),
              log);
    RefPointer<Texture> texture = MakeTexture(4, 0);
    log.clear();
    RefPointer<ShadedRoundEdgeDecalMaterial> decal(
        new ShadedRoundEdgeDecalMaterial(render.Get(), shader.Get(), ColorsWithAlpha(1.0f), texture.Get()));
    EXPECT_EQ((Log{"shader.SetMaterialColors(1)", "shader.SetInt(Texture0, 0)", "shader.SetInt(VertexTexture, 4)",
                   "shader.SetInt(PackedAverageNormalTexture, 5)", "shader.SetInt(PackedRoundEdgeDataTexture, 6)"}),
              log);
}
