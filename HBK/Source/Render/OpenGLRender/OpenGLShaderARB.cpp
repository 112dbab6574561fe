/*
 * Links compiled stages into an ARB program object, puts it in and out of use, and asks the driver
 * for uniform locations in it. LinkProgram has to run before the other calls, since program is 0
 * until then. The program object is deleted by the destructor, whatever LinkProgram reported.
 */
#include "Render/OpenGLRender/OpenGLShaderARB.h"

#include "Base/String.h"
#include "Base/TraceHook.h"
#include "Render/OpenGLRender/OpenGLCrashGuard.h"
#include "Render/OpenGLRender/OpenGLInfoLog.h"
#include "Render/OpenGLRender/OpenGLRender.h"
#include "Render/OpenGLRender/OpenGLSharedShaderARB.h"

namespace VARO {

OpenGLShaderARB::OpenGLShaderARB(OpenGLRender* owner) : OpenGLShader(owner) {}

OpenGLShaderARB::~OpenGLShaderARB()
{
    // program is still 0 when LinkProgram never ran, and then there is nothing to delete.
    VARO_OPENGL_GUARDED({
        if (program != 0)
            GL().DeleteObjectARB(program);
    });
}

// Success is judged by the validate status alone. A program that failed to link cannot validate
// either, so one test catches both cases.
bool OpenGLShaderARB::LinkProgram(const OpenGLSharedShaderARB* vertex, const OpenGLSharedShaderARB* pixel)
{
    bool valid = true;
    VARO_OPENGL_GUARDED({
        const OpenGLDispatch& gl = GL();
        program = gl.CreateProgramObjectARB();
        gl.AttachObjectARB(program, vertex->GetHandle());
        if (pixel != nullptr)
            gl.AttachObjectARB(program, pixel->GetHandle());
        gl.LinkProgramARB(program);
        gl.ValidateProgramARB(program);
        GLint status = 0;
        gl.GetObjectParameterivARB(program, GL_OBJECT_VALIDATE_STATUS_ARB, &status);
        if (status == 0)
        {
            const std::string log = ReadOpenGLInfoLog(
                [&](GLint* size) {
                    gl.GetObjectParameterivARB(program, GL_OBJECT_INFO_LOG_LENGTH_ARB, size);
                },
                [&](GLsizei size, GLsizei* length, GLcharARB* text) {
                    gl.GetInfoLogARB(program, size, length, text);
                });
            TraceVerbose(String(("PROGRAM ERROR INFO:\n\n" + log).c_str()));
            valid = false;
        }
    });
    return valid;
}

void OpenGLShaderARB::Bind(Render*)
{
    // The program must be in use before the upload, because the glUniform calls act on the current
    // program and not on one passed to them.
    const OpenGLDispatch& gl = GL();
    gl.UseProgramObjectARB(program);
    // Gathers the ARB entry points under names without the suffix, so that UploadPendingUniforms
    // can call them without knowing the flavour. The initialisers are positional and must keep the
    // order of the members.
    struct
    {
        decltype(gl.Uniform1fARB) uniform1f;
        decltype(gl.Uniform2fARB) uniform2f;
        decltype(gl.Uniform3fARB) uniform3f;
        decltype(gl.Uniform4fARB) uniform4f;
        decltype(gl.Uniform1iARB) uniform1i;
        decltype(gl.Uniform2iARB) uniform2i;
        decltype(gl.Uniform3iARB) uniform3i;
        decltype(gl.Uniform4iARB) uniform4i;
        decltype(gl.UniformMatrix4fvARB) uniformMatrix4fv;
    } const entries{gl.Uniform1fARB, gl.Uniform2fARB, gl.Uniform3fARB, gl.Uniform4fARB,       gl.Uniform1iARB,
                    gl.Uniform2iARB, gl.Uniform3iARB, gl.Uniform4iARB, gl.UniformMatrix4fvARB};
    UploadPendingUniforms(entries);
}

void OpenGLShaderARB::Unbind(Render*)
{
    GL().UseProgramObjectARB(0);
}

s32 OpenGLShaderARB::GetUniformLocation(const AString& name)
{
    return LookUpLocation(name,
                          [this](const char* text) { return GL().GetUniformLocationARB(program, text); });
}

} // namespace VARO
