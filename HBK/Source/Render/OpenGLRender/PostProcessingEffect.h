#pragma once

#include "Base/BasicArray.h"
#include "Base/Color.h"
#include "Base/Geometry/Matrix3D.h"
#include "Base/Geometry/Rect.h"
#include "Base/Geometry/Vector2.h"
#include "Base/Object.h"
#include "Base/RefPointer.h"
#include "Base/String.h"
#include "Base/Types.h"
#include "Render/OpenGLRender/Material.h"
#include "Render/OpenGLRender/Render.h"
#include "Render/OpenGLRender/Shader.h"
#include "Render/OpenGLRender/Texture.h"
#include "Render/OpenGLRender/VertexBuffer.h"

#include <initializer_list>

namespace VARO {

class Directory;
class RenderQueue;

// A screen-space effect of the building view: the view draws its scene into the
// effect's scene target (BeginScene), then the effect composes the picture into the
// view's own target (Render). Each effect owns its render targets, a screen quad and
// its shaders. Initialize only checks that the shader files are there; they are
// compiled when the effect is first sized or prepared, so that effects nobody chooses
// cost no start-up time.
class PostProcessingEffect : public Object
{
public:
    PostProcessingEffect(VARO::Render* render, Directory* shaderDirectory, bool roundEdges,
                         Directory* roundEdgeShaderDirectory);
    ~PostProcessingEffect() override;
    PostProcessingEffect(const PostProcessingEffect&) = delete;
    PostProcessingEffect& operator=(const PostProcessingEffect&) = delete;

    // Makes the quad; false when the renderer makes none.
    virtual bool Initialize();
    // (Re)makes the render targets at targetSize and maps the quad onto viewSize of them;
    // the first call loads the shaders, and without them the effect draws nothing.
    virtual void Resize(const Vector2& viewSize, const Vector2& targetSize);
    virtual void ReleaseRenderTargets();
    virtual void BeginScene(const Color& clearColor);
    // Composes the scene drawn since BeginScene into target; afterwards depth testing
    // and back-face culling are on and viewport, scissor, view and projection are as
    // before.
    virtual void Render(const Vector2& viewSize, RenderQueue* queue, Texture* target,
                        const VARO::Render::Light* light0, const VARO::Render::Light* light1,
                        const VARO::Render::Light* light2, const Matrix3D& projection, float fieldOfView,
                        float aspect, float nearDistance, float farDistance) = 0;
    // Loads the shader files again; a failed reload keeps what was loaded before.
    virtual bool LoadShaders() = 0;
    virtual String GetName() const = 0;

    // Loads the shaders unless an earlier call did; false when they could not be made
    // (the shader factory has said why), also on every later call.
    bool PrepareShaders();

    // Whether the view must draw its scene through BeginScene and Render: only when
    // the effect has every render target it needs.
    virtual bool RedirectsScene() const { return !sceneTarget.IsNull(); }

    VARO::Render* GetRender() const { return render; }
    Texture* GetSceneTarget() const { return sceneTarget.Get(); }
    VertexBuffer* GetQuad() const { return quad.Get(); }

    // Null from a missing directory or a first load that fails; a failed reload
    // answers `current`.
    RefPointer<Shader> LoadShader(const String& fileName, Shader* current, bool fromRoundEdgeDirectory);
    // Positions rounded down.
    void SetQuadPositions(const Rect& rect);
    // Set 0, unrounded.
    void SetQuadTextureCoordinates(const Rect& rect);

protected:
    // A shader-pair file that LoadShaders reads.
    struct ShaderFile
    {
        const char* name = nullptr;
        bool fromRoundEdgeDirectory = false;
    };

    // The pixel format of floating-point targets: four channels of half floats.
    static constexpr u32 FloatTargetFormat = 0x40000440u;

    // What the screen set-up changes and Restore puts back.
    struct SavedScreen
    {
        Rect scissor;
        Rect viewport;
        Matrix3D projection;
        Matrix3D view;
    };

    // Every file LoadShaders reads, in its order.
    virtual BasicArray<ShaderFile> GetShaderFiles() const { return BasicArray<ShaderFile>(); }
    // Whether every file of GetShaderFiles is in its folder.
    bool HasShaderFiles() const;
    // "Normals.sh", or "RENormals.sh" of the round-edge folder for round-edge bricks.
    ShaderFile GetNormalsShaderFile() const;

    // A target of the given pixel format, sharing the depth buffer of its size; null
    // when it cannot be made.
    RefPointer<Texture> MakeTarget(const Vector2& size, u32 format);
    // Makes the scene target after loading the shaders where that is still to do;
    // false (with a trace line and nothing held) when either cannot be made.
    bool MakeSceneTarget(const Vector2& targetSize);
    // Drops every target and writes a trace line, so that a half-made effect never draws.
    void DropTargets(const char* what);
    void MapQuad(const Vector2& viewSize, const Vector2& storageSize);
    void SetRandomMapCoordinates();
    RefPointer<Texture> LoadRandomVectorTexture();
    // The normals shader of the view's kind of bricks and a new material with it.
    bool LoadNormalsShader(RefPointer<Shader>& normalsShader, RefPointer<Material>& normalsMaterial);

    Texture* SceneDepthBuffer();
    SavedScreen SetUpScreen(Texture* texture);
    void Restore(const SavedScreen& saved);
    void DrawQuadPass(Shader* shader, std::initializer_list<Texture*> textures, bool blending);
    void DrawNormalsPass(Texture* normalsTarget, Material* normalsMaterial, RenderQueue* queue);
    // "screen_size", "near" and "far" of the occlusion and blur shaders.
    void SetDepthUniforms(Shader* shader, const Vector2& targetSize, float nearDistance, float farDistance);

    VARO::Render* render = nullptr;
    Directory* shaderDirectory = nullptr;
    RefPointer<Directory> roundEdgeShaderDirectory;
    RefPointer<Texture> sceneTarget;
    RefPointer<VertexBuffer> quad;
    bool roundEdges = false;

private:
    bool shadersTried = false;
    bool shadersReady = false;
};

} // namespace VARO
