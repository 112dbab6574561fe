/*
 * Draws the frames of a moving camera small into the window, copies that corner into a texture and
 * stretches it over the view, then asks for a full frame once the camera has been still long
 * enough. A frame runs StartFrame, then BeginReduced, the drawing and EndReduced if it may be
 * reduced, and last FinishFrame, which starts or stops the ticker. The ticker measures the rest
 * from the time FinishFrame stored for the last moving frame.
 */
#include "KIVLib/BuildingView/MotionResolution.h"

#include "Base/Clock.h"
#include "Base/Color.h"
#include "Base/Geometry/Rect.h"
#include "Base/MainUpdater.h"
#include "Base/ObjectFactory.h"
#include "Render/OpenGLRender/OpenGLRender.h"
#include "Render/OpenGLRender/Texture.h"
#include "UI/BufferedAbleRenderControl.h"
#include "UI/ControlRenderContext.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace VARO {

namespace {

// Exact, without tolerance: the smallest change counts as a move, and a NaN element makes even a
// matrix and its copy differ.
bool SameMatrix(const Matrix3D& a, const Matrix3D& b)
{
    return std::equal(a.m, a.m + 16, b.m);
}

constexpr float kSmallestScale = 0.25f;

u32 ReducedSide(float units, float scale)
{
    // Rounded up and never below one pixel: 801 at a scale of 0.5 gives 401, and 1 at 0.25 still
    // gives 1.
    return static_cast<u32>(std::max(1.0f, std::ceil(units * scale)));
}

} // namespace

class MotionResolution::RestTicker : public UpdateObserver
{
public:
    explicit RestTicker(MotionResolution& owner) : pass(owner) {}

    void Update() override { pass.OnTick(); }

private:
    MotionResolution& pass;
};

MotionResolution::MotionResolution(std::function<void()> frameRequest) : requestFrame(std::move(frameRequest)) {}

MotionResolution::~MotionResolution()
{
    StopWaiting();
}

void MotionResolution::SetEnabled(bool on)
{
    enabled = on;
    if (on)
        return;
    StopWaiting();
    // A reduced picture on screen is replaced by the full one.
    if (showingReduced && requestFrame)
        requestFrame();
}

void MotionResolution::SetScale(float share)
{
    // std::clamp would let a NaN through, so a share that is not finite keeps the old scale; 0.1
    // becomes 0.25 and 3 becomes 1.
    if (std::isfinite(share))
        scale = std::clamp(share, kSmallestScale, 1.0f);
}

void MotionResolution::SetDragging(bool on)
{
    // The end of a drag is held until StartFrame takes it, so a second call with false, or a new
    // drag begun before the next frame, does not lose it.
    dragEnded = dragEnded || (dragging && !on);
    dragging = on;
}

bool MotionResolution::StartFrame(const Matrix3D& view, const Matrix3D& projection)
{
    frameReduced = false;
    // The first frame has no earlier matrices to compare with and so never counts as a move.
    frameMoves = hasDrawn && !(SameMatrix(view, lastView) && SameMatrix(projection, lastProjection));
    hasDrawn = true;
    lastView = view;
    lastProjection = projection;
    // Taken and cleared before the early return, so the end of a drag affects one frame only, even
    // if that frame would be drawn in full anyway.
    const bool rests = dragEnded;
    dragEnded = false;
    if (!frameMoves || !enabled || rests)
        return false;
    // A single jump of the camera (a reset, a focus) is drawn in full; a camera that moved in
    // the frame before as well is moving.
    const bool movedJustBefore =
        lastMoveFinished != 0 && Clock::NowMicroseconds() - lastMoveFinished < kRestMicroseconds;
    return dragging || movedJustBefore;
}

bool MotionResolution::BeginReduced(const ControlRenderContext& context, const Vector2& viewSize,
                                    ControlRenderContext& reduced)
{
    // The reduced picture is drawn into the window itself, where the software rasterizer draws
    // fastest, in the view's top left corner, and copied from there before it is scaled up.
    auto* render = dynamic_cast<OpenGLRender*>(context.render);
    if (!enabled || !render || render->GetRenderTarget() != nullptr)
        return false;
    const Vector2 full(viewSize.x * context.scale.x * context.pixelScale.x,
                       viewSize.y * context.scale.y * context.pixelScale.y);
    // The offset is multiplied by pixelScale alone, as it is not subject to the context's scale.
    const Vector2 origin(context.offset.x * context.pixelScale.x, context.offset.y * context.pixelScale.y);
    const Vector2& window = render->GetSize();
    // Written as a negated test so that a NaN size is refused too. The view must lie wholly inside
    // the window, with half a pixel allowed for rounding.
    if (!(full.x >= 1.0f && full.y >= 1.0f) || origin.x < 0.0f || origin.y < 0.0f ||
        origin.x + full.x > window.x + 0.5f || origin.y + full.y > window.y + 0.5f)
        return false;
    const u32 width = ReducedSide(full.x, scale);
    const u32 height = ReducedSide(full.y, scale);
    // The last check that can fail, made before `reduced` is written.
    if (!MakeTarget(*render, width, height))
        return false;
    // The share really drawn, after rounding up: 401 of 801 pixels is about 0.5006, not 0.5, so
    // the drawing fills the target exactly.
    const Vector2 share(static_cast<float>(width) / full.x, static_cast<float>(height) / full.y);
    reduced = context;
    reduced.pixelScale = Vector2(context.pixelScale.x * share.x, context.pixelScale.y * share.y);
    // Dividing by the share cancels the smaller pixelScale and keeps the corner in place: an
    // offset of 100 at pixelScale 2 is pixel 200, and with a share of 0.5 it becomes 200 at
    // pixelScale 1, again pixel 200.
    reduced.offset = Vector2(context.offset.x / share.x, context.offset.y / share.y);
    reduced.clip = Rect(reduced.offset, Vector2(viewSize.x * context.scale.x, viewSize.y * context.scale.y));
    reduced.mode = ControlRenderContext::ModeNone;
    reducedOrigin = origin;
    drawingReduced = true;
    return true;
}

bool MotionResolution::MakeTarget(Render& render, u32 width, u32 height)
{
    if (target && width == pixelsWide && height == pixelsHigh)
        return true;
    if (targetRefused && width == pixelsWide && height == pixelsHigh)
        return false;
    target = nullptr;
    // Stored before the attempt, so that a refusal is remembered together with the size it applies
    // to.
    pixelsWide = width;
    pixelsHigh = height;
    if (ObjectFactory* factory = render.GetObjectFactory())
    {
        Texture::RenderTargetCreateArgs2D args;
        args.format = BufferedAbleRenderControl::BufferPixelFormat;
        args.wrap = 1;
        args.width = width;
        args.height = height;
        target = factory->Make<Texture>(&args);
    }
    targetRefused = !target;
    return static_cast<bool>(target);
}

void MotionResolution::EndReduced(ControlRenderContext& context, const Vector2& viewSize)
{
    // Does nothing unless BeginReduced returned true for this frame.
    if (!drawingReduced)
        return;
    drawingReduced = false;
    auto* render = dynamic_cast<OpenGLRender*>(context.render);
    const Rect drawn(reducedOrigin, static_cast<float>(pixelsWide), static_cast<float>(pixelsHigh));
    const bool copied = render && render->CopyWindowToTexture(drawn, target.Get());
    // The states the context applied last are those of the reduced pass.
    context.mode = ControlRenderContext::ModeNone;
    context.SetRenderMode(false);
    if (copied)
    {
        // Texture coordinates are shares of the storage, which may be larger than the picture: 401
        // pixels in a storage 512 wide end at about 0.78.
        const Vector2 storage = target->GetStorageSize();
        // The copy's bottom row is the texture's first.
        const Rect textureRect(0.0f, static_cast<float>(pixelsHigh) / storage.y,
                               static_cast<float>(pixelsWide) / storage.x, 0.0f);
        context.DrawTexturedRectangle(Rect(viewSize), target.Get(), textureRect, Color(1.0f, 1.0f, 1.0f, 1.0f),
                                      false);
        render->SetTexture(nullptr, 0);
    }
    // Counted as reduced even if the copy failed, so FinishFrame still waits for the rest and a
    // full frame follows.
    ++reducedFrames;
    frameReduced = true;
}

void MotionResolution::FinishFrame()
{
    // Zero means that no move has been finished yet, hence the lower bound of 1.
    if (frameMoves)
        lastMoveFinished = std::max<u64>(Clock::NowMicroseconds(), 1);
    showingReduced = frameReduced;
    if (showingReduced)
        WaitForRest();
    else
        StopWaiting();
}

void MotionResolution::WaitForRest()
{
    // One ticker serves a whole run of reduced frames; it needs no restart, since OnTick measures
    // from lastMoveFinished, which each moving frame renews.
    if (restTicker)
        return;
    const RefPointer<Updater> updater = MainUpdater::Get();
    if (!updater)
        return;
    restTicker = Make<RestTicker>(*this);
    restTicker->Connect(updater.Get());
}

void MotionResolution::StopWaiting()
{
    if (restTicker)
        restTicker->Disconnect();
    restTicker = nullptr;
}

void MotionResolution::OnTick()
{
    // With a last move at 1,000,000 the first tick at 1,150,000 or later goes on.
    if (!showingReduced || Clock::NowMicroseconds() - lastMoveFinished < kRestMicroseconds)
        return;
    // The next frame finds the camera where this one left it and is drawn in full. The ticker
    // is in the middle of its tick: it goes once the tick is over.
    ReleaseAfterUpdate(restTicker.Get());
    StopWaiting();
    if (requestFrame)
        requestFrame();
}

// Clearing the size and the refusal makes the next BeginReduced try for a new target, since
// ReducedSide never gives 0.
void MotionResolution::Release()
{
    StopWaiting();
    target = nullptr;
    targetRefused = false;
    pixelsWide = 0;
    pixelsHigh = 0;
}

} // namespace VARO
