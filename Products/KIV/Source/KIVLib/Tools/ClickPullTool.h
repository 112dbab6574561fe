#pragma once

#include "Base/BasicArray.h"
#include "Base/Geometry/Vector2.h"
#include "Base/RefPointer.h"
#include "Base/Types.h"
#include "Connectivity/ClickPullSolverCallback.h"
#include "KIVLib/Tools/PullTool.h"
#include "PhysicsInterfaces/InterfacePointer.h"

namespace VARO {

class BrickConnectSceneManager;
class PrimitiveElement;
class Render;
class SingleMesh;

// Carries one brick of a flexible part with the pointer. A first click grabs the brick at
// the clicked point and the anchor solver pulls that point towards the pointer, while the
// solver callback looks along the pointer ray for a feature of another brick that one of
// the grabbed brick's nearby features can go into. Where the pulled bricks would connect,
// the elements of those connections are boxed in green. A second click ends the pull:
// when the anchor met its constraints the moved bricks are inserted again with their new
// connections (one undo step); otherwise everything goes back. Return ends the pull too,
// connecting as the second click does but keeping the bricks where they are when they
// connect to nothing. The grab follows the pointer only while it is over the view: on its way
// to a tool button, which keeps the pull, the pointer leaves the bricks where they were.
// Detaching the tool or Escape puts everything back.
class ClickPullTool : public PullTool
{
public:
    // How many solver steps of 1/60 s a second click waits for the grab to settle.
    static constexpr u32 ReleaseTries = 20;

    ClickPullTool();
    ~ClickPullTool() override;

    bool Initialize(Render* render, BrickConnectSceneManager* sceneManager);

    ClickPullSolverCallback* GetCallback() const { return callback.Get(); }
    const BasicArray<RefPointer<PrimitiveElement>>& GetHighlighted() const { return highlighted; }

    using PullTool::OnConnect;
    using PullTool::OnDisconnect;
    void OnDisconnect(BrickConnectSceneControl* view) override;
    void OnRender(const Matrix3D& world, Render* render, RenderQueue* queue, RenderQueue* brickQueue) override;
    void OnMouseMoved(Control* control, const Vector2& point) override;
    void OnMousePressed(Control* control, const Vector2& point, int button) override;
    void OnKeyPressed(Control* control, KeyCode key, u32 modifiers, bool repeat) override;
    void FinishPull() override;

protected:
    void CreateSolverCallback(Scene* scene) override;
    void ReleaseSolverCallback() override;
    bool HasSolverCallback() const override { return bool(callback); }
    void OnPullStepped() override;
    // The grab's status as the solver callback tells it: 0 still moving, 1 came to rest
    // without meeting its constraints, 2 constraints met; 1 without a callback.
    virtual int GetPullStatus() const;
    // The connections the pulled bricks would make where they stand, as the callback finds them.
    virtual void GetPullConnections(Scene::ConnectionResult& connections) const;

private:
    void GrabAt(const Vector2& point);
    void ReleaseGrab();
    // Gives the grab up to 20 more steps (none unless mayStep) to meet its constraints and,
    // once it meets them, inserts the pulled bricks again with their new connections. False
    // when it came to rest or ran out of steps without meeting them; the bricks are left
    // where they are.
    bool SettleAndConnect(bool mayStep);
    void PutEverythingBack();
    // Lets go of the grab and ends the pull, which records what moved as one undo step.
    void EndGrab();
    void RefreshHighlighted();

    BasicArray<RefPointer<PrimitiveElement>> highlighted;
    RefPointer<SingleMesh> wireCubeMesh;
    InterfacePointer<ClickPullSolverCallback> callback;
};

} // namespace VARO
