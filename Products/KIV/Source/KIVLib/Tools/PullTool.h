#pragma once

#include "Base/BasicArray.h"
#include "Base/Geometry/Matrix3D.h"
#include "Base/Geometry/Vector2.h"
#include "Base/Geometry/Vector3.h"
#include "Base/Object.h"
#include "Base/Pair.h"
#include "Base/RefPointer.h"
#include "Base/Types.h"
#include "Base/UpdateObserver.h"
#include "KIVLib/BuildingView/BrickConnectSceneControlTool.h"
#include "PhysicsInterfaces/AnchorPhysicsSolverAnchor.h"
#include "PhysicsInterfaces/InterfacePointer.h"

namespace VARO {

class BaseBrickPhysicsRigidElement;
class PrimitiveElement;
class RigidElement;
class Scene;
class Updater;

// The bodies a pull may move, depth first from rigid through its rigid connections: only
// bodies of flexible parts, and none beyond a body that holds an ordinary brick. Empty
// when rigid itself holds an ordinary brick: then there is nothing to pull.
void CollectPullBodies(BasicArray<BaseBrickPhysicsRigidElement*>& bodies, RigidElement* rigid);

// What the string-pull and click-pull tools share: the bricks of flexible parts are
// pulled by the physics anchor solver, stepped on every heartbeat of the view's control
// manager while a pull runs. A pull runs exactly while the tool listens to that updater;
// the view is modal for that time. The whole motion becomes one undo step when the pull
// ends, none when nothing moved. While the pointer is off the view the pull holds still, so
// that a tool button, which keeps the pull, keeps it where the pointer left the view. Return
// ends the pull and keeps what it moved; Escape gives it up and puts every brick back. Main
// thread only.
class PullTool : public BrickConnectSceneControlTool, public UpdateObserver
{
public:
    // The open hand.
    static constexpr u32 GrabCursor = 4;

    // One string or grab: where it is fastened to the clicked element's rigid element,
    // and where its free end is in the world.
    class Anchor : public Object
    {
    public:
        Anchor(PrimitiveElement* clicked, const Matrix3D& attach, const Matrix3D& target);
        // Detaches the solver anchor, so that the solver forgets it.
        ~Anchor() override;

        // Takes over the caller's reference; null leaves the string without one.
        void AdoptSolverAnchor(AnchorPhysicsSolverAnchor* adopted);
        AnchorPhysicsSolverAnchor* GetSolverAnchor() const { return solverAnchor.Get(); }
        // The fixed end in the world, where the rigid element stands now.
        Vector3 GetAttachPoint() const;

        // Not counted: the view is modal while the pull holds it.
        PrimitiveElement* element;
        // In the coordinates of the element's rigid element.
        Matrix3D attachFrame;
        // A pure translation.
        Matrix3D targetFrame;
        // The grabbed gizmo point in targetFrame's coordinates.
        Vector3 grabOffset;

    private:
        InterfacePointer<AnchorPhysicsSolverAnchor> solverAnchor;
    };

    PullTool();
    ~PullTool() override;

    // Leaves the updater, which ends a running pull.
    void FinalRelease() override;

    bool IsPulling() const { return UpdateObserver::GetSubject() != nullptr; }
    const BasicArray<RefPointer<Anchor>>& GetAnchors() const { return anchors; }
    // Puts every element back where the pull found it and ends the pull without an undo
    // step; nothing when no pull runs.
    void CancelPull();
    // Ends the pull and keeps what it moved, as one undo step; nothing when no pull runs.
    // While the view is modal this is how the user gets out with the work kept: Return in
    // the view, or another tool chosen on the toolbar.
    virtual void FinishPull();

    using BrickConnectSceneControlTool::OnConnect;
    using BrickConnectSceneControlTool::OnDisconnect;
    using UpdateObserver::OnConnect;
    using UpdateObserver::OnDisconnect;
    void OnConnect(BrickConnectSceneControl* view) override;
    void OnConnect(Updater* updater) override;
    void OnDisconnect(Updater* updater) override;
    void OnKeyPressed(Control* control, KeyCode key, u32 modifiers, bool repeat) override;

    void Update() override;

protected:
    // Where a new string or grab takes hold, made by PrepareGrab.
    struct Grab
    {
        // Set once the pointer found an element, even one that may not be pulled.
        PrimitiveElement* element = nullptr;
        RefPointer<Anchor> anchor;
        RigidElement* rigid = nullptr;
        BasicArray<BaseBrickPhysicsRigidElement*> bodies;
        Vector3 rayOrigin;
        Vector3 rayDirection;
    };

    // Picks the element under the point, has its connections that the pull may break
    // re-evaluated and starts the pull when it is not running yet. False when nothing
    // there may be pulled or no solver runs; the anchor is not appended yet.
    bool PrepareGrab(const Vector2& point, Grab& grab);

    // The solver callback of the pull is made when it starts and let go when it ends.
    virtual void CreateSolverCallback(Scene* scene) = 0;
    virtual void ReleaseSolverCallback() = 0;
    virtual bool HasSolverCallback() const = 0;
    // After each heartbeat's step.
    virtual void OnPullStepped() {}
    // One heartbeat's solver step; value is 1 ÷ the milliseconds since the last one. The
    // anchor solver steps by its own time: the value only reaches the solver callback.
    virtual void StepSolver(Scene& scene, float value);

    virtual void BeginPull();
    virtual void EndPull();
    void RecordUndo();
    // Connects to the view's control manager, which runs BeginPull.
    void StartPulling();
    // Leaves the updater, which runs EndPull.
    void StopPulling();
    void ReleaseAnchors();

    BrickConnectSceneControl* GetView() const { return BrickConnectSceneControlTool::GetSubject(); }
    bool IsOwnView(Control* control) const;
    // Whether the view itself lies under the pointer, not a control over it (the toolbar)
    // nor anything beyond it.
    bool IsPointerOverView() const;

    u64 lastTick = 0;
    BasicArray<Pair<PrimitiveElement*, Matrix3D>> startTransforms;
    BasicArray<RefPointer<Anchor>> anchors;
};

} // namespace VARO
