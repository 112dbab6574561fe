#pragma once

#include "Base/AString.h"
#include "Base/BasicArray.h"
#include "Base/BasicMap.h"
#include "Base/RefPointer.h"
#include "Render/OpenGLRender/OpenGLDispatch.h"
#include "Render/OpenGLRender/Shader.h"

namespace VARO {

class OpenGLRender;

// The variable handling both OpenGL shading flavours share: names are
// resolved to locations through a per-shader cache, and every value is
// recorded until the next Bind uploads it.
class OpenGLShader : public Shader
{
public:
    // One recorded value.
    struct VariableType
    {
        enum Kind : u32
        {
            kFloat = 0,
            kFloat2,
            kFloat3,
            kFloat4,
            kInt,
            kInt2,
            kInt3,
            kInt4,
            kMatrix,
        };
        u32 kind = kFloat;
        // Kinds 0-3 use the first elements; kind 8 all sixteen.
        Matrix3D floats;
        s32 ints[4] = {0, 0, 0, 0};
        bool transpose = false;
        s32 location = -1;
    };

    explicit OpenGLShader(OpenGLRender* render);
    ~OpenGLShader() override;
    OpenGLShader(const OpenGLShader&) = delete;
    OpenGLShader& operator=(const OpenGLShader&) = delete;

    bool IsOpaque() const override { return opaque; }
    void SetFloat(const AString& name, float x, bool attribute) override;
    void SetFloat2(const AString& name, float x, float y, bool attribute) override;
    void SetFloat3(const AString& name, float x, float y, float z, bool attribute) override;
    void SetFloat4(const AString& name, float x, float y, float z, float w, bool attribute) override;
    void SetInt(const AString& name, s32 i, bool attribute) override;
    void SetInt2(const AString& name, s32 i, s32 j, bool attribute) override;
    void SetInt3(const AString& name, s32 i, s32 j, s32 k, bool attribute) override;
    void SetInt4(const AString& name, s32 i, s32 j, s32 k, s32 l, bool attribute) override;
    void SetMatrix(const AString& name, const Matrix3D& m, bool transpose, bool attribute) override;

    // -1 when the program has no such variable; found locations are cached.
    virtual s32 GetUniformLocation(const AString& name) = 0;
    // This flavour has no attribute variables.
    virtual s32 GetAttribLocation(const AString& name);

    const BasicArray<VariableType>& GetPendingUniforms() const { return pendingUniforms; }
    const BasicArray<VariableType>& GetPendingAttributes() const { return pendingAttributes; }

protected:
    const OpenGLDispatch& GL() const;
    // The cached location of the name, or the one GL answers (cached unless -1).
    template <class Query> s32 LookUpLocation(const AString& name, Query&& query);
    // Uploads and empties the pending uniforms through the flavour's entry points.
    template <class Uniforms> void UploadPendingUniforms(const Uniforms& entries);

    RefPointer<OpenGLRender> render;
    BasicMap<AString, s32> locations;
    BasicArray<VariableType> pendingUniforms;
    BasicArray<VariableType> pendingAttributes;

private:
    // Looks the location up and appends the value to its list; an attribute
    // the program does not have is dropped.
    void Record(const AString& name, VariableType value, bool attribute);
    static VariableType Floats(u32 kind, float x, float y, float z, float w);
    static VariableType Ints(u32 kind, s32 i, s32 j, s32 k, s32 l);
};

template <class Query> s32 OpenGLShader::LookUpLocation(const AString& name, Query&& query)
{
    const auto found = locations.Find(name);
    if (found != locations.end())
        return found->second;
    const s32 location = query(name.GetData());
    if (location != -1)
        locations[name] = location;
    return location;
}

// entries: uniform1f .. uniform4f, uniform1i .. uniform4i, uniformMatrix4fv.
template <class Uniforms> void OpenGLShader::UploadPendingUniforms(const Uniforms& entries)
{
    for (const VariableType& value : pendingUniforms)
    {
        const float* f = value.floats.m;
        const s32* i = value.ints;
        const GLint at = value.location;
        switch (value.kind)
        {
        case VariableType::kFloat:
            entries.uniform1f(at, f[0]);
            break;
        case VariableType::kFloat2:
            entries.uniform2f(at, f[0], f[1]);
            break;
        case VariableType::kFloat3:
            entries.uniform3f(at, f[0], f[1], f[2]);
            break;
        case VariableType::kFloat4:
            entries.uniform4f(at, f[0], f[1], f[2], f[3]);
            break;
        case VariableType::kInt:
            entries.uniform1i(at, i[0]);
            break;
        case VariableType::kInt2:
            entries.uniform2i(at, i[0], i[1]);
            break;
        case VariableType::kInt3:
            entries.uniform3i(at, i[0], i[1], i[2]);
            break;
        case VariableType::kInt4:
            entries.uniform4i(at, i[0], i[1], i[2], i[3]);
            break;
        case VariableType::kMatrix:
            entries.uniformMatrix4fv(at, 1, value.transpose ? GL_TRUE : GL_FALSE, f);
            break;
        default:
            break;
        }
    }
    pendingUniforms.Clear();
}

} // namespace VARO
