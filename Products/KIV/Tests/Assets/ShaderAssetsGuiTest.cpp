/*
 * Tests the shipped shader pairs and their pictures. Load makes a shader through the renderer's
 * object factory and collects the trace written meanwhile; LinkFailure and UniformLocation then
 * ask OpenGL itself about the resulting program, for which a context must be current. One test
 * draws through the grid shader into a small framebuffer and reads back the alpha of a pixel. The
 * remaining tests look only at files below KIVMAKER_ASSETS, as text, as images or for their
 * absence.
 */
#include "AssetsTestSupport.h"
#include "Base/ObjectFactory.h"
#include "Base/Platform.h"
#include "Base/TraceHook.h"
#include "Render/OpenGLRender/Gui/OpenGLTestContext.h"
#include "Render/OpenGLRender/OpenGLCrashGuard.h"
#include "Render/OpenGLRender/OpenGLRender.h"
#include "Render/OpenGLRender/OpenGLShader20.h"
#include "Render/OpenGLRender/Shader.h"
#include "Storage/Directory.h"
#include "Storage/RegisterStorageFactories.h"
#include "Storage/RootDirectory.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMatrix4x4>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

using namespace VARO;
using namespace VARO::Testing;

namespace {

class ShaderAssetsGuiTest : public AssetsRenderGuiTest
{
protected:
    // The shader of a pair file, with the driver's complaints for the failure message.
    RefPointer<Shader> Load(const char* folderName, const char* name, std::string& log)
    {
        RefPointer<Directory> folder = OpenFolder(folderName);
        EXPECT_TRUE(folder);
        // EXPECT_TRUE records the failure but carries on, and ASSERT_TRUE cannot be used in a
        // function that returns a value, so the return is explicit. In this case log stays as the
        // caller passed it.
        if (!folder)
            return RefPointer<Shader>();
        // The flags apply to the whole process, so they are put back below. A return added in
        // between would leave verbose tracing on for later tests.
        const u32 savedFlags = GetTraceFlags();
        SetTraceFlags(kTraceKeepLines | kTraceVerbose);
        // The length before the load marks where its own lines begin, so log holds nothing from
        // earlier shaders.
        const u32 start = GetTraceLog().GetLength();
        Shader::LoadArgs args;
        args.path.SetFromElement(folder.Get());
        EXPECT_TRUE(args.path.Append(String(name)));
        RefPointer<Shader> made = render->GetObjectFactory()->Make<Shader>(&args);
        log = GetTraceLog().SubString(start).ToUTF8().GetData();
        SetTraceFlags(savedFlags);
        return made;
    }

    // The factory reports success for any program; the driver knows whether it linked.
    static std::string LinkFailure(Shader* shader)
    {
        // A null shader also gives a null pointer here and gets the same message.
        auto* program = dynamic_cast<OpenGLShader20*>(shader);
        if (program == nullptr)
            return "not an OpenGL 2.0 shader";
        QOpenGLFunctions* gl = QOpenGLContext::currentContext()->functions();
        GLint linked = 0;
        gl->glGetProgramiv(program->GetProgram(), GL_LINK_STATUS, &linked);
        // The empty string stands for success, so callers compare the result with "".
        if (linked)
            return std::string();
        // OpenGL cuts the text to fit the size given, terminator included, so a longer log arrives
        // shortened to 4095 characters.
        char log[4096] = {};
        gl->glGetProgramInfoLog(program->GetProgram(), sizeof log, nullptr, log);
        return std::string("link failed: ") + log;
    }

    // -1 also for a uniform the program declares but never reads.
    static GLint UniformLocation(Shader* shader, const char* name)
    {
        // A shader of another class gives -1 too, so the answer says something about the uniform
        // only once LinkFailure has come back empty.
        auto* program = dynamic_cast<OpenGLShader20*>(shader);
        if (program == nullptr)
            return -1;
        return QOpenGLContext::currentContext()->functions()->glGetUniformLocation(program->GetProgram(),
                                                                                   name);
    }
};

TEST_F(ShaderAssetsGuiTest, EveryShippedPairCompilesAndLinks)
{
    // Each pair with the uniforms its materials set and the program must read.
    const std::vector<const char*> lit = {"AmbientColor",  "DiffuseColor", "SpecularColor",
                                          "EmissiveColor", "Shininess",    "LightUp",
                                          "KeyDirection",  "FillDirection"};
    // Holds the eight names of lit and eight more: six textures and two texel offsets. Four pairs
    // below share it.
    const std::vector<const char*> rounded = {"AmbientColor",
                                              "DiffuseColor",
                                              "SpecularColor",
                                              "EmissiveColor",
                                              "Shininess",
                                              "Texture0",
                                              "Texture1",
                                              "Texture2",
                                              "VertexTexture",
                                              "PackedAverageNormalTexture",
                                              "PackedRoundEdgeDataTexture",
                                              "vertexNormalTexelOffset",
                                              "packedRedTexelOffset",
                                              "LightUp",
                                              "KeyDirection",
                                              "FillDirection"};
    // The rounded list without AmbientColor, SpecularColor, EmissiveColor, Shininess, Texture1 and
    // Texture2, which leaves ten names.
    const std::vector<const char*> decal = {"DiffuseColor",
                                            "Texture0",
                                            "VertexTexture",
                                            "PackedAverageNormalTexture",
                                            "PackedRoundEdgeDataTexture",
                                            "vertexNormalTexelOffset",
                                            "packedRedTexelOffset",
                                            "LightUp",
                                            "KeyDirection",
                                            "FillDirection"};
    const struct
    {
        const char* folder;
        const char* name;
        std::vector<const char*> uniforms;
    } pairs[] = {
        {"Shaders", "ShinyPlastic.sh", lit},
        {"Shaders", "ShinySteel.sh", lit},
        {"Shaders", "Decal.sh", {"DiffuseColor", "Texture0", "LightUp", "KeyDirection", "FillDirection"}},
        {"Shaders", "Grid.sh", {"FadeStart", "FadeEnd"}},
        {"Shaders/RoundEdge", "REShinyPlastic.sh", rounded},
        {"Shaders/RoundEdge", "REShinySteel.sh", rounded},
        {"Shaders/RoundEdge", "REDecal.sh", decal},
        {"Shaders/RoundEdge", "REWireframe.sh", {"DiffuseColor", "VertexTexture", "vertexNormalTexelOffset"}},
        {"Shaders/RoundEdge", "REBGShinyPlastic.sh", rounded},
        {"Shaders/RoundEdge", "REBGShinySteel.sh", rounded},
    };
    // A pair that cannot be loaded ends the test, since there is no program to ask. A failed link
    // or an absent uniform is only recorded, so the following pairs are still checked.
    for (const auto& pair : pairs)
    {
        SCOPED_TRACE(std::string(pair.folder) + "/" + pair.name);
        std::string log;
        RefPointer<Shader> shader = Load(pair.folder, pair.name, log);
        ASSERT_TRUE(shader) << log;
        EXPECT_EQ(LinkFailure(shader.Get()), "");
        for (const char* uniform : pair.uniforms)
            EXPECT_NE(UniformLocation(shader.Get(), uniform), -1) << uniform;
    }
}

TEST_F(ShaderAssetsGuiTest, TheGridFadesWithTheDistanceAhead)
{
    std::string log;
    RefPointer<Shader> shader = Load("Shaders", "Grid.sh", log);
    ASSERT_TRUE(shader) << log;
    constexpr int kSide = 8;
    QMatrix4x4 ortho;
    // In an orthographic view the face keeps its size at any distance, so only the fade differs
    // between the cases. The range from 0 to 100 holds even the farthest box, which ends at 91.
    ortho.ortho(-1.0f, 1.0f, -1.0f, 1.0f, 0.0f, 100.0f);
    Matrix3D projection;
    // QMatrix4x4 keeps its 16 floats column by column, and the plain copy relies on Matrix3D using
    // the same order.
    std::memcpy(static_cast<float*>(projection), ortho.constData(), sizeof(float) * 16);
    // A face the given distance ahead of the eye, the fade running from 20 to 80: the
    // alpha the picture keeps of the lines' own.
    const struct
    {
        float ahead;
        int alpha;
    } cases[] = {{10.0f, 255}, {50.0f, 128}, {65.0f, 40}, {90.0f, 0}};
    // The expected values follow a smooth curve, not a straight line. At 65 a quarter of the fade
    // is left: 0.25 * 0.25 * (3 - 2 * 0.25) = 0.156, times 255 is 40, where a straight line would
    // give 64. At 50 one half gives 127.5, hence 128. The distances 10 and 90 lie outside 20 to 80
    // and stay at the ends, 255 and 0.
    for (const auto& face : cases)
    {
        SCOPED_TRACE(face.ahead);
        QOpenGLFramebufferObject& framebuffer = context.BindFramebuffer(kSide, kSide);
        render->OnResize(Vector2(kSide, kSide), Vector2(kSide, kSide));
        ASSERT_TRUE(render->BeginFrame());
        render->SetViewport(Rect(0.0f, 0.0f, float(kSide), float(kSide)));
        render->SetProjectionMatrix(projection);
        render->SetViewMatrix(Matrix3D());
        // With a clear alpha of 0, a face that was not drawn would fail the first three cases. The
        // last one expects 0 anyway and proves little without them.
        render->SetClearColor(Color(0.0f, 0.0f, 0.0f, 0.0f));
        render->Clear(Render::kClearColor | Render::kClearDepth);
        // The box has a back side one unit behind the face, with a slightly lower alpha: about 121
        // instead of 128 at 50. The depth test keeps it from replacing the front.
        render->EnableDepthTest(true);
        render->SetDepthWrite(true);
        render->EnableLighting(false);
        // Without blending the alpha from the program is stored as it is, not mixed with the
        // cleared background.
        render->EnableBlending(false);
        // As the grid's material does: the program takes the values when it is bound.
        shader->SetFloat("FadeStart", 20.0f, false);
        shader->SetFloat("FadeEnd", 80.0f, false);
        render->SetShader(shader.Get());
        render->SetColor(Color(1.0f, 1.0f, 1.0f, 1.0f));
        // With the identity view the eye looks along negative z, so a distance of 10 puts the box
        // between -11 and -10. Its sides at 2 reach beyond the visible range of 1, so the centre
        // pixel is covered.
        render->DrawBox(Vector3(-2.0f, -2.0f, -face.ahead - 1.0f), Vector3(2.0f, 2.0f, -face.ahead), false);
        // Unbinding here makes each pass bind the shader anew after setting its fade values.
        render->SetShader(nullptr);
        render->EndFrame();
        const QImage picture = framebuffer.toImage(false, 0);
        // The picture is not flipped, which makes no difference for a face that fills it evenly.
        // The tolerance of 1 allows for 127.5 being rounded either way.
        EXPECT_NEAR(qAlpha(picture.pixel(kSide / 2, kSide / 2)), face.alpha, 1);
    }
}

TEST_F(ShaderAssetsGuiTest, TheGridCarriesNoVaryingsOfItsOwn)
{
    // The grid is drawn in the first frame beside the fixed-function interface: with only the
    // built-in varyings (colour and first texture coordinate) a software driver sets up both
    // with one program. Each stage with the varyings it declares itself.
    const struct
    {
        const char* path;
        std::vector<std::string> varyings;
    } stages[] = {
        {"Shaders/Grid.vert", {}},
        {"Shaders/Grid.frag", {}},
    };
    for (const auto& stage : stages)
    {
        SCOPED_TRACE(stage.path);
        QFile file(QString(KIVMAKER_ASSETS "/") + stage.path);
        // A file that cannot be opened would yield no lines and look like a stage without
        // varyings, so the test stops here.
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        std::istringstream lines(file.readAll().toStdString());
        std::vector<std::string> declared;
        // A declaration counts when the line begins with "varying " in its first column.
        for (std::string line; std::getline(lines, line);)
            if (line.rfind("varying ", 0) == 0)
                declared.push_back(line);
        // Comparing the lists instead of their sizes puts the unexpected declarations into the
        // failure message.
        EXPECT_EQ(declared, stage.varyings);
    }
}

// These are the paths that come out when the shader name is empty: the folder, the prefix (none,
// RE or REBG) and ".sh" with nothing between.
TEST_F(ShaderAssetsGuiTest, TheNamesWithoutAShaderNameAreNotShipped)
{
    // The scene asks for these when a material type has no shader of its own.
    for (const char* path : {"Shaders/.sh", "Shaders/RoundEdge/RE.sh", "Shaders/RoundEdge/REBG.sh"})
        EXPECT_FALSE(QFileInfo::exists(QString(KIVMAKER_ASSETS "/") + path)) << path;
}

TEST_F(ShaderAssetsGuiTest, TheGeneratedPicturesAreThere)
{
    for (const char* path : {"Shaders/blue.png", "Shaders/red.png", "Shaders/magenta.png"})
    {
        const QImage strip(QString(KIVMAKER_ASSETS "/") + path);
        ASSERT_FALSE(strip.isNull()) << path;
        // The width also makes column 255, read below, the last one of the strip.
        EXPECT_EQ(strip.width(), 256) << path;
    }
    // The bend is whole on the edge and gone where the face begins.
    const QImage blue(KIVMAKER_ASSETS "/Shaders/blue.png");
    EXPECT_EQ(qBlue(blue.pixel(0, 0)), 255);
    EXPECT_EQ(qBlue(blue.pixel(255, 0)), 0);
    const QImage grid(KIVMAKER_ASSETS "/Graphics/General/Grid.png");
    // Two copies of an image that failed to load are both null and compare equal, so without this
    // check the comparison at the end would pass.
    ASSERT_FALSE(grid.isNull());
    // The comparison below moves 128 pixels across and down at once, so pixel (5, 7) has to equal
    // pixel (133, 135).
    EXPECT_LE(grid.width(), 1024);
    // Twice per tile: the second half repeats the first.
    EXPECT_EQ(grid.copy(0, 0, 128, 128), grid.copy(128, 128, 128, 128));
}

} // namespace
