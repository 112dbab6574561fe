#pragma once

#include "Base/AString.h"
#include "Base/Geometry/Matrix3D.h"
#include "Base/Object.h"
#include "Base/ObjectFactoryArgs.h"
#include "Base/Types.h"
#include "Render/OpenGLRender/MaterialColor.h"
#include "Storage/Path.h"

namespace VARO {

class Render;

// One linked GPU program and the values of its variables. Values given to the
// setters are recorded and reach the program only when it is next bound, so a
// user that needs a value on every draw sets it before every bind. attribute
// true addresses a per-vertex attribute given as a constant value, false a
// uniform.
class Shader : public virtual Object
{
public:
    // Asks the renderer's object factory for the shader of a shader-pair file.
    class LoadArgs : public ObjectFactoryArgs
    {
    public:
        Path path;
        // Compile the stage sources again even when compiled stages are cached.
        bool reload = false;
    };

    virtual bool IsOpaque() const = 0;
    // Records the five colour uniforms and whether the diffuse alpha is exactly 1.
    virtual void SetMaterialColors(const MaterialColor& colors);
    virtual void SetFloat(const AString& name, float x, bool attribute) = 0;
    virtual void SetFloat2(const AString& name, float x, float y, bool attribute) = 0;
    virtual void SetFloat3(const AString& name, float x, float y, float z, bool attribute) = 0;
    virtual void SetFloat4(const AString& name, float x, float y, float z, float w, bool attribute) = 0;
    virtual void SetInt(const AString& name, s32 i, bool attribute) = 0;
    virtual void SetInt2(const AString& name, s32 i, s32 j, bool attribute) = 0;
    virtual void SetInt3(const AString& name, s32 i, s32 j, s32 k, bool attribute) = 0;
    virtual void SetInt4(const AString& name, s32 i, s32 j, s32 k, s32 l, bool attribute) = 0;
    virtual void SetMatrix(const AString& name, const Matrix3D& m, bool transpose, bool attribute) = 0;
    virtual void Bind(Render* render) = 0;
    virtual void Unbind(Render* render) = 0;
    // Whether the program places every copy of an instanced draw by rows of its own (see
    // Render::DrawVertexBufferInstances); a program without them would draw all copies alike.
    virtual bool TakesInstancePlacements() const { return false; }

protected:
    // A shader that never received material colours counts as opaque, so
    // that it is drawn with the opaque geometry.
    bool opaque = true;
};

} // namespace VARO
