/*
 * Animates copies of bricks between their places and points outside the model. Start turns a total
 * time into a flight time and an interval; StartWithTiming then records where each element begins
 * and ends, builds the meshes and connects to the view and the main updater. From then on Update
 * advances the elapsed time and OnRender draws the bricks where that time puts them. The first
 * Update starts the clock and, if asked, hides the real bricks; the first one past the end calls
 * Stop, which disconnects, clears the run's positions and meshes and tells the observers.
 */
#include "KIVLib/BuildingView/FallingBricks.h"

#include "Base/Clock.h"
#include "Base/Geometry/BoundingBox.h"
#include "Base/Geometry/Matrix3D.h"
#include "Base/MainUpdater.h"
#include "Base/Updater.h"
#include "Connectivity/Part.h"
#include "Connectivity/PrimitiveElement.h"
#include "Connectivity/Scene.h"
#include "KIVLib/BuildingView/BrickConnectSceneControl.h"
#include "KIVLib/BuildingView/BrickMeshSet.h"
#include "KIVLib/BuildingView/SceneManagerBrickMeshSource.h"
#include "Render/OpenGLRender/Mesh.h"
#include "Render/OpenGLRender/Render.h"
#include "Render/OpenGLRender/RenderQueue.h"
#include "UI/ControlManager.h"

#include <cmath>

namespace VARO {

namespace {

// Lets a factor of exactly 1, or a rounding error below it, count as staggered: each brick then
// starts about when the one before it arrives.
constexpr float kStaggerTolerance = 0.00001f;
constexpr float kFlyingBrickAlpha = 0.5f;
constexpr float kOneTurn = 6.2832f;
constexpr float kTwoTurns = 12.5664f;

Vector3 DirectionOrZero(const Vector3& offset)
{
    const float length = std::sqrt(offset.x * offset.x + offset.y * offset.y + offset.z * offset.z);
    return length > 0.0f ? offset * (1.0f / length) : Vector3();
}

Matrix3D WorldTransformOf(PrimitiveElement* element)
{
    Matrix3D transform;
    element->GetTransformation(transform);
    return transform;
}

} // namespace

FallingBricks::FallingBricks(BrickConnectSceneControl* view, Render* render) : renderer(render), sceneControl(view)
{
}

void FallingBricks::Start(const BasicArray<RefPointer<ConceptBrick>>& given, bool inward, u32 totalTime,
                          float staggerFactor, float distance, bool turn, u32 curve, bool halfOpaque, bool hide,
                          const BasicMap<PrimitiveElement*, Vector3>* directions)
{
    const u32 n = given.GetSize();
    // With 5 bricks, a total of 1000 and a factor of 2, the interval is 1000 / 2 / 5 = 100 and
    // each flight lasts 1000 - 4 * 100 = 600, so the last brick starts at 400 and lands at 1000.
    // Without staggering the interval stays 0 and each flight takes the whole time.
    u32 startInterval = 0;
    if (n > 0 && staggerFactor + kStaggerTolerance > 1.0f)
        startInterval = static_cast<u32>(static_cast<float>(totalTime) / staggerFactor / static_cast<float>(n));
    const u32 flightTime = n == 0 ? 0 : totalTime - (n - 1) * startInterval;
    StartWithTiming(given, inward, flightTime, startInterval, distance, turn, curve, halfOpaque, hide, directions);
}

void FallingBricks::StartWithTiming(const BasicArray<RefPointer<ConceptBrick>>& given, bool inward, u32 flightTime,
                                    u32 startInterval, float distance, bool turn, u32 curve, bool halfOpaque,
                                    bool hide, const BasicMap<PrimitiveElement*, Vector3>* directions)
{
    // Observers may start another run while told of this one's end; the bricks given may be
    // the very array Stop hands them.
    const BasicArray<RefPointer<ConceptBrick>> copy(given);
    if (running)
        Stop();
    running = true;
    started = false;
    startTime = endTime = 0;
    elapsed = 0;
    hideBricks = hide;
    interval = startInterval;
    duration = flightTime;
    reverse = inward;
    spin = turn;
    easing = curve;
    translucent = halfOpaque;
    conceptBricks = copy;
    BoundingBox box;
    Scene* scene = sceneControl->GetScene();
    if (scene)
        scene->GetBoundingBox(box, false);
    const Vector3 centre = box.GetCenter();
    for (const RefPointer<ConceptBrick>& brick : conceptBricks)
    {
        for (const RefPointer<PrimitiveElement>& element : brick->GetElements())
        {
            const Vector3 here = WorldTransformOf(element.Get()).GetTranslation();
            Vector3 offset = DirectionOrZero(here - centre) * distance;
            if (directions)
            {
                const Vector3* direction = directions->Lookup(element.Get());
                offset = direction ? *direction * distance : Vector3();
            }
            // An inward run ends at the element's present place, an outward one begins there. For
            // an element at x = 3, a centre at 0 and a distance of 10, inward flies from 13 to 3
            // and outward from 3 to 13.
            startPositions.Insert(element.Get(), reverse ? here + offset : here);
            targetPositions.Insert(element.Get(), reverse ? here : here + offset);
        }
    }
    BrickConnectSceneControlObserver::Connect(sceneControl);
    BuildBrickMeshes();
    if (const RefPointer<Updater> updater = MainUpdater::Get())
        UpdateObserver::Connect(updater.Get());
}

void FallingBricks::BuildBrickMeshes()
{
    bricks.Clear();
    SceneManagerBrickMeshSource source(sceneControl->GetSceneManager());
    for (const RefPointer<ConceptBrick>& conceptBrick : conceptBricks)
    {
        // Each concept brick gets an entry, even if no piece is added to it, so that an index
        // means the same brick in both arrays.
        bricks.Append(Brick());
        Brick& brick = bricks.GetLast();
        BasicArray<Part*> flexParts;
        for (const RefPointer<PrimitiveElement>& element : conceptBrick->GetElements())
        {
            Part* part = element->GetPart();
            if (!part)
                continue;
            if (part->GetElements().GetSize() >= 2)
            {
                // A part of several elements is drawn as one piece, so it is noted once however
                // many of its elements come by.
                flexParts.AppendUnique(part);
                continue;
            }
            Primitive piece;
            piece.element = element.Get();
            BoundingBox bounds;
            if (sceneControl->GetSceneManager())
                BrickMeshSet::CollectDesignMeshes(source, part->GetDesignID(), part->GetMaterials(),
                                                  part->GetDecorations(), 0, piece.meshes, bounds);
            brick.primitives.Append(piece);
        }
        for (Part* part : flexParts)
        {
            PrimitiveElement* first = part->GetElements().GetFirst().Get();
            // The bones are relative to the first element, whose own transform is the identity.
            // The piece then needs only that element's placement, and the part flies in the shape
            // it had when the meshes were built.
            BasicArray<Matrix3D> boneTransforms;
            boneTransforms.Append(Matrix3D());
            Matrix3D inverse;
            inverse.Invert(WorldTransformOf(first));
            for (u32 i = 1; i < part->GetElements().GetSize(); ++i)
                boneTransforms.Append(inverse * WorldTransformOf(part->GetElements()[i].Get()));
            Primitive piece;
            piece.element = first;
            BoundingBox bounds;
            if (sceneControl->GetSceneManager())
                BrickMeshSet::CollectFlexDesignMeshes(source, part->GetDesignID(), boneTransforms,
                                                      part->GetMaterials(), part->GetDecorations(), 0, piece.meshes,
                                                      bounds);
            brick.primitives.Append(piece);
        }
    }
    RedrawView();
}

void FallingBricks::RedrawView()
{
    ControlManager* manager = sceneControl->GetManager();
    if (manager && !manager->IsDrawing())
        sceneControl->Invalidate(false);
}

void FallingBricks::Update()
{
    RedrawView();
    const u64 now = Clock::NowMilliseconds();
    // The clock starts at the first tick rather than in Start, so the time spent building meshes
    // takes nothing off the flights.
    if (!started)
    {
        started = true;
        startTime = now;
        const u32 n = conceptBricks.GetSize();
        endTime = now + duration + (n == 0 ? 0u : (n - 1) * interval);
        elapsed = 0;
        if (hideBricks)
            sceneControl->SetShowBricks(false);
    }
    if (endTime < now)
    {
        Stop();
        return;
    }
    elapsed = static_cast<u32>(now - startTime);
}

void FallingBricks::OnRender(const Matrix3D& world, Render* /*render*/, RenderQueue* queue,
                             RenderQueue* /*brickQueue*/)
{
    if (!running || !queue)
        return;
    const u32 n = bricks.GetSize();
    if (reverse)
    {
        if (!started)
            return;
        for (u32 i = 0; i < n; ++i)
            DrawBrick(bricks[i], world, queue, i);
        return;
    }
    // Outward runs take the bricks from the back: of three, bricks[2] gets start slot 0 and
    // bricks[0] slot 2, the opposite of an inward run.
    for (u32 i = 0; i < n; ++i)
        DrawBrick(bricks[n - 1 - i], world, queue, i);
}

float FallingBricks::Ease(float t) const
{
    switch (easing)
    {
    case 1:
        return t * t;
    case 2:
        return std::sqrt(t);
    default:
        return t;
    }
}

void FallingBricks::DrawBrick(const Brick& brick, const Matrix3D& world, RenderQueue* queue, u32 index)
{
    const u64 begin = static_cast<u64>(index) * interval;
    const u64 end = begin + duration;
    const bool inFlight = elapsed >= begin && elapsed <= end;
    for (const Primitive& piece : brick.primitives)
    {
        Matrix3D placement = WorldTransformOf(piece.element);
        const Vector3* from = startPositions.Lookup(piece.element);
        const Vector3* to = targetPositions.Lookup(piece.element);
        if (!from || !to)
            continue;
        if (!inFlight)
        {
            // Out of flight, a brick is drawn only while it stands in the model: an outward one
            // still waiting, at its start, or an inward one already landed, at its target. Inward
            // ones still waiting and outward ones already gone are skipped.
            const bool before = elapsed < begin;
            if (reverse == before)
                continue;
            placement.SetTranslation(before ? *from : *to);
            for (const RefPointer<Mesh>& mesh : piece.meshes)
                queue->Add(mesh.Get(), world * placement, 0.0f, 0, 1.0f);
            continue;
        }
        // With an interval of 100 and a duration of 600, index 2 at 500 elapsed has t = (500 -
        // 200) / 600 = 0.5, which easing 1 turns into 0.25. A duration of 0 counts as arrived,
        // which avoids dividing by zero.
        const float t = duration == 0 ? 1.0f : static_cast<float>(elapsed - begin) / static_cast<float>(duration);
        const float s = Ease(t);
        if (spin)
        {
            // The angle follows t, not the eased s, and ends on a whole turn, so the brick arrives
            // in its own orientation. Index 4, for example, makes two turns about Y. The
            // translation is set afresh below.
            placement.SetTranslation(Vector3());
            const float angle = (index % 6 < 3 ? kOneTurn : kTwoTurns) * t;
            switch (index % 3)
            {
            case 0:
                placement.RotateX(angle);
                break;
            case 1:
                placement.RotateY(angle);
                break;
            default:
                placement.RotateZ(angle);
                break;
            }
        }
        placement.SetTranslation(*from + (*to - *from) * s);
        for (const RefPointer<Mesh>& mesh : piece.meshes)
        {
            if (translucent)
                queue->AddFaded(mesh.Get(), world * placement, 0.0f, 0, kFlyingBrickAlpha, false);
            else
                queue->Add(mesh.Get(), world * placement, 0.0f, 0, 1.0f);
        }
    }
}

void FallingBricks::Stop()
{
    if (!running)
        return;
    if (reverse)
    {
        // The bricks have reached their places, so the real ones take over from the drawn copies;
        // an outward run leaves their visibility as it is.
        sceneControl->SetShowBricks(true);
        RedrawView();
    }
    BrickConnectSceneControlObserver::Disconnect();
    UpdateObserver::Disconnect();
    bricks.Clear();
    targetPositions.Clear();
    startPositions.Clear();
    // Cleared before the observers are told, so that one may start a new run from its callback.
    // The copy below keeps the list they are handed intact when that run replaces conceptBricks.
    running = false;
    const BasicArray<RefPointer<ConceptBrick>> told(conceptBricks);
    const bool wasReverse = reverse;
    Notify(&FallingBricksObserver::OnFallingBricksStopped, told, wasReverse);
}

void FallingBricks::FinalRelease()
{
    Notifier<FallingBricksObserver>::DetachAllObservers();
    BrickConnectSceneControlObserver::Disconnect();
    UpdateObserver::Disconnect();
    UpdateObserver::FinalRelease();
}

} // namespace VARO
