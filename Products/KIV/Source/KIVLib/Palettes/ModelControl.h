#pragma once

#include "Base/Bitmap/Bitmap.h"
#include "Base/Geometry/Matrix3D.h"
#include "Base/Geometry/Rect.h"
#include "Base/Geometry/Vector2.h"
#include "Base/RefPointer.h"
#include "KIVLib/BuildingView/BrickConnectSceneManager.h"
#include "KIVLib/BuildingView/BrickMeshSet.h"
#include "KIVLib/BuildingView/SceneManagerBrickMeshSource.h"
#include "UI/RenderControl.h"

namespace VARO {

class Render;
class RenderQueue;
class Texture;

// The base of the small 3D pictures of bricks (palette items, thumbnails,
// previews): a set of brick meshes whose geometry the scene manager loads
// lazily, a placeholder picture while it loads (and its other half when it
// fails), and turning the model by dragging with mouse button 1.
class ModelControl : public RenderControl, public BrickConnectSceneManager::LazyLoadCallback
{
public:
    static constexpr float kMaximumPitch = 1.569796f;
    static constexpr float kTurnPerPixel = 0.025f;
    // The placeholder's pieces: loading at x 0, failed at x 64.
    static constexpr float kPlaceholderPiece = 64.0f;
    // A buffered picture of many bricks is drawn a slice per frame, the loading placeholder
    // showing until it is whole: bricks go in chunks of this many, and each frame adds
    // chunks until this much time is spent.
    static constexpr u32 kPictureChunk = 64;
    static constexpr double kPictureSliceSeconds = 0.008;

    ModelControl(ControlManager* owner, BrickConnectSceneManager* sceneManager);
    ~ModelControl() override;

    void FinalRelease() override;

    bool HitTest(const Vector2&) override { return true; }
    void OnMouseEnter(const Vector2& point) override;
    void OnMouseMoved(const Vector2& point) override;
    void OnMousePressed(const Vector2& point, int button) override;
    void Draw(ControlRenderContext& context) override;
    void DrawBuffer(ControlRenderContext& context) override;
    bool KeepsBufferContent() const override;

    // Takes the mouse, shows itself and draws no background of its own.
    void Show();
    void SetViewAngles(const Vector2& angles);
    const Vector2& GetViewAngles() const { return viewAngles; }
    // Drops the meshes and the pending request; the next Draw asks again.
    void Clear();
    void RequestLazyLoad(BrickConnectSceneManager::LazyLoadData& data);
    // Builds the meshes at once and draws them over a clear white, fully transparent
    // background into the target (null: the window, which is then drawn again), reading the
    // picture into the bitmap. False when the bitmap is larger than the main layer.
    bool RenderToBitmap(Bitmap& bitmap, Texture* target);

    // The camera that frames the meshes' bounding sphere from the view angles.
    void GetCamera(Matrix3D& view, Matrix3D& projection) const;

    // Asks for the geometry the control needs; nothing here.
    virtual void RequestGeometry() {}
    // Builds the meshes once the geometry is there; false when a part cannot be added.
    virtual bool OnGeometryLoaded();
    virtual void OnGeometryLoadFailed();

    // BrickConnectSceneManager::LazyLoadCallback.
    bool OnLazyLoaded(BrickConnectSceneManager::LazyLoadData& data) override;
    void OnLazyLoadFailed(BrickConnectSceneManager::LazyLoadData& data) override;

    const BrickMeshSet& GetMeshes() const { return meshes; }
    u32 GetLazyLoadId() const { return lazyLoadId; }
    bool HasLoadFailed() const { return loadFailed; }
    // The piece of the placeholder picture that shows now; false when none does.
    bool GetPlaceholderPiece(Rect& piece) const;
    // Whether a picture drawn in slices is under way: the buffer holds part of it.
    bool IsPictureInProgress() const { return pictureInSlices && picturedEntries > 0; }
    // How long a frame may spend on a picture drawn in slices (one chunk at least).
    void SetPictureSliceSeconds(double seconds) { pictureSliceSeconds = seconds; }

protected:
    BrickConnectSceneManager* GetSceneManager() const { return sceneManager; }
    BrickMeshSet& Meshes() { return meshes; }
    void CancelRequest();
    // The pending request was answered.
    void ForgetRequest() { lazyLoadId = 0; }
    // A load of the control's own stands for a geometry request: the loading piece shows
    // and Draw does not ask again until the marker is forgotten.
    void ShowLoadingPlaceholder(u32 marker)
    {
        lazyLoadId = marker;
        LoadPlaceholder();
    }
    void InvalidateUnlessRequesting();

private:
    class PictureSliceTicker;

    void LoadPlaceholder();
    void DrawPlaceholder(ControlRenderContext& context);
    void DrawPlaceholderPiece(ControlRenderContext& context, const Rect& piece);
    // The meshes lit by the three fixed lights through the framing camera.
    void DrawModel(Render* render);
    // Lights and camera for the meshes; the render queue to draw them with, null when they
    // give no camera to look through.
    RenderQueue* BeginModelDraw(Render* render, Matrix3D& view);
    void EndModelDraw(Render* render);
    // The next slice of the picture into the buffer; the meshes that are not opaque go
    // last, over all the others.
    void DrawPictureSlice(Render* render);
    // A picture of more than one chunk keeps its depth from frame to frame: its buffer
    // gets a depth buffer of its own instead of the one buffers of its size share.
    void GiveBufferItsOwnDepth(Render* render);
    void AskForNextSlice();
    void StartPictureInSlices();
    void StopPictureInSlices();

    BrickConnectSceneManager* sceneManager;
    SceneManagerBrickMeshSource meshSource;
    BrickMeshSet meshes;
    RefPointer<Texture> placeholder;
    Vector2 viewAngles{-0.800467f, 0.765663f};
    Vector2 lastMousePosition;
    u32 lazyLoadId = 0;
    bool loadFailed = false;
    bool requestingGeometry = false;
    // The picture drawn in slices: entries drawn so far into which buffer, and the ticker
    // that asks for the next frame. The buffers are held so that a new one is never taken
    // for an old one at the same address.
    bool pictureInSlices = false;
    u32 picturedEntries = 0;
    RefPointer<Texture> slicedBuffer;
    RefPointer<Texture> bufferWithOwnDepth;
    double pictureSliceSeconds = kPictureSliceSeconds;
    RefPointer<PictureSliceTicker> sliceTicker;
};

} // namespace VARO
