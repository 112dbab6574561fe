// A shader-pair file read by the shader factory, on a recording driver that
// offers OpenGL 2.0 (where requirements are tested) and on one that offers
// only the ARB shader objects. The stage files it may name are present.

#include "Base/ObjectFactory.h"
#include "Base/RefPointer.h"
#include "Render/OpenGLRender/OpenGLRecorder.h"
#include "Render/OpenGLRender/OpenGLRender.h"
#include "Render/OpenGLRender/OpenGLShaderFactory.h"
#include "Render/OpenGLRender/Shader.h"
#include "Support/FuzzMemoryFolder.h"
#include "Support/FuzzTarget.h"

#include <cstring>

using namespace VARO;

namespace {

constexpr const char* kStage = "void main() { gl_Position = ftransform(); }";

// One recording driver for the process; its call list is emptied per input.
OpenGLRecorder& Recorder()
{
    static OpenGLRecorder* recorder = [] {
        auto* made = new OpenGLRecorder();
        made->SetString(GL_VERSION, "2.1 Mesa");
        made->SetString(GL_SHADING_LANGUAGE_VERSION, "1.20");
        made->SetInteger(GL_MAX_TEXTURE_SIZE, 4096);
        made->SetInteger(GL_MAX_TEXTURE_IMAGE_UNITS, 16);
        made->SetInteger(GL_MAX_VARYING_FLOATS, 32);
        made->SetInteger(GL_COMPILE_STATUS, GL_TRUE);
        made->SetInteger(GL_LINK_STATUS, GL_TRUE);
        made->SetInteger(GL_OBJECT_VALIDATE_STATUS_ARB, 1);
        return made;
    }();
    return *recorder;
}

RefPointer<OpenGLRender> MakeRenderer(const char* version, const char* extensions)
{
    OpenGLRecorder& recorder = Recorder();
    recorder.SetString(GL_VERSION, version);
    recorder.SetString(GL_EXTENSIONS, extensions);
    RefPointer<OpenGLRender> render(new OpenGLRender(0, recorder.GetDispatch()));
    Fuzz::Check(render->Initialize(), "the recorded renderer starts");
    return render;
}

// Two requests through a factory of its own (the second meets the cache);
// whatever comes back is a shader.
void RequestTwice(OpenGLRender* render, const Path& path)
{
    RefPointer<OpenGLShaderFactory> factory = Make<OpenGLShaderFactory>(render);
    for (bool reload : {false, true})
    {
        Shader::LoadArgs args;
        args.path = path;
        args.reload = reload;
        Object* made = factory->Create(&args);
        if (made == nullptr)
            continue;
        RefPointer<Object> held(made);
        auto* shader = dynamic_cast<Shader*>(made);
        Fuzz::Check(shader != nullptr, "the factory makes shaders only");
        shader->SetFloat("DiffuseColor", 1.0f, false);
        shader->Bind(render);
        shader->Unbind(render);
    }
    Fuzz::Check(factory->GetDescriptionCount() <= 1, "one pair file gives at most one description");
}

} // namespace

KIVMAKER_FUZZ_TARGET(ShaderPairFileFuzzer)
{
    Fuzz::InitializeProgram();
    Fuzz::FuzzMemoryFolder folder;
    if (!folder.WriteFile("pair.sh", data, size))
        return;
    for (const char* stage : {"a.vert", "b.frag", "pair.sh.vert"})
        if (!folder.WriteFile(stage, kStage, std::strlen(kStage)))
            return;
    const Path path = folder.PathTo("pair.sh");

    RefPointer<OpenGLRender> modern = MakeRenderer(
        "2.1 Mesa",
        "GL_ARB_multitexture GL_ARB_vertex_buffer_object GL_EXT_framebuffer_object GL_ARB_texture_float");
    RequestTwice(modern.Get(), path);
    modern->FinalRelease();

    RefPointer<OpenGLRender> older =
        MakeRenderer("1.5", "GL_ARB_multitexture GL_ARB_shading_language_100 GL_ARB_shader_objects "
                            "GL_ARB_fragment_shader GL_ARB_vertex_shader");
    RequestTwice(older.Get(), path);
    older->FinalRelease();
    Recorder().ClearCalls();
}
