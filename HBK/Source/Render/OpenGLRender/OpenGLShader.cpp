/*
 * Queues named shader values on the processor side instead of sending them to GL at once. Each
 * typed setter packs its arguments into one tagged record through Floats or Ints, or by hand for a
 * matrix, and Record resolves the name and appends the record to the uniform or the attribute
 * list. The derived shader supplies the lookups and empties both lists when it binds. A name set
 * twice is queued twice, and the later value wins because uploads follow list order.
 */
#include "Render/OpenGLRender/OpenGLShader.h"

#include "Render/OpenGLRender/OpenGLCrashGuard.h"
#include "Render/OpenGLRender/OpenGLRender.h"

namespace VARO {

OpenGLShader::OpenGLShader(OpenGLRender* owner) : render(owner) {}

OpenGLShader::~OpenGLShader() = default;

const OpenGLDispatch& OpenGLShader::GL() const
{
    return render->GetDispatch();
}

// With -1 as the answer, Record drops each attribute value of a shader that does not override
// this.
s32 OpenGLShader::GetAttribLocation(const AString&)
{
    return -1;
}

OpenGLShader::VariableType OpenGLShader::Floats(u32 kind, float x, float y, float z, float w)
{
    VariableType value;
    value.kind = kind;
    // Clears the whole matrix storage, so a kFloat2 of 3 and 4 holds 3, 4 and then only zeros.
    for (float& element : value.floats.m)
        element = 0.0f;
    value.floats.m[0] = x;
    value.floats.m[1] = y;
    value.floats.m[2] = z;
    value.floats.m[3] = w;
    return value;
}

OpenGLShader::VariableType OpenGLShader::Ints(u32 kind, s32 i, s32 j, s32 k, s32 l)
{
    // Floats supplies a cleared record with its kind set; the integer kinds are then read from
    // ints alone.
    VariableType value = Floats(kind, 0.0f, 0.0f, 0.0f, 0.0f);
    value.ints[0] = i;
    value.ints[1] = j;
    value.ints[2] = k;
    value.ints[3] = l;
    return value;
}

// Locations are resolved when a value is set, not when it is uploaded, so the program has to be
// linked before the first setter call.
void OpenGLShader::Record(const AString& name, VariableType value, bool attribute)
{
    if (attribute)
    {
        value.location = GetAttribLocation(name);
        if (value.location == -1)
            return;
        pendingAttributes.Append(value);
        return;
    }
    // A uniform the program does not have is kept: GL ignores location -1.
    value.location = GetUniformLocation(name);
    pendingUniforms.Append(value);
}

void OpenGLShader::SetFloat(const AString& name, float x, bool attribute)
{
    VARO_OPENGL_GUARDED({ Record(name, Floats(VariableType::kFloat, x, 0, 0, 0), attribute); });
}

void OpenGLShader::SetFloat2(const AString& name, float x, float y, bool attribute)
{
    VARO_OPENGL_GUARDED({ Record(name, Floats(VariableType::kFloat2, x, y, 0, 0), attribute); });
}

void OpenGLShader::SetFloat3(const AString& name, float x, float y, float z, bool attribute)
{
    VARO_OPENGL_GUARDED({ Record(name, Floats(VariableType::kFloat3, x, y, z, 0), attribute); });
}

void OpenGLShader::SetFloat4(const AString& name, float x, float y, float z, float w, bool attribute)
{
    VARO_OPENGL_GUARDED({ Record(name, Floats(VariableType::kFloat4, x, y, z, w), attribute); });
}

void OpenGLShader::SetInt(const AString& name, s32 i, bool attribute)
{
    VARO_OPENGL_GUARDED({ Record(name, Ints(VariableType::kInt, i, 0, 0, 0), attribute); });
}

void OpenGLShader::SetInt2(const AString& name, s32 i, s32 j, bool attribute)
{
    VARO_OPENGL_GUARDED({ Record(name, Ints(VariableType::kInt2, i, j, 0, 0), attribute); });
}

void OpenGLShader::SetInt3(const AString& name, s32 i, s32 j, s32 k, bool attribute)
{
    VARO_OPENGL_GUARDED({ Record(name, Ints(VariableType::kInt3, i, j, k, 0), attribute); });
}

void OpenGLShader::SetInt4(const AString& name, s32 i, s32 j, s32 k, s32 l, bool attribute)
{
    VARO_OPENGL_GUARDED({ Record(name, Ints(VariableType::kInt4, i, j, k, l), attribute); });
}

void OpenGLShader::SetMatrix(const AString& name, const Matrix3D& m, bool transpose, bool attribute)
{
    VARO_OPENGL_GUARDED({
        VariableType value;
        value.kind = VariableType::kMatrix;
        value.floats = m;
        value.transpose = transpose;
        Record(name, value, attribute);
    });
}

} // namespace VARO
