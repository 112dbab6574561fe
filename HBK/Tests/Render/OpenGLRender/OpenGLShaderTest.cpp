/*
 * Drives two shader program wrappers, one on the GL 2.0 entry points and one on the ARB object
 * ones, against a recorder that answers queries with preset values and logs the calls made as
 * text. The fixture presets locations and successful link results, and its helpers hand back a
 * linked program with an emptied log. From there a test sets values, which look up a location and
 * wait in the shader, then binds, which sends the waiting values to the driver. Clearing the log
 * between these phases is what lets a test tell queueing from uploading.
 */
#include "Render/OpenGLRender/OpenGLShader20.h"

#include "Render/OpenGLRender/OpenGLShaderARB.h"
#include "Render/OpenGLRender/OpenGLSharedShader20.h"
#include "Render/OpenGLRender/OpenGLSharedShaderARB.h"
#include "TextureTestSupport.h"
#include "Support/TraceLines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace VARO;
using namespace VARO::Testing;
using Call = OpenGLRecorder;

namespace {

class ShaderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Each name gets a different number, so a value sent to the wrong place shows in the log.
        // A uniform name that isn't listed, such as "Missing", is answered with -1.
        recorder.SetUniformLocation("Texture0", 3);
        recorder.SetUniformLocation("AmbientColor", 10);
        recorder.SetUniformLocation("DiffuseColor", 11);
        recorder.SetUniformLocation("SpecularColor", 12);
        recorder.SetUniformLocation("EmissiveColor", 13);
        recorder.SetUniformLocation("Shininess", 14);
        recorder.SetUniformLocation("World", 20);
        recorder.SetAttribLocation("Weight", 5);
        // Linking reads these results, so they must be preset before a LinkProgram call that is
        // meant to succeed. The refusal test overrides both with zero.
        recorder.SetInteger(GL_LINK_STATUS, GL_TRUE);
        recorder.SetInteger(GL_OBJECT_VALIDATE_STATUS_ARB, 1);
    }

    // Empties the log after linking, so a test sees just the calls that follow. EXPECT is used
    // because ASSERT can't appear in a function that returns a value.
    RefPointer<OpenGLShader20> Linked20()
    {
        RefPointer<OpenGLShader20> shader = Make<OpenGLShader20>(driver.render.Get());
        EXPECT_TRUE(shader->LinkProgram(vertex20.Get(), pixel20.Get()));
        recorder.ClearCalls();
        return shader;
    }
    // Links a vertex stage alone; the pixel stage is null, which LinkProgram accepts.
    RefPointer<OpenGLShaderARB> LinkedARB()
    {
        RefPointer<OpenGLShaderARB> shader = Make<OpenGLShaderARB>(driver.render.Get());
        EXPECT_TRUE(shader->LinkProgram(vertexARB.Get(), nullptr));
        recorder.ClearCalls();
        return shader;
    }

    // Must stay the first member: the recorder reference and the shared shaders below are
    // initialised from it, and members are destroyed in reverse order, so the renderer outlives
    // them.
    RecordedRenderer driver;
    OpenGLRecorder& recorder = driver.recorder;
    // The number is the driver's shader name; 41 is what glAttachShader is later expected to
    // receive.
    RefPointer<OpenGLSharedShader20> vertex20 = Make<OpenGLSharedShader20>(driver.render.Get(), 41);
    RefPointer<OpenGLSharedShader20> pixel20 = Make<OpenGLSharedShader20>(driver.render.Get(), 42);
    RefPointer<OpenGLSharedShaderARB> vertexARB = Make<OpenGLSharedShaderARB>(driver.render.Get(), 51);
};

TEST_F(ShaderTest, ValuesReachTheProgramOnlyAtBindInTheOrderSet)
{
    RefPointer<OpenGLShader20> shader = Linked20();
    const GLuint program = shader->GetProgram();
    shader->SetInt("Texture0", 1, false);
    shader->SetInt("Texture0", 2, false);
    shader->SetFloat("Missing", 1.0f, false);
    // The last argument chooses between a vertex attribute (true) and a uniform (false).
    shader->SetFloat4("Weight", 0.5f, 0.25f, 0.0f, 1.0f, true);
    // Searching backwards from position 0 can match at the start alone, so this tests for the
    // prefix "glGet".
    for (const std::string& call : recorder.GetCalls())
        EXPECT_EQ(call.rfind("glGet", 0), 0u) << "only location queries before the bind: " << call;

    recorder.ClearCalls();
    driver.render->SetShader(shader.Get());
    // Setting Texture0 twice leaves two entries, uploaded as 1 and then 2, so the later value wins
    // in the driver. The unknown uniform is still sent, with location -1, which GL ignores without
    // an error.
    EXPECT_EQ(recorder.GetCalls(), (std::vector<std::string>{
                                       Call::Call("glUseProgram", program),
                                       Call::Call("glUniform1i", 3, 1),
                                       Call::Call("glUniform1i", 3, 2),
                                       Call::Call("glUniform1f", -1, 1.0f),
                                       Call::Call("glVertexAttrib4f", 5, 0.5f, 0.25f, 0.0f, 1.0f),
                                   }));
    EXPECT_TRUE(shader->GetPendingUniforms().IsEmpty());
    EXPECT_TRUE(shader->GetPendingAttributes().IsEmpty());

    // Nothing is remembered: the next bind uploads nothing.
    driver.render->SetShader(nullptr);
    recorder.ClearCalls();
    driver.render->SetShader(shader.Get());
    EXPECT_EQ(recorder.GetCalls(), (std::vector<std::string>{Call::Call("glUseProgram", program)}));
    driver.render->SetShader(nullptr);
    EXPECT_TRUE(recorder.Contains(Call::Call("glUseProgram", 0)));
}

TEST_F(ShaderTest, FoundLocationsAreCachedAndMissingOnesAskedAgain)
{
    RefPointer<OpenGLShader20> shader = Linked20();
    shader->SetInt("Texture0", 1, false);
    shader->SetInt("Texture0", 1, false);
    shader->SetFloat("Missing", 1.0f, false);
    shader->SetFloat("Missing", 1.0f, false);
    const std::string texture =
        "glGetUniformLocation(" + std::to_string(shader->GetProgram()) + ", \"Texture0\")";
    const std::string missing =
        "glGetUniformLocation(" + std::to_string(shader->GetProgram()) + ", \"Missing\")";
    // Two sets of a known name cost one query, while two sets of an unknown one cost two: a result
    // of -1 isn't stored.
    EXPECT_EQ(std::count(recorder.GetCalls().begin(), recorder.GetCalls().end(), texture), 1);
    EXPECT_EQ(std::count(recorder.GetCalls().begin(), recorder.GetCalls().end(), missing), 2);

    // One cache serves both lookups: a uniform's location answers an attribute request.
    recorder.ClearCalls();
    shader->SetFloat("Texture0", 2.0f, true);
    EXPECT_EQ(recorder.CountCalls("glGetAttribLocation"), 0u);
    ASSERT_EQ(shader->GetPendingAttributes().GetSize(), 1u);
    EXPECT_EQ(shader->GetPendingAttributes()[0].location, 3);
}

TEST_F(ShaderTest, AttributesTheProgramLacksAreDroppedAndTheARBFlavourHasNone)
{
    RefPointer<OpenGLShader20> shader = Linked20();
    // Unlike an unknown uniform, an unknown attribute isn't queued; -1 is no valid index for
    // glVertexAttrib and would raise a GL error.
    shader->SetFloat2("NoSuchAttribute", 1.0f, 2.0f, true);
    EXPECT_TRUE(shader->GetPendingAttributes().IsEmpty());

    RefPointer<OpenGLShaderARB> arb = LinkedARB();
    // "Weight" has a location in the fixture, so the empty queue comes from the ARB flavour and
    // not from a name that wasn't found.
    arb->SetFloat2("Weight", 1.0f, 2.0f, true);
    EXPECT_TRUE(arb->GetPendingAttributes().IsEmpty());
    EXPECT_TRUE(recorder.GetCalls().empty()) << "the ARB flavour asks for no attribute";
}

TEST_F(ShaderTest, MaterialColoursAreFiveUniformsAndDecideOpacity)
{
    RefPointer<OpenGLShader20> shader = Linked20();
    EXPECT_TRUE(shader->IsOpaque()) << "a shader without material colours counts as opaque";
    MaterialColor colors;
    // An alpha of 0.99 is barely below 1, so a tolerant comparison would wrongly call this shader
    // opaque.
    colors.diffuse = Color(0.1f, 0.2f, 0.3f, 0.99f);
    colors.ambient = Color(0.4f, 0.5f, 0.6f, 1.0f);
    colors.shininess = 12.0f;
    shader->SetMaterialColors(colors);
    EXPECT_FALSE(shader->IsOpaque());
    recorder.ClearCalls();
    driver.render->SetShader(shader.Get());
    const std::vector<std::string>& calls = recorder.GetCalls();
    // One glUseProgram followed by the five uniforms, in the order ambient, diffuse, specular,
    // emissive, shininess.
    ASSERT_EQ(calls.size(), 6u);
    EXPECT_EQ(calls[1], Call::Call("glUniform4f", 10, 0.4f, 0.5f, 0.6f, 1.0f));
    EXPECT_EQ(calls[2], Call::Call("glUniform4f", 11, 0.1f, 0.2f, 0.3f, 0.99f));
    // Specular and emissive were not set above, so these ones are the defaults of MaterialColor.
    EXPECT_EQ(calls[3], Call::Call("glUniform4f", 12, 1.0f, 1.0f, 1.0f, 1.0f));
    EXPECT_EQ(calls[4], Call::Call("glUniform4f", 13, 1.0f, 1.0f, 1.0f, 1.0f));
    EXPECT_EQ(calls[5], Call::Call("glUniform1f", 14, 12.0f));
    colors.diffuse.a = 1.0f;
    // Opacity follows the latest colours at once, without waiting for a bind.
    shader->SetMaterialColors(colors);
    EXPECT_TRUE(shader->IsOpaque());
}

TEST_F(ShaderTest, MatricesUploadWithTheirTransposeFlagInBothFlavours)
{
    Matrix3D world;
    // The expected calls show two matrix values, 2 and 3, matching these first and last elements.
    // Both lie on the diagonal, so transposing would not move them; the flag itself carries the
    // difference.
    world.m[0] = 2.0f;
    world.m[15] = 3.0f;
    RefPointer<OpenGLShader20> shader = Linked20();
    shader->SetMatrix("World", world, true, false);
    shader->Bind(driver.render.Get());
    EXPECT_TRUE(recorder.Contains(Call::Call("glUniformMatrix4fv", 20, 1, GL_TRUE, 2.0f, 3.0f)));

    RefPointer<OpenGLShaderARB> arb = LinkedARB();
    arb->SetMatrix("World", world, true, false);
    arb->SetInt4("Texture0", 1, 2, 3, 4, false);
    arb->Bind(driver.render.Get());
    // The integers were queued after the matrix, so they must be the last call of the bind.
    EXPECT_EQ(recorder.GetCalls().back(), Call::Call("glUniform4iARB", 3, 1, 2, 3, 4));
    EXPECT_TRUE(recorder.Contains(Call::Call("glUniformMatrix4fvARB", 20, 1, GL_TRUE, 2.0f, 3.0f)));
    EXPECT_TRUE(recorder.Contains(Call::Call("glUseProgramObjectARB", arb->GetProgram())));
}

TEST_F(ShaderTest, LinkingAttachesOnlyTheStagesGiven)
{
    RefPointer<OpenGLShader20> shader = Make<OpenGLShader20>(driver.render.Get());
    recorder.ClearCalls();
    EXPECT_TRUE(shader->LinkProgram(vertex20.Get(), nullptr));
    const GLuint program = shader->GetProgram();
    EXPECT_EQ(recorder.CountCalls("glAttachShader"), 1u);
    EXPECT_TRUE(recorder.Contains(Call::Call("glAttachShader", program, 41)));
    EXPECT_TRUE(recorder.Contains(Call::Call("glLinkProgram", program)));
    // Drops the sole reference to the wrapper, which must delete its program.
    shader = nullptr;
    EXPECT_TRUE(recorder.Contains(Call::Call("glDeleteProgram", program)));
}

TEST_F(ShaderTest, AProgramThatFailsToLinkOrValidateIsRefusedWithItsLog)
{
    // Set before the LinkProgram calls below, which read the status while they run.
    recorder.SetInteger(GL_LINK_STATUS, GL_FALSE);
    recorder.SetInteger(GL_OBJECT_VALIDATE_STATUS_ARB, 0);
    recorder.SetInteger(GL_INFO_LOG_LENGTH, 64);
    recorder.SetInfoLog("error: varying mismatch");
    Testing::VerboseTraceLines trace;
    RefPointer<OpenGLShader20> shader = Make<OpenGLShader20>(driver.render.Get());
    EXPECT_FALSE(shader->LinkProgram(vertex20.Get(), pixel20.Get()));
    RefPointer<OpenGLShaderARB> arb = Make<OpenGLShaderARB>(driver.render.Get());
    EXPECT_FALSE(arb->LinkProgram(vertexARB.Get(), nullptr));
    const std::string log = trace.Text();
    const std::string line = "PROGRAM ERROR INFO:\n\nerror: varying mismatch";
    ASSERT_NE(log.find(line), std::string::npos) << log;
    // The second search starts one character past the first hit, so it succeeds only if the text
    // occurs twice.
    EXPECT_NE(log.find(line, log.find(line) + 1), std::string::npos) << "one line per flavour: " << log;
}

TEST_F(ShaderTest, AFailingDriverCallInASetterIsCaught)
{
    RefPointer<OpenGLShader20> shader = Linked20();
    // Armed after linking, so the failure strikes the location query inside the setter. That query
    // precedes queueing, hence nothing may be left pending.
    recorder.FailOn("glGetUniformLocation");
    shader->SetFloat("Anything", 1.0f, false);
    EXPECT_TRUE(HasReportedOpenGLCrash());
    EXPECT_TRUE(shader->GetPendingUniforms().IsEmpty());
}

} // namespace
