/*
 * Links a GLSL program, resolves its variable names and, on Bind, makes it current and sends the
 * values queued by the base class. LinkProgram has to come first, since both lookups and Bind work
 * on the program it creates. It also pins three per-instance placement rows to fixed attribute
 * locations and records whether the program really takes them. Bind relies on that flag to reset
 * the rows to a neutral placement before a draw.
 */
#include "Render/OpenGLRender/OpenGLShader20.h"

#include "Base/String.h"
#include "Base/TraceHook.h"
#include "Render/OpenGLRender/OpenGLCrashGuard.h"
#include "Render/OpenGLRender/OpenGLInfoLog.h"
#include "Render/OpenGLRender/OpenGLRender.h"
#include "Render/OpenGLRender/OpenGLSharedShader20.h"

namespace VARO {

namespace {

// Attribute names as the GLSL source must spell them; each index pairs with the same index in
// kInstanceRowLocations.
const GLchar* const kInstanceRowNames[3] = {"instanceRowX", "instanceRowY", "instanceRowZ"};

} // namespace

OpenGLShader20::OpenGLShader20(OpenGLRender* owner) : OpenGLShader(owner) {}

OpenGLShader20::~OpenGLShader20()
{
    VARO_OPENGL_GUARDED({
        if (program != 0)
            GL().DeleteProgram(program);
    });
}

// The pixel shader may be null, the vertex shader may not. Row locations are bound before linking
// because GL applies such bindings only at the next link.
bool OpenGLShader20::LinkProgram(const OpenGLSharedShader20* vertex, const OpenGLSharedShader20* pixel)
{
    bool linked = true;
    VARO_OPENGL_GUARDED({
        const OpenGLDispatch& gl = GL();
        program = gl.CreateProgram();
        gl.AttachShader(program, vertex->GetHandle());
        if (pixel != nullptr)
            gl.AttachShader(program, pixel->GetHandle());
        for (u32 row = 0; row < 3; ++row)
            gl.BindAttribLocation(program, kInstanceRowLocations[row], kInstanceRowNames[row]);
        gl.LinkProgram(program);
        // A program that did not link would draw with whatever the driver
        // makes of it; it is refused instead.
        GLint status = GL_FALSE;
        gl.GetProgramiv(program, GL_LINK_STATUS, &status);
        if (status == GL_FALSE)
        {
            const std::string log =
                ReadOpenGLInfoLog([&](GLint* size) { gl.GetProgramiv(program, GL_INFO_LOG_LENGTH, size); },
                                  [&](GLsizei size, GLsizei* length, GLchar* text) {
                                      gl.GetProgramInfoLog(program, size, length, text);
                                  });
            TraceVerbose(String(("PROGRAM ERROR INFO:\n\n" + log).c_str()));
            linked = false;
            // Leaves only the guarded block; the function still goes on to return linked as false.
            // The program object stays until the destructor deletes it.
            return;
        }
        takesInstancePlacements = true;
        for (u32 row = 0; row < 3; ++row)
        {
            // GL answers -1 for an attribute the linked program does not use, so a single missing
            // row turns instance placement off.
            const GLint location = gl.GetAttribLocation(program, kInstanceRowNames[row]);
            takesInstancePlacements =
                takesInstancePlacements && location == static_cast<GLint>(kInstanceRowLocations[row]);
        }
    });
    return linked;
}

// The rows form an identity placement: their dot products with the point (2, 3, 4, 1) give 2, 3
// and 4, leaving it where it was.
void OpenGLShader20::ResetInstanceRows(const OpenGLDispatch& gl)
{
    gl.VertexAttrib4f(kInstanceRowLocations[0], 1.0f, 0.0f, 0.0f, 0.0f);
    gl.VertexAttrib4f(kInstanceRowLocations[1], 0.0f, 1.0f, 0.0f, 0.0f);
    gl.VertexAttrib4f(kInstanceRowLocations[2], 0.0f, 0.0f, 1.0f, 0.0f);
}

void OpenGLShader20::Bind(Render*)
{
    const OpenGLDispatch& gl = GL();
    // Must precede the uploads, since the glUniform calls write to the current program.
    gl.UseProgram(program);
    // Constant attribute values are the context's, not the program's: another program's
    // constants may have taken the rows' places since.
    if (takesInstancePlacements)
        ResetInstanceRows(gl);
    // Gathers the entry points under the member names UploadPendingUniforms expects. The
    // initializers are matched by position, so their order must follow the members.
    struct
    {
        decltype(gl.Uniform1f) uniform1f;
        decltype(gl.Uniform2f) uniform2f;
        decltype(gl.Uniform3f) uniform3f;
        decltype(gl.Uniform4f) uniform4f;
        decltype(gl.Uniform1i) uniform1i;
        decltype(gl.Uniform2i) uniform2i;
        decltype(gl.Uniform3i) uniform3i;
        decltype(gl.Uniform4i) uniform4i;
        decltype(gl.UniformMatrix4fv) uniformMatrix4fv;
    } const entries{gl.Uniform1f, gl.Uniform2f, gl.Uniform3f, gl.Uniform4f,       gl.Uniform1i,
                    gl.Uniform2i, gl.Uniform3i, gl.Uniform4i, gl.UniformMatrix4fv};
    // Uniform values stay in the program object, so each Bind needs to send only those set since
    // the last one.
    UploadPendingUniforms(entries);
    for (const VariableType& value : pendingAttributes)
    {
        const float* f = value.floats.m;
        // Record has already dropped location -1, so the cast cannot turn it into a huge index.
        const GLuint at = static_cast<GLuint>(value.location);
        switch (value.kind)
        {
        case VariableType::kFloat:
            gl.VertexAttrib1f(at, f[0]);
            break;
        case VariableType::kFloat2:
            gl.VertexAttrib2f(at, f[0], f[1]);
            break;
        case VariableType::kFloat3:
            gl.VertexAttrib3f(at, f[0], f[1], f[2]);
            break;
        case VariableType::kFloat4:
            gl.VertexAttrib4f(at, f[0], f[1], f[2], f[3]);
            break;
        default:
            break;
        }
    }
    pendingAttributes.Clear();
}

void OpenGLShader20::Unbind(Render*)
{
    GL().UseProgram(0);
}

s32 OpenGLShader20::GetUniformLocation(const AString& name)
{
    // A found location is asked of GL once per name; a missing one is asked again at each call.
    return LookUpLocation(name, [this](const char* text) { return GL().GetUniformLocation(program, text); });
}

s32 OpenGLShader20::GetAttribLocation(const AString& name)
{
    return LookUpLocation(name, [this](const char* text) { return GL().GetAttribLocation(program, text); });
}

} // namespace VARO
