#pragma once

#include "Base/BasicArray.h"
#include "Base/BasicMap.h"
#include "Base/RefPointer.h"
#include "Render/OpenGLRender/BitmapData.h"
#include "Render/OpenGLRender/OpenGLDispatch.h"
#include "Render/OpenGLRender/OpenGLExtensions.h"
#include "Render/OpenGLRender/Render.h"

#include <functional>
#include <memory>
#include <vector>

namespace VARO {

// The renderer on the window's OpenGL context. Every OpenGL call goes through
// the dispatch table filled at construction, and every stretch of calls runs
// under the crash guard. State that is costly to switch (texture units, shader,
// vertex buffer) is cached and compared before any call.
class OpenGLRender : public Render
{
public:
    static constexpr u32 kTextureUnitCount = 16;

    // With the drawing context current: fills the table from the context's
    // lookup and detects the driver's capabilities under the level.
    OpenGLRender(u32 compatibilityModeLevel, const OpenGLProcAddressFunction& getProcAddress);
    // With a table filled elsewhere (a recording table in tests).
    OpenGLRender(u32 compatibilityModeLevel, const OpenGLDispatch& dispatch);
    ~OpenGLRender() override;
    OpenGLRender(const OpenGLRender&) = delete;
    OpenGLRender& operator=(const OpenGLRender&) = delete;

    // Object factory, default state and limits. False when the driver is
    // older than OpenGL 1.1, reports no texture size, lacks an OpenGL 1.1
    // entry point, or fails while being asked.
    bool Initialize();

    // True for the renderer names of drivers that draw on the processor
    // (llvmpipe, softpipe, the software rasterizer); false for null.
    static bool IsSoftwareRasterizer(const char* rendererName);

    // Drops the render queues.
    void FinalRelease() override;
    // Teardown while the context is still current: releases the registered
    // textures' OpenGL objects, then drops the render queues. Safe to repeat.
    void Shutdown();
    // The window's events: the drawing size follows the content size; closing
    // releases the OpenGL objects of every registered texture.
    void OnResize(const Vector2& windowSize, const Vector2& contentSize);
    void OnClose();

    const OpenGLDispatch& GetDispatch() const { return gl; }
    const OpenGLExtensions& GetExtensions() const { return *extensions; }
    u32 GetCompatibilityModeLevel() const { return compatibilityModeLevel; }

    // Sends the material colours right before geometry; not guarded itself.
    void ApplyMaterialColors();
    // Told after each draw of indexed triangles; not guarded itself. A software rasterizer
    // holds every triangle of a frame in memory until the frame is flushed, so there the
    // triangles are passed on in slices.
    void NoteIndicesDrawn(u32 indexCount);
    void RegisterTexture(Texture* texture);
    void UnregisterTexture(Texture* texture);
    // Texture objects are made on unit 0, whose binding the renderer restores after
    // them; other units (the round-edge data textures among them) keep theirs.
    void BeginTextureWork();
    void EndTextureWork();
    // Uploads a mutable texture's bitmap on unit 0 and binds back what unit 0
    // had. Not guarded itself.
    void UpdateTextureImage(GLenum target, GLenum faceTarget, u32 name, s32 level, GLenum pixelFormat,
                            GLenum pixelType, const BitmapData& bitmap, u32 storageWidth);

    // The window's own framebuffer (the platform's view may draw into one of
    // its own); 0 until a source is set.
    void SetWindowFramebufferSource(std::function<u32()> source) { windowFramebuffer = std::move(source); }
    GLuint GetWindowFramebuffer() const { return windowFramebuffer ? windowFramebuffer() : 0; }
    // Makes the window's context current; the platform's view binds its own
    // framebuffer with it. Without an activator the context is taken as current.
    void SetContextActivator(std::function<bool()> activator) { contextActivator = std::move(activator); }
    // The framebuffer a target draws into: its own, or the window's.
    GLuint GetFramebufferOf(Texture* target) const;

    // Render
    ObjectFactory* GetObjectFactory() const override;
    const Vector2& GetSize() const override { return drawingSize; }
    void SetViewport(const Rect& rect) override;
    const Rect& GetViewport() const override { return viewport; }
    void SetScissor(const Rect& rect) override;
    const Rect& GetScissor() const override { return scissor; }
    void DisableScissor() override;
    void SetClearColor(const Color& color) override;
    void Clear(u32 flags) override;
    bool MakeContextCurrent() override;
    bool BeginFrame() override;
    void EndFrame() override;
    void Present() override;
    void SetCullMode(s32 mode) override;
    void SetPolygonMode(s32 mode) override;
    void SetFrontFace(s32 face) override;
    void SetLineWidth(u32 width) override;
    void SetDepthFunction(s32 function) override;
    void SetPolygonOffset(float factor, float units) override;
    void SetAlphaFunction(s32 function, float reference) override;
    void SetBlendFunction(s32 source, s32 destination) override;
    void SetAlphaCoverage(bool enable) override;
    s32 GetMaxClipPlanes() override;
    void SetClipPlane(const Plane& plane, u32 index) override;
    void EnableBlending(bool enable) override;
    bool IsBlendingEnabled() const override { return blending; }
    void EnableLighting(bool enable) override;
    void EnableLocalViewer(bool enable) override;
    void SetColorWrite(bool enable) override;
    void SetAlphaWrite(bool enable) override;
    void EnableAlphaTest(bool enable) override;
    void EnableDepthTest(bool enable) override;
    void SetDepthWrite(bool enable) override;
    void EnablePolygonOffsetFill(bool enable) override;
    void EnableClipPlane(bool enable, u32 index) override;
    void EnableFog(bool enable) override;
    RenderQueue* GetRenderQueue(u32 id) override;
    const char* GetName() const override { return "OpenGL"; }
    Texture* GetRenderTarget() const override { return renderTarget; }
    void SetRenderTarget(Texture* target) override;
    Texture* GetDepthBuffer(Texture* target) override;
    void SetDepthBuffer(Texture* target, Texture* depthBuffer) override;
    void ReadPixels(void* destination, u32 width, u32 height, u32 unused1, u32 unused2, bool fromBackBuffer,
                    bool withAlpha) override;
    bool IsOcclusionQuerySupported() const override;
    Texture* BeginOcclusionQueries(Texture* target) override;
    u32 CountVisibleSamples(Mesh* mesh, const Matrix3D& world) override;
    u32 StartCountingVisibleSamples(Mesh* mesh, const Matrix3D& world) override;
    u32 ReadCountedVisibleSamples(u32 ticket) override;
    void EndOcclusionQueries(Texture* previousTarget) override;
    void SetProjectionMatrix(const Matrix3D& matrix) override;
    void SetViewMatrix(const Matrix3D& matrix) override;
    void SetWorldMatrix(const Matrix3D& matrix) override;
    const Matrix3D& GetProjectionMatrix() const override { return projectionMatrix; }
    const Matrix3D& GetViewMatrix() const override { return viewMatrix; }
    const Matrix3D& GetWorldMatrix() const override { return worldMatrix; }
    void SetLight(const Light* light, u32 index) override;
    void SetMaterialColors(const MaterialColor& colors) override { materialColor = colors; }
    const MaterialColor& GetMaterialColors() const override { return materialColor; }
    void SetAlpha(float alpha) override;
    float GetAlpha() const override { return renderAlpha; }
    void SetTexture(Texture* texture, u32 frame, u32 unit) override;
    void SetTexture(Texture* texture, u32 unit) override;
    Texture* GetTexture(u32 unit) const override;
    void SetShader(Shader* shader) override;
    void SetVertexBuffer(VertexBuffer* buffer) override;
    void BindDataTextures(VertexBuffer* buffer) override;
    void UnbindDataTextures(VertexBuffer* buffer) override;
    void SetMaterial(Material* material) override;
    void SetOverrideMaterial(Material* material) override { overrideMaterial = material; }
    void ApplyOverrideMaterial() override;
    void DrawSphere(const Vector3& center, float radius, bool wireframe) override;
    void DrawBox(const Vector3& minimum, const Vector3& maximum, bool wireframe) override;
    void DrawVertexBuffer() override;
    bool SupportsInstances() const override;
    void DrawVertexBufferInstances(const BasicArray<Matrix3D>& placements) override;
    void SetColor(const Color& color) override;
    bool SupportsShaders() const override;
    void SetUseShaderColors(bool use) override { useShaderColors = use; }
    bool GetUseShaderColors() const override { return useShaderColors; }
    bool SupportsFloatTextures() const override { return extensions->textureFloat; }
    bool SupportsMultipleRenderTargets() const override { return extensions->multipleRenderTargets; }
    s32 GetMaxColorAttachments() const override { return limits.maxColorAttachments; }
    s32 GetMaxTextureSize() const override { return limits.maxTextureSize; }
    s32 GetMaxVertexTextureUnits() const override { return limits.maxVertexTextureUnits; }
    s32 GetMaxTextureUnits() const override { return limits.maxTextureUnits; }
    s32 GetMaxCombinedTextureUnits() const override { return limits.maxCombinedTextureUnits; }
    s32 GetMaxVertexUniformComponents() const override { return limits.maxVertexUniformComponents; }
    s32 GetMaxFragmentUniformComponents() const override { return limits.maxFragmentUniformComponents; }
    s32 GetMaxVaryingFloats() const override { return limits.maxVaryingFloats; }

    // Copies the area of the window (top-left origin, in pixels) into the 2D texture from its
    // first texel on, the area's bottom row into the texture's first row. The texture stays bound
    // on unit 0. False when there is no such area or texture, or a render target is current.
    bool CopyWindowToTexture(const Rect& area, Texture* texture);

    bool IsInFrame() const { return inFrame; }
    Shader* GetShader() const { return currentShader; }
    Material* GetMaterial() const { return currentMaterial; }
    VertexBuffer* GetVertexBuffer() const { return currentVertexBuffer; }

private:
    struct TextureUnit
    {
        Texture* texture = nullptr;
        GLenum target = 0;
        s32 kind = -1;
        u32 frame = 0;
    };
    struct Limits
    {
        s32 maxTextureSize = 0;
        s32 maxColorAttachments = 0;
        s32 maxVertexTextureUnits = 0;
        s32 maxTextureUnits = 0;
        s32 maxCombinedTextureUnits = 0;
        s32 maxVertexUniformComponents = 0;
        s32 maxFragmentUniformComponents = 0;
        s32 maxVaryingFloats = 0;
    };

    void DetectExtensions();
    void RegisterCreators();
    void SetDefaultState();
    bool ReadLimits();
    // The rectangle in OpenGL's bottom-left window coordinates: x, y, width, height.
    void ToWindowCoordinates(const Rect& rect, GLint (&box)[4]) const;
    float GetDestinationHeight() const;
    void SetCapability(GLenum capability, bool enable);
    void ApplyColorMask();
    void BindTextureOnUnit(TextureUnit& unit, Texture* texture, u32 frame, bool setEnvironment);
    void ResetBindings();
    GLint ReadInteger(GLenum name);
    void SwitchRenderTarget(Texture* target);
    // Fills the instance buffer with the placements' rows; false when there is none.
    bool UploadInstanceRows(const BasicArray<Matrix3D>& placements);
    void PointInstanceRowsAt(u32 firstInstance);
    void StopInstanceRows();
    // Where copies cannot be drawn together: one call each, placed through the world matrix.
    void DrawEachCopy(const BasicArray<Matrix3D>& placements);
    // Waits at most this long for an occlusion query's answer.
    static constexpr u32 kOcclusionWaitMilliseconds = 2000;
    // 8,000 triangles: llvmpipe bins a slice in a few megabytes, where a whole frame of a
    // 10,000-brick model took some 70 MB.
    static constexpr u64 kIndicesPerFlushedSlice = 24000;

    u32 compatibilityModeLevel;
    OpenGLDispatch gl;
    bool dispatchComplete;
    std::unique_ptr<OpenGLExtensions> extensions;
    BasicMap<u32, RefPointer<RenderQueue>> renderQueues;
    Rect scissor{0.0f, 0.0f, 0.0f, 0.0f};
    Rect viewport{0.0f, 0.0f, 0.0f, 0.0f};
    Matrix3D projectionMatrix;
    Matrix3D viewMatrix;
    Matrix3D worldMatrix;
    Vector2 drawingSize;
    MaterialColor materialColor;
    float renderAlpha = 1.0f;
    bool alphaCoverage = false;
    bool blending = false;
    s32 blendSource = kSourceAlpha;
    s32 blendDestination = kOneMinusSourceAlpha;
    Shader* currentShader = nullptr;
    Material* currentMaterial = nullptr;
    Material* overrideMaterial = nullptr;
    VertexBuffer* currentVertexBuffer = nullptr;
    Texture* renderTarget = nullptr;
    bool inFrame = false;
    bool colorWrite = true;
    bool alphaWrite = true;
    RefPointer<ObjectFactory> objectFactory;
    TextureUnit textureUnits[kTextureUnitCount];
    BasicArray<Texture*> registeredTextures;
    // Shaders run on the GPU here: llvmpipe runs them correctly, only slower.
    bool gpuProcessing = true;
    Limits limits;
    bool lighting = false;
    bool useShaderColors = false;
    bool flushesDrawingInSlices = false;
    u64 indicesSinceFlush = 0;
    // The rows of the placements of an instanced draw, refilled by every such draw.
    GLuint instanceBufferName = 0;
    std::vector<float> instanceRows;
    std::function<u32()> windowFramebuffer;
    std::function<bool()> contextActivator;
};

} // namespace VARO
