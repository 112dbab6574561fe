#pragma once

#include "Base/BasicArray.h"
#include "Base/Color.h"
#include "Base/Geometry/Matrix3D.h"
#include "Base/Geometry/Plane.h"
#include "Base/Geometry/Rect.h"
#include "Base/Geometry/Vector2.h"
#include "Base/Geometry/Vector3.h"
#include "Base/Object.h"
#include "Base/Types.h"
#include "Render/OpenGLRender/MaterialColor.h"

namespace VARO {

class Material;
class Mesh;
class ObjectFactory;
class RenderQueue;
class Shader;
class Texture;
class VertexBuffer;

// The one interface through which the program draws: render state, matrices,
// lights, texture units, shaders, materials and vertex buffers, and the render
// queues. Enumerations are plain integers; a value outside an enumeration is
// ignored.
class Render : public virtual Object
{
public:
    enum CompareFunction
    {
        kNever = 0,
        kLess,
        kEqual,
        kLessEqual,
        kGreater,
        kNotEqual,
        kGreaterEqual,
        kAlways,
    };
    enum BlendFactor
    {
        kZero = 0,
        kOne,
        kSourceAlpha,
        kOneMinusSourceAlpha,
        kDestinationAlpha,
        kOneMinusDestinationAlpha,
        kDestinationColor,
        kOneMinusDestinationColor,
        kSourceColor,
        kOneMinusSourceColor,
        kConstantColor,
        kOneMinusConstantColor,
        kConstantAlpha,
        kOneMinusConstantAlpha,
    };
    enum PolygonMode
    {
        kPoint = 0,
        kLine,
        kFill,
    };
    enum FrontFace
    {
        kClockwise = 0,
        kCounterClockwise,
    };
    // Any value other than these two culls front faces.
    enum CullMode
    {
        kCullNone = 0,
        kCullBack = 1,
        kCullFront = 2,
    };
    enum ClearFlags
    {
        kClearColor = 1,
        kClearDepth = 2,
        kClearStencil = 4,
    };
    enum LightType
    {
        kDirectional = 0,
        kPointLight,
        kSpot,
    };

    struct Light
    {
        u32 type = kDirectional;
        Color diffuse;
        Color specular;
        Color ambient;
        Vector3 position;
        Vector3 direction;
        float constantAttenuation = 1.0f;
        float linearAttenuation = 0.0f;
        float quadraticAttenuation = 0.0f;
        // Degrees.
        float spotCutoff = 180.0f;
        float spotExponent = 0.0f;
    };

    virtual ObjectFactory* GetObjectFactory() const = 0;
    // The window's content size: width in x, height in y.
    virtual const Vector2& GetSize() const = 0;
    // Rectangles have their origin at the top left, y downwards.
    virtual void SetViewport(const Rect& rect) = 0;
    virtual const Rect& GetViewport() const = 0;
    virtual void SetScissor(const Rect& rect) = 0;
    virtual const Rect& GetScissor() const = 0;
    virtual void DisableScissor() = 0;
    virtual void SetClearColor(const Color& color) = 0;
    virtual void Clear(u32 flags) = 0;
    // Outside a frame, makes the context this renderer draws with current again: the
    // platform may have left another one current since the last paint. Inside a frame
    // it is current already and nothing changes.
    virtual bool MakeContextCurrent() { return true; }
    // A frame begun outside another one makes the renderer's context current first.
    virtual bool BeginFrame() = 0;
    virtual void EndFrame() = 0;
    virtual void Present() = 0;
    virtual void SetCullMode(s32 mode) = 0;
    virtual void SetPolygonMode(s32 mode) = 0;
    virtual void SetFrontFace(s32 face) = 0;
    virtual void SetLineWidth(u32 width) = 0;
    virtual void SetDepthFunction(s32 function) = 0;
    virtual void SetPolygonOffset(float factor, float units) = 0;
    // The reference is multiplied by the render alpha.
    virtual void SetAlphaFunction(s32 function, float reference) = 0;
    virtual void SetBlendFunction(s32 source, s32 destination) = 0;
    // While on, what is blended by its own alpha adds its coverage to the target's alpha instead
    // of blending the alpha like a colour, so that pictures read back keep the alpha they show.
    virtual void SetAlphaCoverage(bool) {}
    virtual s32 GetMaxClipPlanes() = 0;
    // The plane in world coordinates.
    virtual void SetClipPlane(const Plane& plane, u32 index) = 0;
    virtual void EnableBlending(bool enable) = 0;
    virtual bool IsBlendingEnabled() const = 0;
    virtual void EnableLighting(bool enable) = 0;
    virtual void EnableLocalViewer(bool enable) = 0;
    virtual void SetColorWrite(bool enable) = 0;
    virtual void SetAlphaWrite(bool enable) = 0;
    virtual void EnableAlphaTest(bool enable) = 0;
    virtual void EnableDepthTest(bool enable) = 0;
    virtual void SetDepthWrite(bool enable) = 0;
    virtual void EnablePolygonOffsetFill(bool enable) = 0;
    virtual void EnableClipPlane(bool enable, u32 index) = 0;
    virtual void EnableFog(bool enable) = 0;
    // Made on first request.
    virtual RenderQueue* GetRenderQueue(u32 id) = 0;
    virtual const char* GetName() const = 0;
    // Null: the window.
    virtual Texture* GetRenderTarget() const = 0;
    virtual void SetRenderTarget(Texture* target) = 0;
    // The depth buffer of the target, or of the current target when that is
    // not a render target; null when neither has one.
    virtual Texture* GetDepthBuffer(Texture* target) = 0;
    virtual void SetDepthBuffer(Texture* target, Texture* depthBuffer) = 0;
    // Copies the top `height` rows of the destination, top row first, into
    // width × height × (4 with alpha, else 3) bytes; with alpha the bytes are
    // blue, green, red, alpha, else red, green, blue.
    virtual void ReadPixels(void* destination, u32 width, u32 height, u32 unused1, u32 unused2,
                            bool fromBackBuffer, bool withAlpha) = 0;
    // Starts drawing into the target for occlusion tests; answers the target
    // to return to, or null (with nothing changed) without occlusion queries.
    virtual Texture* BeginOcclusionQueries(Texture* target) = 0;
    // The samples of the mesh that pass the depth test against what was drawn.
    virtual u32 CountVisibleSamples(Mesh* mesh, const Matrix3D& world) = 0;
    // The same count in two halves, so that many meshes are drawn before the first wait for
    // the driver: the first draws the mesh and answers a ticket, the second waits for that
    // ticket's count. Each ticket is read once, before EndOcclusionQueries.
    virtual u32 StartCountingVisibleSamples(Mesh* mesh, const Matrix3D& world)
    {
        return CountVisibleSamples(mesh, world);
    }
    virtual u32 ReadCountedVisibleSamples(u32 ticket) { return ticket; }
    virtual void EndOcclusionQueries(Texture* previousTarget) = 0;
    virtual void SetProjectionMatrix(const Matrix3D& matrix) = 0;
    // Resets the world matrix to the identity.
    virtual void SetViewMatrix(const Matrix3D& matrix) = 0;
    virtual void SetWorldMatrix(const Matrix3D& matrix) = 0;
    virtual const Matrix3D& GetProjectionMatrix() const = 0;
    virtual const Matrix3D& GetViewMatrix() const = 0;
    virtual const Matrix3D& GetWorldMatrix() const = 0;
    // Null switches the light off.
    virtual void SetLight(const Light* light, u32 index) = 0;
    virtual void SetMaterialColors(const MaterialColor& colors) = 0;
    virtual const MaterialColor& GetMaterialColors() const = 0;
    // Clamped to [0, 1].
    virtual void SetAlpha(float alpha) = 0;
    virtual float GetAlpha() const = 0;
    virtual void SetTexture(Texture* texture, u32 frame, u32 unit) = 0;
    virtual void SetTexture(Texture* texture, u32 unit) = 0;
    virtual Texture* GetTexture(u32 unit) const = 0;
    virtual void SetShader(Shader* shader) = 0;
    virtual void SetVertexBuffer(VertexBuffer* buffer) = 0;
    virtual void BindDataTextures(VertexBuffer* buffer) = 0;
    virtual void UnbindDataTextures(VertexBuffer* buffer) = 0;
    // Re-applied on every call, also with the same material.
    virtual void SetMaterial(Material* material) = 0;
    virtual void SetOverrideMaterial(Material* material) = 0;
    virtual void ApplyOverrideMaterial() = 0;
    virtual void DrawSphere(const Vector3& center, float radius, bool wireframe) = 0;
    virtual void DrawBox(const Vector3& minimum, const Vector3& maximum, bool wireframe) = 0;
    virtual void DrawVertexBuffer() = 0;
    // Whether copies of one vertex buffer can be drawn in one call at all.
    virtual bool SupportsInstances() const { return false; }
    // Draws the current vertex buffer once per placement with the current material, each
    // copy placed by its own matrix (turned and moved only) after the world matrix. The
    // current shader must take instance placements (Shader::TakesInstancePlacements).
    virtual void DrawVertexBufferInstances(const BasicArray<Matrix3D>&) {}
    virtual void SetColor(const Color& color) = 0;
    virtual bool IsOcclusionQuerySupported() const { return false; }
    virtual bool SupportsShaders() const = 0;
    virtual void SetUseShaderColors(bool use) = 0;
    virtual bool GetUseShaderColors() const = 0;
    virtual bool SupportsFloatTextures() const = 0;
    virtual bool SupportsMultipleRenderTargets() const = 0;
    virtual s32 GetMaxColorAttachments() const = 0;
    virtual s32 GetMaxTextureSize() const = 0;
    virtual s32 GetMaxVertexTextureUnits() const = 0;
    virtual s32 GetMaxTextureUnits() const = 0;
    virtual s32 GetMaxCombinedTextureUnits() const = 0;
    virtual s32 GetMaxVertexUniformComponents() const = 0;
    virtual s32 GetMaxFragmentUniformComponents() const = 0;
    virtual s32 GetMaxVaryingFloats() const = 0;
};

} // namespace VARO
