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
// connections (one undo step); otherwise everything goes back. Detaching the tool or
// Escape also puts everything back.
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
    // Settles the grab: true when the connections were made, false when everything went back.
    bool CommitOrRevert();
    void RefreshHighlighted();

    BasicArray<RefPointer<PrimitiveElement>> highlighted;
    RefPointer<SingleMesh> wireCubeMesh;
    InterfacePointer<ClickPullSolverCallback> callback;
};

} // namespace VARO
