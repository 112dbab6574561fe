#pragma once

#include "Base/Geometry/Matrix3D.h"
#include "Base/Geometry/Vector2.h"
#include "Base/RefPointer.h"
#include "Base/Types.h"
#include "Base/UpdateObserver.h"

#include <functional>

namespace VARO {

class Render;
class Texture;
struct ControlRenderContext;

// The building view's picture while its camera moves: most of a frame's cost grows with its
// pixels, so a moving view is drawn into a target of a fraction of its size and scaled up over
// it, and once the camera rests the full picture is asked for. Frames with a camera that did
// not move since the frame before are always drawn in full, so a resting picture is the one
// the view draws without this pass. Main thread only.
class MotionResolution
{
public:
    // The share of the view's width and height drawn while the camera moves.
    static constexpr float kDefaultScale = 0.5f;
    // The camera rests once no frame has moved it for this long: a hand that stops for a moment
    // between two moves does not wait for a full frame.
    static constexpr u64 kRestMicroseconds = 150000;

    // requestFrame asks the view for a frame; it is called from a tick, never while drawing.
    explicit MotionResolution(std::function<void()> requestFrame);
    ~MotionResolution();
    MotionResolution(const MotionResolution&) = delete;
    MotionResolution& operator=(const MotionResolution&) = delete;

    // Off, every frame is drawn in full.
    void SetEnabled(bool on);
    bool IsEnabled() const { return enabled; }
    // Kept between a quarter and the whole.
    void SetScale(float share);
    float GetScale() const { return scale; }
    // While the pointer turns or pans the camera, every frame that moves it is drawn reduced,
    // the first one too; the frame after the drag ends is drawn in full.
    void SetDragging(bool on);

    // Called at the start of every frame with the camera's matrices: whether the frame shows
    // the camera moving, so that it may be drawn reduced.
    bool StartFrame(const Matrix3D& view, const Matrix3D& projection);
    // Makes `reduced` draw the view of viewSize units (at context's place and scale) into a
    // fraction of its place in the window; false, with nothing changed, when the view is not
    // drawn straight into the window or no texture for the copy can be had.
    bool BeginReduced(const ControlRenderContext& context, const Vector2& viewSize, ControlRenderContext& reduced);
    // The small picture copied and scaled up over the view with linear filtering; the context
    // is left in its 2D state.
    void EndReduced(ControlRenderContext& context, const Vector2& viewSize);
    // Called at the end of every frame.
    void FinishFrame();

    // Whether the last frame was drawn reduced, and how many were.
    bool IsShowingReduced() const { return showingReduced; }
    u32 GetReducedFrameCount() const { return reducedFrames; }
    Texture* GetTarget() const { return target.Get(); }
    // Drops the target and stops waiting for the rest (the renderer is about to go).
    void Release();

private:
    class RestTicker;

    bool MakeTarget(Render& render, u32 width, u32 height);
    void WaitForRest();
    void StopWaiting();
    void OnTick();

    std::function<void()> requestFrame;
    bool enabled = true;
    float scale = kDefaultScale;
    bool dragging = false;
    bool dragEnded = false;
    bool hasDrawn = false;
    Matrix3D lastView;
    Matrix3D lastProjection;
    bool frameMoves = false;
    // When the last frame that moved the camera was finished, on the program's clock.
    u64 lastMoveFinished = 0;
    bool frameReduced = false;
    bool showingReduced = false;
    bool drawingReduced = false;
    u32 reducedFrames = 0;
    // What the reduced picture is copied into, to be scaled up from.
    RefPointer<Texture> target;
    // A target could not be made: none is tried again until the view's size changes.
    bool targetRefused = false;
    u32 pixelsWide = 0;
    u32 pixelsHigh = 0;
    // Where the view's top left corner lies in the window, in pixels.
    Vector2 reducedOrigin;
    RefPointer<UpdateObserver> restTicker;
};

} // namespace VARO
