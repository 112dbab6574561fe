#pragma once

#include "Base/BasicArray.h"
#include "Base/BasicMap.h"
#include "Base/Geometry/Vector3.h"
#include "Base/Notifier.h"
#include "Base/RefPointer.h"
#include "Base/UpdateObserver.h"
#include "KIVLib/BuildingView/BrickConnectSceneControlObserver.h"
#include "KIVLib/BuildingView/ConceptBrick.h"
#include "KIVLib/BuildingView/FallingBricksObserver.h"

namespace VARO {

class BrickConnectSceneControl;
class Mesh;
class PrimitiveElement;
class Render;

// A model's bricks flying between their places and points outside the model, drawn in the
// building view's 3D pass while the real bricks are hidden: outward (away from the model's
// centre) or inward (landing in place), all at once or one after another. Main thread only.
class FallingBricks : public UpdateObserver, public BrickConnectSceneControlObserver,
                      public Notifier<FallingBricksObserver>
{
public:
    // One drawn piece of a brick, in the frame of its element.
    struct Primitive
    {
        BasicArray<RefPointer<Mesh>> meshes;
        PrimitiveElement* element = nullptr;
    };
    struct Brick
    {
        BasicArray<Primitive> primitives;
    };

    FallingBricks(BrickConnectSceneControl* view, Render* renderer);

    // A stagger factor above 1 starts the bricks one after another; the last lands at totalTime.
    // easing: 0 linear, 1 squared, 2 square root. directions, when given, replace the
    // directions away from the centre (elements missing from it stay in place).
    void Start(const BasicArray<RefPointer<ConceptBrick>>& bricks, bool reverse, u32 totalTime, float staggerFactor,
               float distance, bool spin, u32 easing, bool translucent, bool hideBricks,
               const BasicMap<PrimitiveElement*, Vector3>* directions);
    void Stop();

    void Update() override;
    void OnRender(const Matrix3D& world, Render* render, RenderQueue* queue, RenderQueue* brickQueue) override;
    void FinalRelease() override;

    bool IsRunning() const { return running; }
    u32 GetInterval() const { return interval; }
    u32 GetDuration() const { return duration; }
    const BasicArray<RefPointer<ConceptBrick>>& GetConceptBricks() const { return conceptBricks; }

private:
    void StartWithTiming(const BasicArray<RefPointer<ConceptBrick>>& bricks, bool reverse, u32 flightTime,
                         u32 startInterval, float distance, bool spin, u32 easing, bool translucent, bool hide,
                         const BasicMap<PrimitiveElement*, Vector3>* directions);
    void BuildBrickMeshes();
    void DrawBrick(const Brick& brick, const Matrix3D& world, RenderQueue* queue, u32 index);
    float Ease(float t) const;
    void RedrawView();

    RefPointer<Render> renderer;
    BrickConnectSceneControl* sceneControl;
    bool hideBricks = false;
    BasicArray<RefPointer<ConceptBrick>> conceptBricks;
    bool running = false;
    bool reverse = false;
    bool spin = false;
    u32 easing = 0;
    bool translucent = false;
    // The clock may stand at 0, so the first tick is marked apart from the time it read.
    bool started = false;
    u64 startTime = 0;
    u64 endTime = 0;
    u32 elapsed = 0;
    u32 interval = 0;
    u32 duration = 0;
    BasicMap<PrimitiveElement*, Vector3> targetPositions;
    BasicMap<PrimitiveElement*, Vector3> startPositions;
    BasicArray<Brick> bricks;
};

} // namespace VARO
