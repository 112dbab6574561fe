/*
 * Follows shader pair files on their way to linked programs. A pair file names a vertex stage,
 * perhaps a pixel stage, and requirements that are compared with the limits of the card before
 * anything is compiled. The files lie in a folder of the in-memory volume, and the card is a
 * RecordedRenderer whose answers are set by the tests. Tests write files, request a shader through
 * the renderer's object factory, and then check the result, the recorded calls and the trace.
 * Limits and extensions are read at start-up, so changing them takes a restart, while compile and
 * validation results can be changed between requests.
 */
#include "Render/OpenGLRender/OpenGLShaderFactory.h"

#include "Base/TraceHook.h"
#include "Render/OpenGLRender/OpenGLShader20.h"
#include "Render/OpenGLRender/OpenGLShaderARB.h"
#include "Render/OpenGLRender/OpenGLSharedShader.h"
#include "Storage/Directory.h"
#include "Storage/File.h"
#include "Storage/MemoryStorageFactory.h"
#include "Storage/RegisterStorageFactories.h"
#include "Storage/RootDirectory.h"
#include "TextureTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace VARO;
using namespace VARO::Testing;
using Call = OpenGLRecorder;

namespace {

// For the card of version 1.5, where shaders come through these ARB extensions instead of the core
// functions of OpenGL 2.0.
constexpr const char* kOpenGL15Extensions =
    "GL_ARB_multitexture GL_ARB_vertex_buffer_object GL_ARB_shading_language_100 GL_ARB_shader_objects "
    "GL_ARB_fragment_shader GL_ARB_vertex_shader";

// Gives each test a folder of its own with two plain stages and a running card of GLSL 1.20.
class ShaderFactoryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterStorageFactories();
        RefPointer<Directory> volume =
            RootDirectory::Get()->OpenDirectory(String(MemoryStorageFactory::GetVolumeName()), false);
        ASSERT_TRUE(volume);
        // Static because GoogleTest builds a new fixture object for each test. A member would
        // start again at 0 and the folder names would repeat; this way they run shaders1, shaders2
        // and so on.
        static u32 serial = 0;
        folderName = "shaders";
        folderName.Append(++serial);
        folder = volume->OpenDirectory(folderName, true);
        ASSERT_TRUE(folder);
        Write("plain.vert", "void main() { gl_Position = ftransform(); }");
        Write("plain.frag", "void main() { gl_FragColor = vec4(1.0); }");
        StartDriver(false);
    }
    void TearDown() override
    {
        driver.reset();
        // The reference to the folder is let go before the folder is removed from its volume.
        folder = nullptr;
        if (RefPointer<Directory> volume =
                RootDirectory::Get()->OpenDirectory(String(MemoryStorageFactory::GetVolumeName()), false))
            volume->Remove(folderName, true);
    }

    // A card of OpenGL 2.1 with GLSL 1.20, or of OpenGL 1.5 with the ARB shader objects.
    void StartDriver(bool arbOnly, const char* glslVersion = "1.20")
    {
        // The old driver must be gone before the new one is built. The assignment alone would
        // destroy it only afterwards, and two renderers would be alive for a while.
        driver.reset();
        driver = std::make_unique<RecordedRenderer>(arbOnly ? kOpenGL15Extensions : kAllExtensions);
        OpenGLRecorder& recorder = driver->recorder;
        recorder.SetString(GL_VERSION, arbOnly ? "1.5" : "2.1 Mesa");
        recorder.SetString(GL_SHADING_LANGUAGE_VERSION, glslVersion);
        recorder.SetInteger(GL_MAX_TEXTURE_IMAGE_UNITS, 16);
        recorder.SetInteger(GL_MAX_VERTEX_TEXTURE_IMAGE_UNITS, 16);
        recorder.SetInteger(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, 32);
        recorder.SetInteger(GL_MAX_VERTEX_UNIFORM_COMPONENTS, 4096);
        recorder.SetInteger(GL_MAX_FRAGMENT_UNIFORM_COMPONENTS, 4096);
        recorder.SetInteger(GL_MAX_VARYING_FLOATS, 60);
        // Compiling, linking and validating succeed by default; a test of a failure overrides one
        // of these answers.
        recorder.SetInteger(GL_COMPILE_STATUS, GL_TRUE);
        recorder.SetInteger(GL_LINK_STATUS, GL_TRUE);
        recorder.SetInteger(GL_OBJECT_VALIDATE_STATUS_ARB, 1);
        // The limits are read at start-up; start again with the answers set.
        ASSERT_TRUE(driver->Restart());
        // Drops the calls made at start-up, so the counts in the tests cover shader work alone.
        recorder.ClearCalls();
    }

    void Write(const std::string& name, const std::string& text)
    {
        RefPointer<File> file = folder->OpenFile(String(name.c_str()), ModeRead | ModeWrite, true, nullptr);
        ASSERT_TRUE(file);
        // Emptied first, because a shorter text would otherwise keep the tail of the longer one it
        // replaces, as when the reload test rewrites plain.vert.
        ASSERT_TRUE(file->SetSize(0));
        ASSERT_TRUE(file->WriteAt(0, text.size(), text.data(), nullptr));
    }

    // A pair file of the plain stages with the given requirement elements.
    void WritePair(const std::string& name, const std::string& requirements, bool withPixel = true)
    {
        // Without a pixel stage the attribute is left out altogether, not written as an empty
        // string.
        Write(name, std::string("<Shader VertexShader=\"plain.vert\"") +
                        (withPixel ? " PixelShader=\"plain.frag\"" : "") + "><Requirements>" + requirements +
                        "</Requirements></Shader>");
    }

    Shader::LoadArgs Args(const char* name, bool reload = false)
    {
        Shader::LoadArgs args;
        args.path.SetFromElement(folder.Get());
        // An EXPECT and not an ASSERT, because the fatal kind returns without a value and cannot
        // be used in a function that returns one.
        EXPECT_TRUE(args.path.Append(String(name)));
        args.reload = reload;
        return args;
    }
    // Requests a shader through the object factory. Inside the fixture this name hides VARO::Make,
    // which then has to be written with its namespace.
    RefPointer<Shader> Make(const char* name, bool reload = false)
    {
        Shader::LoadArgs args = Args(name, reload);
        return driver->render->GetObjectFactory()->Make<Shader>(&args);
    }

    // Makes the shader with the verbose trace kept; the lines written.
    std::string MakeTraced(const char* name, RefPointer<Shader>& shader)
    {
        const u32 savedFlags = GetTraceFlags();
        SetTraceFlags(kTraceKeepLines | kTraceVerbose);
        // The log may already hold earlier lines, so its length is noted and only what follows is
        // returned. The trace flags are put back afterwards so that they do not carry over into
        // other tests.
        const u32 start = GetTraceLog().GetLength();
        shader = Make(name);
        std::string log = GetTraceLog().SubString(start).ToUTF8().GetData();
        SetTraceFlags(savedFlags);
        return log;
    }

    // Looks the recorder up anew each time, because StartDriver replaces it with the driver. A
    // reference kept across that call would dangle.
    OpenGLRecorder& Recorder() { return driver->recorder; }

    String folderName;
    RefPointer<Directory> folder;
    std::unique_ptr<RecordedRenderer> driver;
};

TEST_F(ShaderFactoryTest, GLSLVersionRequirementsCompareMajorThenMinor)
{
    struct Case
    {
        const char* requirement;
        bool passes;
        const char* line;
    };
    // The card has GLSL 1.20. The minor number counts only when the major numbers are equal: 0.99
    // passes although 99 is above 20, and 2.0 fails on the major number although its minor number
    // is 0. A case without a line expects the factory to write nothing.
    const Case cases[] = {
        {"<GLSLVersion major=\"1\" minor=\"30\"/>", false,
         "OpenGLShaderFactory: Unable to create shader pair plain.vert,plain.frag. Requirement for "
         "'GLSLVersion' "
         "attribute 'minor' is 30. Supported value is 20."},
        {"<GLSLVersion major=\"1\" minor=\"10\"/>", true, nullptr},
        {"<GLSLVersion major=\"1\" minor=\"20\"/>", true, nullptr},
        {"<GLSLVersion major=\"0\" minor=\"99\"/>", true, nullptr},
        {"<GLSLVersion major=\"2\" minor=\"0\"/>", false,
         "OpenGLShaderFactory: Unable to create shader pair plain.vert,plain.frag. Requirement for "
         "'GLSLVersion' "
         "attribute 'major' is 2. Supported value is 1."},
    };
    u32 serial = 0;
    for (const Case& item : cases)
    {
        // A new file name for each case, since the factory keeps the descriptions it has read and
        // would not look at a rewritten file.
        const std::string name = "version" + std::to_string(++serial) + ".sh";
        WritePair(name, item.requirement);
        RefPointer<Shader> shader;
        const std::string log = MakeTraced(name.c_str(), shader);
        EXPECT_EQ(static_cast<bool>(shader), item.passes) << item.requirement;
        if (item.line != nullptr)
            EXPECT_NE(log.find(item.line), std::string::npos) << item.requirement << "\n" << log;
        else
            EXPECT_EQ(log.find("OpenGLShaderFactory"), std::string::npos) << log;
    }
}

TEST_F(ShaderFactoryTest, CountersAndRenderTargetsPassAtTheCardsValue)
{
    // Each minimum equals the value of the card, so a comparison that refused equality would fail
    // here.
    const char* const passing[] = {
        "<NumberOfVertexShaderTextureUnits min=\"16\"/><NumberOfPixelShaderTextureUnits min=\"16\"/>"
        "<NumberOfCombinedShaderTextureUnits min=\"32\"/><NumberOfVertexShaderUniformFloats min=\"4096\"/>"
        "<NumberOfPixelShaderUniformFloats min=\"4096\"/><NumberOfVaryingFloats min=\"60\"/>"
        "<RenderTarget supported=\"1\"/>",
        "",
    };
    WritePair("pass.sh", passing[0]);
    WritePair("empty.sh", passing[1]);
    // A pair with no Requirements element at all must pass just like one whose element is empty.
    Write("none.sh", "<Shader VertexShader=\"plain.vert\"/>");
    EXPECT_TRUE(Make("pass.sh"));
    EXPECT_TRUE(Make("empty.sh"));
    EXPECT_TRUE(Make("none.sh"));
    // One above the card's 60. The pair has no pixel stage, so the message below shows nothing
    // after the comma.
    WritePair("varying.sh", "<NumberOfVaryingFloats min=\"61\"/>", false);
    RefPointer<Shader> shader;
    const std::string log = MakeTraced("varying.sh", shader);
    EXPECT_FALSE(shader);
    EXPECT_NE(
        log.find(
            "Unable to create shader pair plain.vert,. Requirement for 'NumberOfVaryingFloats' attribute "
            "'min' is 61. Supported value is 60."),
        std::string::npos)
        << log;
}

TEST_F(ShaderFactoryTest, ACardWithoutGLSL120HasNoLimitsToMeet)
{
    StartDriver(false, "1.10");
    // Even the smallest demand fails, because 1 is above a limit that stayed 0. The version itself
    // was read, so the requirement for 1.10 can still be met.
    WritePair("units.sh", "<NumberOfPixelShaderTextureUnits min=\"1\"/>");
    WritePair("version.sh", "<GLSLVersion major=\"1\" minor=\"10\"/>");
    EXPECT_FALSE(Make("units.sh")) << "the limits were not read and stay 0";
    EXPECT_TRUE(Make("version.sh"));
}

TEST_F(ShaderFactoryTest, UnknownTagsAndMissingAttributesFailTheRequest)
{
    // The tag lacks its final "s". An unknown requirement refuses the pair instead of being
    // skipped.
    WritePair("typo.sh", "<NumberOfVaryingFloat min=\"1\"/>");
    WritePair("noattribute.sh", "<GLSLVersion major=\"1\"/>");
    WritePair("notnumber.sh", "<RenderTarget supported=\"yes\"/>");
    RefPointer<Shader> shader;
    std::string log = MakeTraced("typo.sh", shader);
    EXPECT_FALSE(shader);
    EXPECT_NE(log.find("OpenGLShaderFactory: Unknown requirements tag: NumberOfVaryingFloat"),
              std::string::npos)
        << log;

    log = MakeTraced("noattribute.sh", shader);
    EXPECT_FALSE(shader);
    EXPECT_NE(log.find("OpenGLShaderFactory: Unable to get attribute 'minor' for tag 'GLSLVersion'"),
              std::string::npos)
        << log;
    // A missing attribute leaves two lines in the trace: first the attribute, then the tag, which
    // is reported as unknown because it could not be evaluated.
    EXPECT_NE(log.find("OpenGLShaderFactory: Unknown requirements tag: GLSLVersion"), std::string::npos)
        << log;

    log = MakeTraced("notnumber.sh", shader);
    EXPECT_FALSE(shader);
    // A value that is not a number is reported in the same way as an attribute that is absent.
    EXPECT_NE(log.find("Unable to get attribute 'supported' for tag 'RenderTarget'"), std::string::npos)
        << log;
    EXPECT_EQ(Recorder().CountCalls("glCreateShader"), 0u)
        << "nothing compiles for a pair the card cannot run";
}

TEST_F(ShaderFactoryTest, AStageCompilesOnceAndAgainOnReload)
{
    WritePair("first.sh", "");
    WritePair("second.sh", "", false);
    RefPointer<Shader> first = Make("first.sh");
    RefPointer<Shader> second = Make("second.sh");
    RefPointer<Shader> third = Make("first.sh");
    ASSERT_TRUE(first && second && third);
    EXPECT_NE(first, third) << "every request links a program of its own";
    // Three requests compile just two stages, plain.vert and plain.frag, which are then shared
    // between the programs.
    EXPECT_EQ(Recorder().CountCalls("glCreateShader"), 2u);
    EXPECT_EQ(Recorder().CountCalls("glCreateProgram"), 3u);
    ASSERT_EQ(Recorder().GetShaderSources().size(), 2u);
    // The vertex stage is compiled first, so the pixel source comes second.
    EXPECT_EQ(Recorder().GetShaderSources()[1], "void main() { gl_FragColor = vec4(1.0); }");
    // Two stages for each of the two requests of first.sh and one for second.sh: 2 + 1 + 2 = 5.
    EXPECT_EQ(Recorder().CountCalls("glAttachShader"), 5u)
        << "the pair without pixel stage attaches one stage";

    Write("plain.vert", "void main() { gl_Position = vec4(0.0); }");
    // This pair has only the vertex stage, so the reload adds a single compilation and the count
    // goes from 2 to 3.
    RefPointer<Shader> reloaded = Make("second.sh", true);
    ASSERT_TRUE(reloaded);
    EXPECT_EQ(Recorder().CountCalls("glCreateShader"), 3u);
    EXPECT_EQ(Recorder().GetShaderSources().back(), "void main() { gl_Position = vec4(0.0); }");
    // 1 is the handle of the first shader created, the old vertex stage.
    EXPECT_TRUE(Recorder().Contains(Call::Call("glDeleteShader", 1))) << "the replaced stage is released";
}

TEST_F(ShaderFactoryTest, AStageThatDoesNotCompileIsTracedDeletedAndGivesNothing)
{
    Write("broken.frag", "void main() { oops }");
    Write("broken.sh", "<Shader VertexShader=\"broken.frag\"/>");
    // The recorder does not compile anything; this answer, not the faulty text, is what makes the
    // stage fail.
    Recorder().SetInteger(GL_COMPILE_STATUS, GL_FALSE);
    Recorder().SetInteger(GL_INFO_LOG_LENGTH, 40);
    Recorder().SetInfoLog("0:1(15): syntax error");
    RefPointer<Shader> shader;
    const std::string log = MakeTraced("broken.sh", shader);
    EXPECT_FALSE(shader);
    EXPECT_NE(log.find("SHADER ERROR INFO FOR FILE: broken.frag:\n\n0:1(15): syntax error"),
              std::string::npos)
        << log;
    // The shader object exists by the time its compilation fails, so it has to be deleted, and no
    // program may be started for it.
    EXPECT_EQ(Recorder().CountCalls("glDeleteShader"), 1u);
    EXPECT_EQ(Recorder().CountCalls("glCreateProgram"), 0u);
}

TEST_F(ShaderFactoryTest, UnusablePairFilesGiveNothingAndAreReadAgain)
{
    Write("novertex.sh", "<Shader PixelShader=\"plain.frag\"/>");
    Write("emptyvertex.sh", "<Shader VertexShader=\"\"/>");
    Write("broken.sh", "<Shader VertexShader=\"plain.vert\"");
    Write("outside.sh", "<Shader VertexShader=\"../plain.vert\"/>");
    Write("missingstage.sh", "<Shader VertexShader=\"nothing.vert\"/>");
    // Made directly, and not through the renderer, so that the number of kept descriptions can be
    // asked for.
    RefPointer<OpenGLShaderFactory> factory = VARO::Make<OpenGLShaderFactory>(driver->render.Get());
    for (const char* name :
         {"novertex.sh", "emptyvertex.sh", "broken.sh", "outside.sh", "missing.sh", "missingstage.sh"})
    {
        Shader::LoadArgs args = Args(name);
        EXPECT_EQ(factory->Create(&args), nullptr) << name;
    }
    // The one kept is missingstage.sh: its pair file reads well, and only the stage it names
    // cannot be found.
    EXPECT_EQ(factory->GetDescriptionCount(), 1u) << "only the readable pair is kept";
    Write("novertex.sh", "<Shader VertexShader=\"plain.vert\"/>");
    EXPECT_TRUE(Make("novertex.sh")) << "a pair that failed to read is read again";
}

TEST_F(ShaderFactoryTest, TheARBFlavourIgnoresRequirementsAndRefusesAnInvalidProgram)
{
    StartDriver(true);
    // Version 9.0 is beyond this card, so the pair would be refused if the requirements were
    // looked at.
    WritePair("demanding.sh", "<GLSLVersion major=\"9\" minor=\"0\"/>");
    RefPointer<Shader> shader = Make("demanding.sh");
    ASSERT_TRUE(shader);
    EXPECT_NE(dynamic_cast<OpenGLShaderARB*>(shader.Get()), nullptr);
    EXPECT_EQ(Recorder().CountCalls("glCreateShaderObjectARB"), 2u);
    // Changed only after the first request, so the second request of the same pair fails at
    // validation and not at compiling.
    Recorder().SetInteger(GL_OBJECT_VALIDATE_STATUS_ARB, 0);
    EXPECT_FALSE(Make("demanding.sh"));
    // A count of one also shows that the compiled stages are not deleted along with the program.
    EXPECT_EQ(Recorder().CountCalls("glDeleteObjectARB"), 1u) << "the refused program is deleted";
}

TEST_F(ShaderFactoryTest, ACardWithoutShadersOrWrongArgumentsGetNothing)
{
    WritePair("plain.sh", "");
    StartDriver(true);
    // Replaces the ARB list set by StartDriver. Extensions are read at start-up, hence the restart
    // that follows.
    Recorder().SetString(GL_EXTENSIONS, "GL_ARB_multitexture");
    ASSERT_TRUE(driver->Restart());
    EXPECT_FALSE(Make("plain.sh"));
    StartDriver(false);
    // Arguments for a texture, not a shader: the request must end with nothing, even on a card
    // that supports shaders.
    Texture::CreateArgs2D wrong;
    EXPECT_FALSE(driver->render->GetObjectFactory()->Make<Shader>(&wrong));
}

} // namespace
