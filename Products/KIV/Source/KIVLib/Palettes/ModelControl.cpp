/*
 * Shows a 3D model that the mouse can turn, with a placeholder picture while its geometry is
 * loading or has failed to load. Draw calls RequestGeometry when there is nothing to show, and
 * RequestLazyLoad queues the work whose callbacks come back to this control. Loaded geometry is
 * drawn into the control's buffer in time-limited slices, with picturedEntries and slicedBuffer
 * holding the progress and a ticker asking for further frames. Turning the model ends the slices
 * and draws it whole. RenderToBitmap goes its own way and draws everything at once before reading
 * the pixels.
 */
#include "KIVLib/Palettes/ModelControl.h"

#include "Base/MainUpdater.h"
#include "Base/UpdateObserver.h"
#include "Render/OpenGLRender/Mesh.h"
#include "Render/OpenGLRender/Render.h"
#include "Render/OpenGLRender/RenderQueue.h"
#include "Render/OpenGLRender/Texture.h"
#include "UI/ControlKitServices.h"
#include "UI/ControlRenderContext.h"
#include "UI/RenderControlManager.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <vector>

namespace VARO {

namespace {

const char* const kPlaceholderPicture = "Graphics/EditScreen/ModelCaching.png";
constexpr int kTurningButton = 1;
// The bounding sphere just fills a field of view of pi/4.
constexpr float kFieldOfView = 0.785398f;
constexpr float kSinEighthPi = 0.382683f;
constexpr float kQueueFlush = 0.02f;
constexpr u32 kLightCount = 3;
constexpr u32 kAlphaFormatBit = 1u << 30;

const Render::Light* FixedLights()
{
    // Made on the first call and kept from then on, so the pointers handed to SetLight stay valid.
    static const Render::Light* lights = [] {
        static Render::Light made[kLightCount];
        const Color first[kLightCount] = {Color(1.0f, 1.0f, 1.0f, 1.0f), Color(0.15f, 0.15f, 0.15f, 1.0f),
                                          Color(0.1f, 0.1f, 0.1f, 1.0f)};
        const Color second[kLightCount] = {Color(0.7f, 0.7f, 0.7f, 1.0f), Color(0.15f, 0.15f, 0.15f, 1.0f),
                                           Color(0.1f, 0.1f, 0.1f, 1.0f)};
        const Vector3 direction[kLightCount] = {Vector3(0.0f, 1.0f, 2.0f).Normalize(),
                                                Vector3(-1.01f, 1.01f, -1.01f),
                                                Vector3(0.501f, -1.01f, -1.01f)};
        for (u32 i = 0; i < kLightCount; ++i)
        {
            made[i].type = Render::kDirectional;
            made[i].diffuse = first[i];
            made[i].specular = second[i];
            made[i].direction = direction[i];
        }
        return made;
    }();
    return lights;
}

// Copies tightly packed rows into a bitmap whose rows may lie apart or bottom-up.
void CopyRows(const std::vector<u8>& rows, u32 rowBytes, Bitmap& bitmap)
{
    // A pitch of 0 means rows without gaps. A negative one puts later rows at lower addresses:
    // with -32, row 2 starts 64 bytes before data. The signed cast below keeps that offset from
    // wrapping.
    const s32 pitch = bitmap.pitch != 0 ? bitmap.pitch : static_cast<s32>(rowBytes);
    for (u32 y = 0; y < bitmap.height; ++y)
        std::memcpy(bitmap.data + static_cast<std::ptrdiff_t>(pitch) * y, rows.data() + rowBytes * y,
                    rowBytes);
}

} // namespace

// Asks for a frame on every tick while a picture is drawn in slices; the frame draws the next.
class ModelControl::PictureSliceTicker : public UpdateObserver
{
public:
    explicit PictureSliceTicker(ModelControl& owner) : control(owner) {}

    void Update() override { control.AskForNextSlice(); }

private:
    // A plain reference, so the ticker must be disconnected before the control goes; FinalRelease
    // does this through StopPictureInSlices.
    ModelControl& control;
};

ModelControl::ModelControl(ControlManager* owner, BrickConnectSceneManager* scenes)
    : RenderControl(owner), sceneManager(scenes), meshSource(scenes), meshes(&meshSource)
{
}

ModelControl::~ModelControl() = default;

void ModelControl::FinalRelease()
{
    // The ticker and the pending request both point back to this control, so they are ended before
    // the base is released.
    StopPictureInSlices();
    bufferWithOwnDepth = nullptr;
    CancelRequest();
    RenderControl::FinalRelease();
}

void ModelControl::OnMouseEnter(const Vector2& point)
{
    SetCursorShape(GetCursorShape(), false);
    RenderControl::OnMouseEnter(point);
}

void ModelControl::OnMousePressed(const Vector2& point, int button)
{
    if (button == kTurningButton)
        lastMousePosition = point;
    RenderControl::OnMousePressed(point, button);
}

void ModelControl::OnMouseMoved(const Vector2& point)
{
    // The pressed buttons are a bit mask, in which button 1 is the bit with value 2.
    const bool turning = (GetPressedButtons() & (1u << kTurningButton)) != 0;
    if (turning && point != lastMousePosition)
    {
        Vector2 angles = viewAngles;
        // Sideways movement changes the yaw and vertical movement the pitch, each by the distance
        // since the last position. Only the pitch is limited; the yaw may go all the way round.
        angles.y += (lastMousePosition.x - point.x) * kTurnPerPixel;
        angles.x += (lastMousePosition.y - point.y) * kTurnPerPixel;
        angles.x = std::clamp(angles.x, -kMaximumPitch, kMaximumPitch);
        SetViewAngles(angles);
    }
    lastMousePosition = point;
    RenderControl::OnMouseMoved(point);
}

void ModelControl::Show()
{
    SetInteractionFlags(GetInteractionFlags() | InteractionMouse);
    SetActive(true);
    SetEnable(true);
    SetVisible(true);
    SetTransparent(true);
    if (!GetImageTexture())
        Invalidate(false);
}

void ModelControl::SetViewAngles(const Vector2& angles)
{
    if (angles == viewAngles)
        return;
    viewAngles = angles;
    // A model turned while its picture is drawn in slices is drawn whole: in slices it would
    // show the placeholder until let go. Angles taken before the first slice (a stored
    // model's camera) change nothing of how it is drawn.
    if (IsPictureInProgress())
        StopPictureInSlices();
    Invalidate(false);
}

void ModelControl::Clear()
{
    CancelRequest();
    // New content gets a new attempt.
    loadFailed = false;
    meshes.Clear();
    StopPictureInSlices();
    // With no meshes, request or failure left, the next Draw asks for the geometry again.
    Invalidate(false);
}

void ModelControl::CancelRequest()
{
    // An ID of 0 stands for no pending request; resetting it below also keeps the same request
    // from being cancelled twice.
    if (lazyLoadId != 0 && sceneManager)
        sceneManager->CancelLazyLoad(lazyLoadId);
    lazyLoadId = 0;
}

void ModelControl::RequestLazyLoad(BrickConnectSceneManager::LazyLoadData& data)
{
    // One request at a time: the older one is cancelled before its ID is overwritten.
    CancelRequest();
    loadFailed = false;
    if (!sceneManager)
        return;
    data.callback = this;
    lazyLoadId = sceneManager->AddLazyLoad(data);
    // With meshes already there, or no request accepted, there is nothing to wait for and the
    // waiting picture is not needed.
    if (meshes.IsEmpty() && lazyLoadId != 0)
        LoadPlaceholder();
}

void ModelControl::LoadPlaceholder()
{
    if (placeholder)
        return;
    ControlKitServices* services = ControlKitServices::Get();
    auto* renderManager = dynamic_cast<RenderControlManager*>(GetManager());
    if (services && renderManager)
        placeholder = services->LoadTexture(String(kPlaceholderPicture), renderManager->GetRender());
}

bool ModelControl::OnGeometryLoaded()
{
    StartPictureInSlices();
    InvalidateUnlessRequesting();
    return true;
}

void ModelControl::OnGeometryLoadFailed()
{
    lazyLoadId = 0;
    meshes.Clear();
    loadFailed = true;
    // A failure found while queueing comes before any placeholder was loaded.
    LoadPlaceholder();
    InvalidateUnlessRequesting();
}

bool ModelControl::OnLazyLoaded(BrickConnectSceneManager::LazyLoadData&)
{
    return OnGeometryLoaded();
}

void ModelControl::OnLazyLoadFailed(BrickConnectSceneManager::LazyLoadData&)
{
    OnGeometryLoadFailed();
}

void ModelControl::InvalidateUnlessRequesting()
{
    // While Draw is inside RequestGeometry, the same Draw goes on to show the outcome, so another
    // frame would be wasted.
    if (!requestingGeometry)
        Invalidate(false);
}

bool ModelControl::GetPlaceholderPiece(Rect& piece) const
{
    if (!meshes.IsEmpty() || !placeholder || (lazyLoadId == 0 && !loadFailed))
        return false;
    // One picture holds both states side by side: waiting at x = 0, failed one piece width to the
    // right.
    const float x = loadFailed ? kPlaceholderPiece : 0.0f;
    piece = Rect(x, 0.0f, x + kPlaceholderPiece, kPlaceholderPiece);
    return true;
}

void ModelControl::Draw(ControlRenderContext& context)
{
    RenderControl::Draw(context);
    // A pending ID or a recorded failure blocks this, otherwise each frame would send a new
    // request.
    if (meshes.IsEmpty() && lazyLoadId == 0 && !loadFailed)
    {
        requestingGeometry = true;
        RequestGeometry();
        requestingGeometry = false;
    }
    if (!context.render)
        return;
    if (!meshes.IsEmpty())
    {
        context.SetRenderMode(true);
        // Depth left in the window by earlier drawing could hide the model. A buffer is not
        // cleared here, because it may hold the depth of earlier slices.
        if (!IsBufferActive())
            context.render->Clear(Render::kClearDepth | Render::kClearStencil);
        // Slices need a buffer that lasts from frame to frame; without one the model is drawn
        // whole.
        if (IsBufferActive() && pictureInSlices)
            DrawPictureSlice(context.render);
        else
            DrawModel(context.render);
    }
    else
    {
        DrawPlaceholder(context);
    }
}

void ModelControl::DrawBuffer(ControlRenderContext& context)
{
    // An unfinished buffer holds part of a model, so the waiting picture is shown in its place
    // until the last slice is done.
    if (!IsPictureInProgress())
    {
        RenderControl::DrawBuffer(context);
        return;
    }
    if (placeholder)
        DrawPlaceholderPiece(context, Rect(0.0f, 0.0f, kPlaceholderPiece, kPlaceholderPiece));
}

bool ModelControl::KeepsBufferContent() const
{
    // Content is kept only in the buffer the slices went into; if the control has got another one,
    // there is nothing in it to keep.
    return IsPictureInProgress() && slicedBuffer.Get() == GetBufferTexture();
}

void ModelControl::DrawPlaceholder(ControlRenderContext& context)
{
    Rect piece;
    if (GetPlaceholderPiece(piece))
        DrawPlaceholderPiece(context, piece);
}

void ModelControl::DrawPlaceholderPiece(ControlRenderContext& context, const Rect& piece)
{
    const Vector2 storage = placeholder->GetStorageSize();
    if (storage.x <= 0.0f || storage.y <= 0.0f)
        return;
    context.SetRenderMode(false);
    const Rect textureRect(piece.min.x / storage.x, piece.min.y / storage.y, piece.max.x / storage.x,
                           piece.max.y / storage.y);
    context.DrawTexturedRectangle(Rect(GetSize()), placeholder.Get(), textureRect, Color::White(),
                                  placeholder->GetAlphaMode() != 0);
}

void ModelControl::GetCamera(Matrix3D& view, Matrix3D& projection) const
{
    const BoundingBox& box = meshes.GetBounds();
    const Vector3 centre = box.GetCenter();
    // Half the diagonal of the box is the radius of the sphere around it, so the model fits at any
    // angle.
    const float radius = (box.max - box.min).GetLength() * 0.5f;
    Matrix3D rotation;
    rotation.SetEulerRotation(viewAngles.x, viewAngles.y, 0.0f);
    // Half the field of view is pi/8, and a sphere touches that cone when its centre is radius /
    // sin(pi/8) away. A radius of 1 gives a distance of about 2.613, with the near and far planes
    // at 1.613 and 3.613 just enclosing the sphere.
    const Vector3 eye = centre + Vector3(0.0f, 0.0f, radius / kSinEighthPi).GetRotated(rotation);
    const float distance = (eye - centre).GetLength();
    projection.SetPerspectiveFov(kFieldOfView, 1.0f, distance - radius, distance + radius);
    view.SetLookAt(eye, centre, Vector3(0.0f, 1.0f, 0.0f));
}

void ModelControl::DrawModel(Render* render)
{
    Matrix3D view;
    if (RenderQueue* queue = BeginModelDraw(render, view))
    {
        meshes.Render(*queue, view);
        queue->Draw(kQueueFlush, true, true);
        queue->Clear();
    }
    // Called even when no queue came back, since the lights may have been set by then.
    EndModelDraw(render);
}

RenderQueue* ModelControl::BeginModelDraw(Render* render, Matrix3D& view)
{
    // Meshes without extent (a design without bounds) give no camera to look through.
    const BoundingBox& box = meshes.GetBounds();
    const float extent = (box.max - box.min).GetLength();
    // The last test is for a box turned inside out, with its minimum above its maximum, whose
    // diagonal can still have a positive length.
    if (!std::isfinite(extent) || extent <= 0.0f || box.min.x > box.max.x)
        return nullptr;
    const Render::Light* lights = FixedLights();
    for (u32 i = 0; i < kLightCount; ++i)
        render->SetLight(&lights[i], i);
    render->SetBlendFunction(Render::kSourceAlpha, Render::kOneMinusSourceAlpha);
    Matrix3D projection;
    GetCamera(view, projection);
    render->SetProjectionMatrix(projection);
    render->SetViewMatrix(view);
    return render->GetRenderQueue(0);
}

void ModelControl::EndModelDraw(Render* render)
{
    for (u32 i = 0; i < kLightCount; ++i)
        render->SetLight(nullptr, i);
}

void ModelControl::DrawPictureSlice(Render* render)
{
    using SliceClock = std::chrono::steady_clock;
    const auto deadline = SliceClock::now() + std::chrono::duration_cast<SliceClock::duration>(
                                                  std::chrono::duration<double>(pictureSliceSeconds));
    // A different buffer contains none of the earlier slices, so the picture starts again from the
    // first entry.
    if (slicedBuffer.Get() != GetBufferTexture())
        picturedEntries = 0;
    slicedBuffer = GetBufferTexture();
    const u32 count = meshes.GetEntries().GetSize();
    // A model that fits in one chunk is finished in this frame. A larger one may need its depth
    // values again in later frames, so they must not be shared with other drawing.
    if (picturedEntries == 0 && count > kPictureChunk)
        GiveBufferItsOwnDepth(render);
    Matrix3D view;
    RenderQueue* queue = BeginModelDraw(render, view);
    if (!queue)
    {
        EndModelDraw(render);
        // Without a camera the picture would never be completed, and the ticker would keep asking
        // for frames.
        StopPictureInSlices();
        return;
    }
    // At least one chunk is drawn whatever the time, so each frame brings the picture forward. If
    // the chunk were 40, 100 entries would go as 0 to 40, 40 to 80 and 80 to 100, in one frame or
    // several.
    do
    {
        const u32 end = std::min(count, picturedEntries + kPictureChunk);
        meshes.RenderOpaque(*queue, view, picturedEntries, end);
        // Drawn and emptied for each chunk, so the time check below counts this work and no entry
        // is drawn twice.
        queue->Draw(kQueueFlush, true, true);
        queue->Clear();
        picturedEntries = end;
    } while (picturedEntries < count && SliceClock::now() < deadline);
    // See-through parts blend with what lies behind them, so they wait until the last opaque chunk
    // is in the buffer.
    if (picturedEntries == count)
    {
        meshes.RenderSeeThrough(*queue, view);
        queue->Draw(kQueueFlush, true, true);
        queue->Clear();
        StopPictureInSlices();
    }
    else if (!sliceTicker)
    {
        // Loaded only when the first slice was not enough, because DrawBuffer now needs it to
        // cover the unfinished picture.
        LoadPlaceholder();
        if (const RefPointer<Updater> updater = MainUpdater::Get())
        {
            sliceTicker = Make<PictureSliceTicker>(*this);
            sliceTicker->Connect(updater.Get());
        }
    }
    EndModelDraw(render);
}

void ModelControl::GiveBufferItsOwnDepth(Render* render)
{
    Texture* buffer = GetBufferTexture();
    ObjectFactory* factory = GetManager() ? GetManager()->GetObjectFactory() : nullptr;
    if (!buffer || !factory || bufferWithOwnDepth.Get() == buffer)
        return;
    const Vector2 storage = buffer->GetStorageSize();
    Texture::DepthBufferCreateArgs2D args;
    args.wrap = 1;
    args.depthPrecision = 2;
    args.width = static_cast<u32>(storage.x);
    args.height = static_cast<u32>(storage.y);
    const RefPointer<Texture> depth = factory->Make<Texture>(&args);
    if (!depth)
        return;
    // The buffer keeps the depth buffer it is given.
    render->SetDepthBuffer(buffer, depth.Get());
    // The new depth buffer has no defined content yet and must be cleared before the first slice
    // is tested against it.
    render->Clear(Render::kClearDepth);
    bufferWithOwnDepth = buffer;
}

void ModelControl::AskForNextSlice()
{
    // A hidden picture waits: the draw that shows it again goes on and asks anew.
    if (IsEffectivelyVisible())
    {
        Invalidate(false);
        return;
    }
    // Asked from the ticker's own tick, which it outlives.
    ReleaseAfterUpdate(sliceTicker.Get());
    sliceTicker->Disconnect();
    // A null ticker lets DrawPictureSlice make a new one when the control is visible again;
    // picturedEntries is kept, so the picture can go on from there.
    sliceTicker = nullptr;
}

// Only sets the starting state; the first slice is drawn by the next Draw that goes into a buffer.
void ModelControl::StartPictureInSlices()
{
    pictureInSlices = true;
    picturedEntries = 0;
}

void ModelControl::StopPictureInSlices()
{
    pictureInSlices = false;
    picturedEntries = 0;
    slicedBuffer = nullptr;
    if (sliceTicker)
        sliceTicker->Disconnect();
    sliceTicker = nullptr;
}

// Draws the whole model into the target, or into the window when target is null, and copies the
// pixels to the caller's bitmap. The checks come first, so a false result leaves the bitmap
// untouched.
bool ModelControl::RenderToBitmap(Bitmap& bitmap, Texture* target)
{
    auto* renderManager = dynamic_cast<RenderControlManager*>(GetManager());
    Render* render = renderManager ? renderManager->GetRender() : nullptr;
    Control* mainLayer = GetManager() ? GetManager()->GetBackground() : nullptr;
    const bool alpha = (static_cast<u32>(bitmap.format) & kAlphaFormatBit) != 0;
    const u32 rowBytes = bitmap.width * (alpha ? 4u : 3u);
    // Widened before the sign is changed, as the lowest 32-bit value has no positive counterpart.
    // A pitch of -32 counts as 32, which is enough for 10 pixels of 3 bytes but not for 10 of 4.
    const u32 pitch = static_cast<u32>(bitmap.pitch < 0 ? -static_cast<s64>(bitmap.pitch) : bitmap.pitch);
    if (!render || !mainLayer || !bitmap.data || bitmap.width == 0 || bitmap.height == 0 ||
        (pitch != 0 && pitch < rowBytes))
        return false;
    // The picture may not be larger than the background layer, even when a separate target is
    // given.
    const Vector2 layerSize = mainLayer->GetSize();
    if (static_cast<float>(bitmap.width) > layerSize.x || static_cast<float>(bitmap.height) > layerSize.y)
        return false;
    // Loading the geometry makes buffers: in the window's context, not one left by a paint.
    if (!render->MakeContextCurrent())
        return false;
    // Runs the same handler as a finished lazy load. It also starts a sliced picture, which
    // DrawModel below ignores, so the bitmap gets the complete model.
    OnGeometryLoaded();

    const bool window = target == nullptr;
    // Holds a reference to the current target, so that it still exists when it is put back at the
    // end.
    RefPointer<Texture> keptTarget(render->GetRenderTarget());
    render->BeginFrame();
    render->SetRenderTarget(target);
    render->SetViewport(
        Rect(0.0f, 0.0f, static_cast<float>(bitmap.width), static_cast<float>(bitmap.height)));
    // Scissor, shader and texture may be left over from drawing the controls and would affect the
    // model, so each is set explicitly.
    render->DisableScissor();
    render->SetShader(nullptr);
    render->SetTexture(nullptr, 0);
    render->EnableDepthTest(true);
    render->EnableLighting(true);
    render->SetCullMode(Render::kCullBack);
    // White with zero alpha: a bitmap with alpha gets a transparent background, one without gets a
    // white one.
    render->SetClearColor(Color(1.0f, 1.0f, 1.0f, 0.0f));
    render->Clear(Render::kClearColor | Render::kClearDepth | Render::kClearStencil);
    if (!meshes.IsEmpty())
        DrawModel(render);

    // ReadPixels fills rows without gaps; CopyRows then spreads them by the bitmap's pitch. The
    // size is computed in size_t so that a large picture does not overflow 32 bits.
    std::vector<u8> rows(static_cast<std::size_t>(rowBytes) * bitmap.height);
    render->ReadPixels(rows.data(), bitmap.width, bitmap.height, 0, 0, window, alpha);
    CopyRows(rows, rowBytes, bitmap);
    render->SetRenderTarget(keptTarget.Get());
    render->EndFrame();
    // The model was drawn over the window's content, so the background layer has to be painted
    // again.
    if (window)
        mainLayer->Invalidate(false);
    return true;
}

} // namespace VARO
