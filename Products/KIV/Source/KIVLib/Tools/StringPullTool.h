#pragma once

#include "Base/Geometry/Vector2.h"
#include "Base/Geometry/Vector3.h"
#include "Base/RefPointer.h"
#include "Base/Types.h"
#include "Connectivity/StringPullSolverCallback.h"
#include "KIVLib/Tools/PullTool.h"
#include "PhysicsInterfaces/InterfacePointer.h"

namespace VARO {

class BrickConnectSceneManager;
class Render;
class SingleMesh;
class VertexBuffer;

// Moves the bricks of flexible parts by strings. A click on such a brick fastens a string
// at the clicked point; its free end carries a three-axis gizmo. Dragging a gizmo axis
// moves the free end along it (across it while Space is held) and the anchor solver pulls
// the brick after it; near an axle of another brick the solver callback aligns one of the
// pulled brick's axles into it. Delete removes the selected string. The pull starts with
// the first string and ends, kept as one undo step, when the tool is detached or Return is
// pressed; Escape gives it up.
class StringPullTool : public PullTool
{
public:
    static constexpr s32 NoAnchor = -1;
    static constexpr u32 NoAxis = 3;

    StringPullTool();
    ~StringPullTool() override;

    // Makes the string line and the gizmo; false only when the renderer makes no line.
    bool Initialize(Render* render, BrickConnectSceneManager* sceneManager);

    s32 GetSelectedAnchor() const { return selectedAnchor; }
    u32 GetSelectedAxis() const { return selectedAxis; }
    StringPullSolverCallback* GetCallback() const { return callback.Get(); }

    using PullTool::OnConnect;
    using PullTool::OnDisconnect;
    void OnDisconnect(BrickConnectSceneControl* view) override;
    void OnRenderOverlay(Render* render) override;
    void OnMouseMoved(Control* control, const Vector2& point) override;
    void OnMousePressed(Control* control, const Vector2& point, int button) override;
    void OnKeyPressed(Control* control, KeyCode key, u32 modifiers, bool repeat) override;

protected:
    // Whether Space is held now, as the window's record of held keys says.
    virtual bool IsSpaceHeld() const;

    void CreateSolverCallback(Scene* scene) override;
    void ReleaseSolverCallback() override;
    bool HasSolverCallback() const override { return bool(callback); }
    void EndPull() override;

private:
    // The gizmo axis under the point: the nearest hit, earlier strings and axes first on a tie.
    bool SelectGizmoAxis(const Vector3& origin, const Vector3& direction);
    void AddString(const Vector2& point);
    void DragFreeEnd(const Vector2& point);
    void RemoveSelectedString();
    void DrawStrings(Render* render);
    static void DrawMesh(Render* render, SingleMesh& mesh);

    s32 selectedAnchor = NoAnchor;
    u32 selectedAxis = NoAxis;
    RefPointer<SingleMesh> axesMesh;
    RefPointer<VertexBuffer> lineVertexBuffer;
    RefPointer<SingleMesh> lineMesh;
    InterfacePointer<StringPullSolverCallback> callback;
};

} // namespace VARO
