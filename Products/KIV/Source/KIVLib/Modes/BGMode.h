#pragma once

#include "Base/BasicArray.h"
#include "Base/BasicDeque.h"
#include "Base/BasicMap.h"
#include "Base/Geometry/Matrix3D.h"
#include "Base/Less.h"
#include "Base/RefPointer.h"
#include "Base/Types.h"
#include "Base/UpdateObserver.h"
#include "Connectivity/StorageScene2.h"
#include "KIVLib/BuildingInstructions/BIBrick.h"
#include "KIVLib/BuildingInstructions/BIEvent.h"
#include "KIVLib/BuildingView/BrickConnectSceneControlObserver.h"
#include "KIVLib/Modes/BrickMode.h"
#include "Render/OpenGLRender/Mesh.h"

namespace VARO {

class BGApplication;
class BricksControl;
class PrimitiveElement;

// Shows a building instruction in the building view one part or one step at a time. The
// instruction itself comes from the mode's application; the mode flies every part that a
// step places or takes back along its free insertion direction and draws the guide's bricks
// into the view's render queue.
class BGMode : public BrickMode, public UpdateObserver, public BrickConnectSceneControlObserver
{
public:
    static constexpr s32 kPlacing = 1;
    static constexpr s32 kRemoving = 2;
    static constexpr u64 kFlightMilliseconds = 500;
    static constexpr u64 kStepStaggerMilliseconds = 66;

    struct ActivePart
    {
        RefPointer<BIEvent> event;
        s32 direction = kPlacing;
        u64 startTime = 0;
        BasicMap<PrimitiveElement*, Matrix3D, Less<PrimitiveElement*>> transforms;
    };

    // The meshes of one element (a rigid part) or of a whole flexible part, placed by element.
    struct PrimitiveGeometry
    {
        BasicArray<RefPointer<Mesh>> meshes;
        PrimitiveElement* element = nullptr;
    };
    using BrickGeometry = BasicArray<PrimitiveGeometry>;
    using GeometryCache = BasicMap<BIBrick*, BrickGeometry, BIBrickSerialLess>;

    BGMode(ControlManager* owner, Window* ownerWindow, BrickConnectSceneControl* view);
    ~BGMode() override;

    virtual bool NextPart(bool enterSubsteps);
    virtual bool PreviousPart(bool enterSubsteps);
    virtual bool NextStep(bool unused, bool animate, BasicArray<BIBrick*>& bricksOut, bool applyCamera);
    virtual bool PreviousStep(bool unused, bool animate);
    virtual bool ShowPreview();
    virtual bool HidePreview();
    virtual bool IsPreviewShown() const { return previewShown; }
    virtual void GoToStart();
    virtual void GoToEnd();
    virtual BGApplication* GetApplication() = 0;
    void Update() override;
    void OnRender(const Matrix3D& base, Render* render, RenderQueue* overlayQueue, RenderQueue* queue) override;
    virtual void ApplyCamera(const StorageScene2::Camera* camera);
    virtual bool CaptureCamera(StorageScene2::Camera& camera);
    virtual void UpdateCommands() = 0;
    void FinalRelease() override;

    void Reset();
    // Drops the parts still in flight; they show at once where they end.
    void ClearActiveParts() { activeParts.Clear(); }
    bool StoreInstruction();
    void AddActivePart(BIEvent* event, bool forward, u64 delay);
    void UpdateActiveParts(u64 time);
    void BuildBrickGeometry(const BasicArray<BIBrick*>& bricks);

    const BasicDeque<ActivePart>& GetActiveParts() const { return activeParts; }
    const GeometryCache& GetGeometryCache() const { return geometryCache; }

    // A 100 x 100 picture of the brick's primitive bricks, for the caller to own; null when
    // the brick has none.
    RefPointer<BricksControl> CreateBrickPictureControl(BIBrick* brick);

protected:
    // The derived mode observes the heartbeat and the view while it is current.
    void StartObserving();
    void StopObserving();

private:
    using ShownBricks = BasicMap<BIBrick*, ActivePart*, BIBrickSerialLess>;

    // Leaves every sub-assembly entered, the way saving the guide does; true when one was left.
    static bool LeaveAllSubsteps(BGApplication& application);
    void ShowCurrentStateAtOnce();
    void RemoveFinishedParts(u64 now);
    void CollectShownBricks(ShownBricks& shown);
    void QueueBrick(BIBrick* brick, const ActivePart* part, const Matrix3D& base, RenderQueue& queue);
    void BuildOneBrickGeometry(BIBrick* brick, BrickGeometry& geometry);
    void RequestRedraw();

    GeometryCache geometryCache;
    BasicDeque<ActivePart> activeParts;
    bool previewShown = false;
};

// The mode's current picture, moving parts where they are now, into queue.
void RenderSceneSnapshot(BGMode* mode, RenderQueue* queue);

} // namespace VARO
