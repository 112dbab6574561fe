/*
 * Draws the view on screen, with sky, grid, bricks, markers and selection, and draws the model
 * alone into an image. Draw settles the resolution while the camera moves and calls DrawScene,
 * which fills a queue for the scene, open to a post-processing effect, and one for overlays, then
 * draws them in that order. RenderImage fills a single queue from the same records without the
 * overlays, and RenderToTarget draws it and reads the pixels back. Both paths set the lights
 * before the camera's view, because SetLights resets the view matrix.
 */
#include "KIVLib/BuildingView/BrickConnectSceneControl.h"

#include "Base/Geometry/BoundingBox.h"
#include "Base/Geometry/Frustum.h"
#include "Base/Geometry/Rect.h"
#include "Base/Geometry/Sphere.h"
#include "Base/MainUpdater.h"
#include "Base/Preferences.h"
#include "Base/TraceHook.h"
#include "Base/ValueText.h"
#include "BrickDatabase/BrickGeometry.h"
#include "BrickDatabase/Primitive.h"
#include "Connectivity/Brick.h"
#include "Connectivity/BrickConnect.h"
#include "Connectivity/ConnectivityWorldLookupTables.h"
#include "Connectivity/HingedElement.h"
#include "Connectivity/Part.h"
#include "Connectivity/PrimitiveElement.h"
#include "Connectivity/PrimitiveElementBrick.h"
#include "Connectivity/PrimitiveRigidElement.h"
#include "Connectivity/RigidElement.h"
#include "Connectivity/Scene.h"
#include "KIVLib/BuildingView/BrickConnectSceneManager.h"
#include "KIVLib/BuildingView/KIVBrickConnect.h"
#include "KIVLib/BuildingView/KIVPart.h"
#include "KIVLib/BuildingView/KIVSceneGeometry.h"
#include "KIVLib/BuildingView/SilhouetteMaterial.h"
#include "KIVLib/Core/BrickPalette.h"
#include "KIVLib/Core/KIVBrick.h"
#include "KIVLib/Core/UndoManager.h"
#include "Render/OpenGLRender/Camera.h"
#include "Render/OpenGLRender/ColoredLineMeshes.h"
#include "Render/OpenGLRender/DynamicGrid.h"
#include "Render/OpenGLRender/FilledMaterial.h"
#include "Render/OpenGLRender/GeometryAccumPrimitiveElement.h"
#include "Render/OpenGLRender/Material.h"
#include "Render/OpenGLRender/Mesh.h"
#include "Render/OpenGLRender/NoneGrid.h"
#include "Render/OpenGLRender/RenderQueue.h"
#include "Render/OpenGLRender/SkinnedVertexBuffer.h"
#include "Render/OpenGLRender/Texture.h"
#include "UI/ControlManager.h"
#include "UI/ControlRenderContext.h"
#include "UI/RenderControlManager.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>
namespace VARO {

namespace {

constexpr u32 kAlphaFormatBit = 0x40000000u;
constexpr u32 kFlexPatchBit = 1u << 2;
constexpr float kFlushValue = 0.02f;
// The share of a frame that building pending records may take.
constexpr double kMeshBuildSlice = 0.03;
// After a load the user waits for the model: a frame may take this long to show it whole, as
// every frame of a model shown in parts draws all that is built so far once more.
constexpr double kLoadedMeshBuildSlice = 0.25;
// How far past its bounding sphere an element's surfaces may reach, as a share of the radius.
constexpr float kCullMargin = 1.1f;

// Grows with the distance, so it orders meshes the same way without a square root: (0, 0, 0) to
// (1, 2, 2) gives 9.
float SquaredDistance(const Vector3& a, const Vector3& b)
{
    const Vector3 d = a - b;
    return d.x * d.x + d.y * d.y + d.z * d.z;
}

} // namespace

// Drawing.

void BrickConnectSceneControl::SetLights(Render* render)
{
    // The lights are handed over under an identity view, and that view stays set afterwards, so
    // callers have to set the camera's view after this call, not before.
    render->SetViewMatrix(Matrix3D());
    for (u32 i = 0; i < 3; ++i)
        render->SetLight(&lights[i].light, i);
}

void BrickConnectSceneControl::SwitchLightsOff(Render* render)
{
    for (u32 i = 0; i < 3; ++i)
        render->SetLight(nullptr, i);
}

bool BrickConnectSceneControl::FlexPartInScene(KIVPart& part) const
{
    // The test for a scene comes first so that a control without one accepts no part, instead of
    // matching parts whose scene is null.
    return scene && part.GetScene() == scene.Get();
}

// Surfaces are queued with an identity matrix, so their vertices have to be in world space
// already. With isolateFilter off, as RenderImage passes it, isolateMode hides no part.
void BrickConnectSceneControl::QueueFlexParts(RenderQueue* queue, bool isolateFilter)
{
    for (KIVPart* part : flexParts)
    {
        if (part->transformations.IsEmpty() || part->IsHidden() || !FlexPartInScene(*part))
            continue;
        if (isolateFilter && isolateMode)
        {
            bool isolated = false;
            for (const RefPointer<Part>& kept : isolateParts)
                isolated = isolated || kept.Get() == part;
            if (!isolated)
                continue;
        }
        for (const KIVPart::FlexSurface& surface : part->flexSurfaces)
        {
            // The cast skips null pointers as well as drawables that are not meshes.
            if (auto* mesh = dynamic_cast<Mesh*>(surface.drawable.Get()))
                queue->Add(mesh, Matrix3D(), 0.0f, 0, 1.0f);
            if (auto* decal = dynamic_cast<Mesh*>(surface.decal.Get()))
                queue->Add(decal, Matrix3D(), 0.0f, 0, 1.0f);
        }
    }
}

// Errs towards drawing: only a sphere classified as outside is rejected, and a radius of zero, NaN
// or infinity counts as visible. The placement moves the centre but not the radius, so it must not
// scale. A radius of 10 is tested as 10 * 1.1 + 1 = 12; the added 1 matters most for small
// elements.
bool BrickConnectSceneControl::MayShowInside(const BIBrick& record, const Matrix3D& placement,
                                             const Frustum& visible)
{
    if (!record.element)
        return true;
    const Sphere& bounds = record.element->GetBoundingSphere();
    // An element without bounds yet is drawn rather than guessed at.
    if (!(bounds.radius > 0.0f) || !std::isfinite(bounds.radius))
        return true;
    // The bounds come from the designs' declared boxes; the margin covers surfaces reaching past them.
    const Sphere placed(bounds.center * placement, bounds.radius * kCullMargin + 1.0f);
    return visible.Classify(placed) != Frustum::Outside;
}

// Fills regionDetails with one choice for each region, in the same order, so a mesh's region
// number is an index into it. A record without regions gets a single entry at index 0. The list is
// refilled for each record and has to be read before the next call.
void BrickConnectSceneControl::ChooseRegionDetails(const BIBrick& record, const Matrix3D& placement,
                                                   const Vector3& eye, const Frustum* visible,
                                                   float pixelsAtUnitDistance)
{
    regionDetails.clear();
    if (record.regions.IsEmpty())
    {
        // One region, bounded by the element's sphere (none for a record built from parts).
        Sphere bounds;
        if (record.element)
            bounds = Sphere(record.element->GetBoundingSphere().center * placement,
                            record.element->GetBoundingSphere().radius);
        regionDetails.push_back(ElementRegions::Choose(bounds, visible, eye, pixelsAtUnitDistance,
                                                       !record.coarseMeshes.IsEmpty()));
        return;
    }
    for (const MeshRegion& region : record.regions)
        regionDetails.push_back(
            ElementRegions::Choose(Sphere(region.bounds.center * placement, region.bounds.radius), visible,
                                   eye, pixelsAtUnitDistance, region.hasBoxes));
}

// Tells how many pixels a unit of length covers at distance 1. With a height of 1000 and a 90
// degree field of view, m[5] is 1 and the result is 500, so a unit at distance 10 covers about 50
// pixels.
float BrickConnectSceneControl::GetPixelsAtUnitDistance(Render* render) const
{
    // The projection's y scale is the cotangent of half the vertical field of view.
    return camera ? 0.5f * render->GetViewport().GetHeight() * camera->GetProjectionMatrix().m[5] : 0.0f;
}

// Queues each record where its element stands now, as the placement is read afresh on each call.
// onlyMeshes keeps to the brick meshes and overrides showBrickMeshes; a null visible switches off
// the test of whole records. The queues get raw mesh pointers, so the records have to keep their
// meshes until the queues are drawn.
void BrickConnectSceneControl::QueueRecords(RenderQueue* sceneQueue, RenderQueue* overlayQueue,
                                            const Vector3& eye, bool onlyMeshes, const Frustum* visible,
                                            float pixelsAtUnitDistance)
{
    for (BIBrick& record : meshRecords)
    {
        Matrix3D placement;
        if (record.element)
            record.element->GetWorldTransformation(placement);
        const bool showsMeshes = !visible || MayShowInside(record, placement, *visible);
        // Applies the mesh's own transform first and the element's second. The result is the
        // squared distance from the mesh's centre to the eye, used as depth: a centre 3 units away
        // gives 9.
        const auto place = [&](const PlacedMesh& placed, Matrix3D& transform) {
            transform = placement * placed.transform;
            return SquaredDistance(placed.center * transform, eye);
        };
        Matrix3D transform;
        if (showsMeshes && (onlyMeshes || showBrickMeshes))
        {
            ChooseRegionDetails(record, placement, eye, visible, pixelsAtUnitDistance);
            const auto queue = [&](const BasicArray<PlacedMesh>& list, ElementRegions::Detail detail) {
                for (const PlacedMesh& placed : list)
                {
                    // A mesh is queued only if its list matches the detail chosen for its region,
                    // so a region shows full meshes or boxes, not both. The size test guards the
                    // index: in a record without regions only region 0 passes.
                    if (placed.region >= regionDetails.size() || regionDetails[placed.region] != detail)
                        continue;
                    const float depth = place(placed, transform);
                    sceneQueue->Add(placed.mesh.Get(), transform, depth, static_cast<s32>(placed.layer),
                                    placed.alpha);
                }
            };
            queue(record.meshes, ElementRegions::Detail::Full);
            queue(record.coarseMeshes, ElementRegions::Detail::Boxes);
        }
        if (onlyMeshes)
            continue;
        if (showsMeshes && showBrickMeshes)
        {
            for (const PlacedMesh& placed : record.secondaryMeshes)
            {
                // The view's opacity multiplies the mesh's own alpha: 0.5 with an opacityFactor of
                // 0.4 gives 0.2.
                const float depth = place(placed, transform);
                sceneQueue->AddFaded(placed.mesh.Get(), transform, depth, static_cast<s32>(placed.layer),
                                     placed.alpha * opacityFactor, false);
            }
            // The queue has no entry that forces the opaque pass; opaque meshes land there.
            for (const PlacedMesh& placed : record.highlightMeshes)
            {
                const float depth = place(placed, transform);
                sceneQueue->Add(placed.mesh.Get(), transform, depth, static_cast<s32>(placed.layer),
                                           placed.alpha);
            }
        }
        // The overlays below do not depend on showsMeshes or showBrickMeshes, so they are queued
        // even when the bricks are hidden or the element lies outside the view.
        for (const PlacedMesh& placed : record.physicsMeshes)
        {
            const float depth = place(placed, transform);
            overlayQueue->Add(placed.mesh.Get(), transform, depth, static_cast<s32>(placed.layer),
                                         placed.alpha);
        }
        for (const PlacedMesh& placed : record.pathMeshes)
        {
            const float depth = place(placed, transform);
            overlayQueue->Add(placed.mesh.Get(), transform, depth, static_cast<s32>(placed.layer), 1.0f);
        }
    }
}

void BrickConnectSceneControl::Draw(ControlRenderContext& context)
{
    Render* render = context.render;
    if (!render || !camera)
        return;
    // A view drawn into its own buffer (for an effect) is drawn in full.
    const bool moving = motionResolution.StartFrame(camera->GetViewMatrix(), camera->GetProjectionMatrix());
    ControlRenderContext reduced;
    // The order of the tests matters: BeginReduced runs only while the camera moves and no buffer
    // is active, and the reduced context is used only if it succeeds.
    const bool reduce = moving && !IsBufferActive() && motionResolution.BeginReduced(context, GetSize(), reduced);
    // Which bricks show their details follows the picture drawn: in a reduced frame a unit of
    // length covers fewer pixels, and details too small for them wait until the camera rests.
    DrawScene(reduce ? reduced : context);
    // Ended before the 2D pass, so OnRender2D and the base class draw with the full context.
    if (reduce)
        motionResolution.EndReduced(context, GetSize());
    motionResolution.FinishFrame();
    context.SetRenderMode(false);
    render->Clear(Render::kClearStencil);
    ControlRenderContext* contextPointer = &context;
    ViewNotifier::Notify(&BrickConnectSceneControlObserver::OnRender2D, render, contextPointer);
    // Drawn: the view no longer needs a redraw until it asks again.
    BufferedAbleRenderControl::Draw(context);
}

void BrickConnectSceneControl::DrawScene(ControlRenderContext& context)
{
    Render* render = context.render;
    context.SetRenderMode(true);
    if (!IsBufferActive())
    {
        render->SetClearColor(GetBufferClearColor());
        // With a skybox the colour is not cleared, since RenderSkybox follows below; depth and
        // stencil are cleared either way.
        const u32 colour = skybox ? 0u : static_cast<u32>(Render::kClearColor);
        render->Clear(colour | Render::kClearDepth | Render::kClearStencil);
    }
    // The bricks go through the effect; what is drawn on top of them does not.
    PostProcessingEffect* effect = RedirectingPostProcessor();
    RenderQueue* overlayQueue = render->GetRenderQueue(0);
    // Without an effect both names refer to queue 0, so scene and overlay meshes are drawn
    // together in one pass.
    RenderQueue* sceneQueue = effect ? render->GetRenderQueue(1) : overlayQueue;
    SetLights(render);
    render->SetViewMatrix(camera->GetViewMatrix());
    RenderSkybox(render);
    if (effect)
        effect->BeginScene(GetBufferClearColor());
    render->SetProjectionMatrix(camera->GetProjectionMatrix());
    if (developerMode && sceneManager && sceneManager->GetAxesMesh())
        overlayQueue->Add(sceneManager->GetAxesMesh(), Matrix3D(), 0.0f, 0, 1.0f);
    if (currentGrid)
        currentGrid->Render(render, 0);
    // Comes before the records are queued, so a record finished here can show in this same frame.
    // While a model is loading, its bricks are neither built here nor queued below.
    if (HasPendingMeshes() && !IsLoadingModel())
        BuildPendingMeshes(pendingAfterLoad ? kLoadedMeshBuildSlice : kMeshBuildSlice);
    if (!IsLoadingModel())
    {
        // Flex parts need bit 2 of patchMask: 5 & 4 is 4 and shows them, 3 & 4 is 0 and does not.
        // Debug colour modes 5 and 6 show physics shapes instead of bricks, so flex parts are left
        // out there.
        if (showBricks && showBrickMeshes && (patchMask & kFlexPatchBit) && debugColourMode <= 4)
            QueueFlexParts(sceneQueue, true);
        if (!meshRecords.IsEmpty())
        {
            if (showBricks)
            {
                // Elements wholly outside the view cost the driver their vertices all the same.
                Frustum visible;
                GetPickFrustum(Rect(Vector2(), GetSize()), visible);
                QueueRecords(sceneQueue, overlayQueue, camera->GetPosition(), false, &visible,
                             GetPixelsAtUnitDistance(render));
                AddWireMarkers(overlayQueue);
                QueueLivePhysics(overlayQueue);
            }
            // A single outline mesh, queued with an identity matrix, takes the place of the boxes
            // around the selected parts. Without it one shared box mesh is queued for each part,
            // and unitToBox gives it that part's size and place.
            if (selectionOutlineMesh)
                overlayQueue->Add(selectionOutlineMesh.Get(), Matrix3D(), 2.0f, 0, 1.0f);
            else if (sceneManager && sceneManager->GetCyanBoxMesh())
            {
                for (const RefPointer<Part>& part : selection)
                {
                    Matrix3D unitToBox;
                    KIVSceneGeometry::GetPartBoundingBoxMatrix(part.Get(), unitToBox, false);
                    overlayQueue->Add(sceneManager->GetCyanBoxMesh(), unitToBox, 2.0f, 0, 1.0f);
                }
            }
        }
    }
    QueueScenery(sceneQueue);
    const Matrix3D identity;
    visualDebugger->Render(overlayQueue, identity);
    // Observers are called while both queues are still open, so meshes they add are drawn in this
    // frame.
    ViewNotifier::Notify(&BrickConnectSceneControlObserver::OnRender, identity, render, overlayQueue, sceneQueue);
    // The scene is drawn first, then the effect runs, then the overlay goes on top untouched by
    // the effect. RunPostProcessor takes the scene queue too, so the queue must not be cleared
    // before it.
    sceneQueue->Draw(kFlushValue, true, true);
    if (effect)
        RunPostProcessor(*effect, sceneQueue);
    // Matters without an effect as well: both pointers are then the same queue, and meshes left in
    // it would be drawn again by the overlay pass.
    sceneQueue->Clear();
    overlayQueue->Draw(kFlushValue, true, true);
    overlayQueue->Clear();
    ViewNotifier::Notify(&BrickConnectSceneControlObserver::OnRenderOverlay, render);
    SwitchLightsOff(render);
}

void BrickConnectSceneControl::AddWireMarkers(RenderQueue* queue)
{
    const ConnectivityWorldLookupTables* tables =
        scene && scene->GetBrickConnect() ? scene->GetBrickConnect()->GetLookupTables() : nullptr;
    for (auto& [brick, data] : wireData)
    {
        if (!data->shown || !data->mesh)
            continue;
        for (const RefPointer<Part>& part : brick->GetParts())
        {
            Matrix3D marker;
            // Without lookup tables, or for a design that has no wire marker, nothing is queued.
            if (!tables || !tables->GetWireMarkerTransformation(part->GetDesignID(), marker))
                continue;
            // Scales only the three axis columns, indices 0 to 2, 4 to 6 and 8 to 10. The marker
            // shrinks to 65 percent while its offset in 12 to 14 stays where the table put it.
            for (int column = 0; column < 3; ++column)
            {
                for (int row = 0; row < 3; ++row)
                    marker.m[column * 4 + row] *= 0.65f;
            }
            for (const RefPointer<PrimitiveElement>& element : part->GetElements())
            {
                Matrix3D world;
                element->GetTransformation(world);
                queue->Add(data->mesh.Get(), world * marker, 0.0f, 0, 1.0f);
            }
        }
    }
}

// The alpha of 0 lets the background come out transparent in image formats that carry alpha.
const Color BrickConnectSceneControl::kPictureClearColor(0.8f, 0.8f, 0.8f, 0.0f);

bool BrickConnectSceneControl::RenderImage(ImageSurface& image, Texture* target, bool fitCamera,
                                           bool noPostProcessing)
{
    Render* render = GetRender();
    if (!render || !camera || !render->MakeContextCurrent())
        return false;
    // A picture shows the whole model, not the part built so far.
    FinishPendingMeshes();
    RenderQueue* queue = render->GetRenderQueue(0);
    QueueFlexParts(queue, false);
    // One queue can serve as both arguments, because onlyMeshes ends each record before its
    // overlays are queued.
    QueueRecords(queue, queue, camera->GetPosition(), true);
    return RenderToTarget(queue, image, target, fitCamera, noPostProcessing);
}

// Draws the queue into target, or into the window when there is none, and reads the result into
// image.pixels, which has to have room for width by height pixels. A result of false means the
// pixels were not written.
bool BrickConnectSceneControl::RenderToTarget(RenderQueue* queue, ImageSurface& image, Texture* target,
                                              bool fitCamera, bool noPostProcessing)
{
    Render* render = GetRender();
    if (!render || !camera || !queue || !image.pixels)
        return false;
    if (!render->MakeContextCurrent())
    {
        queue->Clear();
        return false;
    }
    const u32 width = image.width;
    const u32 height = image.height;
    // A target of our own is needed only for post-processing, which draws into the window otherwise.
    RefPointer<Texture> madeTarget;
    if (!target && !noPostProcessing && postProcessor)
    {
        // If no target comes back, target stays null and the picture is drawn into the window
        // without the effect.
        madeTarget = MakePictureTarget(width, height);
        target = madeTarget.Get();
    }
    const bool window = target == nullptr;
    PostProcessingEffect* effect = window || noPostProcessing ? nullptr : postProcessor.Get();
    if (effect)
    {
        // Resized before it is asked whether it redirects the scene, so the answer is for the
        // picture's sizes. If it does not redirect, the queue is drawn straight into target.
        effect->Resize(Vector2(static_cast<float>(width), static_cast<float>(height)),
                       target->GetStorageSize());
        if (!effect->RedirectsScene())
            effect = nullptr;
    }
    if (window)
    {
        Control* root = GetManager()->GetRootLayer();
        const Vector2 windowSize = root ? root->GetSize() : Vector2();
        // The pixels will be read from the window, so the picture must fit in both directions:
        // 1920 x 1080 fails in a window of 1600 x 900. The queue is emptied so that its meshes do
        // not turn up in the next drawing.
        if (static_cast<float>(width) > windowSize.x || static_cast<float>(height) > windowSize.y)
        {
            queue->Clear();
            return false;
        }
    }

    // Holds a reference, so the current target stays alive until it is set again at the end.
    // Between BeginFrame and EndFrame there is no early return, and one added there would leave
    // the frame open and the wrong target set.
    RefPointer<Texture> keptTarget(render->GetRenderTarget());
    render->BeginFrame();
    render->SetRenderTarget(target);
    render->SetViewport(Rect(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height)));
    // State left by earlier drawing must not carry over into the picture; a leftover scissor, for
    // instance, would cut it off.
    render->DisableScissor();
    render->SetShader(nullptr);
    render->SetTexture(nullptr, 0);
    render->EnableDepthTest(true);
    render->EnableLighting(true);
    render->SetCullMode(Render::kCullBack);
    render->SetClearColor(kPictureClearColor);
    render->Clear(Render::kClearColor | Render::kClearDepth | Render::kClearStencil);
    SetLights(render);

    // Works on a copy, so fitting the scene and using the picture's aspect ratio leave the view's
    // own camera as it was.
    RefPointer<Camera> copy = Make<Camera>(*camera);
    if (fitCamera)
        FrameScene(copy.Get(), static_cast<float>(width), static_cast<float>(height));
    copy->UpdateView();
    render->SetViewMatrix(copy->GetViewMatrix());
    copy->UpdateProjection(static_cast<float>(width), static_cast<float>(height));
    render->SetProjectionMatrix(copy->GetProjectionMatrix());
    if (effect)
        effect->BeginScene(kPictureClearColor);

    render->SetAlphaCoverage(true);
    queue->Draw(kFlushValue, true, true);
    if (effect)
    {
        // The queue is still filled at this point because the effect takes it as well; it is
        // cleared only after this call.
        effect->Render(Vector2(static_cast<float>(width), static_cast<float>(height)), queue, target,
                       &lights[0].light, &lights[1].light, &lights[2].light, copy->GetProjectionMatrix(),
                       copy->GetFieldOfView(), static_cast<float>(width) / static_cast<float>(height),
                       copy->GetNear(), copy->GetFar());
    }
    render->SetAlphaCoverage(false);
    queue->Clear();
    SwitchLightsOff(render);
    const bool alpha = (static_cast<u32>(image.format) & kAlphaFormatBit) != 0;
    // Has to come before the old target is set again, or the pixels would be read from that one.
    render->ReadPixels(image.pixels, width, height, 0, 0, window, alpha);
    render->SetRenderTarget(keptTarget.Get());
    render->EndFrame();
    // Tests postProcessor and not effect, because effect may have been set to null after its
    // Resize had already changed the sizes.
    if (!window && !noPostProcessing && postProcessor)
    {
        // Back to the view's own sizes; without a buffer the picture's targets are not kept.
        if (GetBufferTexture())
            ResizePostProcessor();
        else
            postProcessor->ReleaseRenderTargets();
    }
    // The picture was drawn over the window's contents, so the root layer is asked to draw them
    // again.
    if (window)
    {
        if (Control* root = GetManager()->GetRootLayer())
            root->Invalidate(false);
    }
    return true;
}

} // namespace VARO
