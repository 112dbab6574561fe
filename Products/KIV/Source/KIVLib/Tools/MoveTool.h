#pragma once

#include "Base/BasicArray.h"
#include "Base/Geometry/Matrix3D.h"
#include "Base/Geometry/Vector2.h"
#include "Base/Geometry/Vector3.h"
#include "Base/PreferencesObserver.h"
#include "Base/RefPointer.h"
#include "Base/Types.h"
#include "Connectivity/ClickStickCastSimpleUtility.h"
#include "Connectivity/Part.h"
#include "KIVLib/BuildingView/BrickConnectSceneControlTool.h"
#include "KIVLib/BuildingView/BrickMeshSet.h"
#include "KIVLib/BuildingView/SceneManagerBrickMeshSource.h"
#include "KIVLib/Core/UndoAction.h"

namespace VARO {

class BrickConnect;
class BrickConnectSceneManager;
class PrimitiveElement;
class Render;
class Scene;
class SimpleSound;
class SingleMesh;

// Moves bricks along one axis of a grabbed brick, or within the plane across that axis
// while Space is held. A press on a brick and a short drag take the selection (and the
// grabbed brick) out of the model and show a three-axis gizmo at the grabbed point; a press
// on one of the gizmo's handles and a drag then slide the bricks, each step snapped by the
// click-and-stick cast. Releasing places nothing: the move is committed when the tool is
// detached, and undo before that puts the bricks back. Main thread only.
class MoveTool : public BrickConnectSceneControlTool,
                 public PreferencesObserver,
                 public ClickStickCastSimpleUtility
{
public:
    // Stands for a move on the undo stack until the move is committed, so that undo gives
    // the move up. It records no inverse.
    class UndoSetContent : public UndoAction
    {
    public:
        // Neither is counted: the move drops this step before either can go.
        UndoSetContent(BrickConnectSceneManager* sceneManager, MoveTool* tool);

        void Execute() override;

    private:
        BrickConnectSceneManager* sceneManager;
        MoveTool* tool;
    };

    enum MoveState : u32
    {
        Idle = 0,
        Moving = 1,
    };
    static constexpr u32 NoAxis = 3;
    static constexpr u32 CarryCursor = 101;

    explicit MoveTool(BrickConnectSceneManager* sceneManager);
    ~MoveTool() override;

    void FinalRelease() override;

    // False when the physics makes no scene for the moved bricks.
    bool Initialize(Render* render, BrickConnectSceneManager* sceneManager);

    // Takes the parts' bricks out of the model, grabbed at grabPoint on grabElement.
    void PickUp(const BasicArray<RefPointer<Part>>& parts, PrimitiveElement* grabElement,
                const Vector3& grabPoint, bool grabbedElementOnly);
    // Puts the moved bricks into the model: where the last cast joined them, else back
    // where they were taken from.
    void FinishMove();

    u32 GetMoveState() const { return moveState; }
    u32 GetAxis() const { return axis; }
    const Matrix3D& GetDragFrame() const { return dragFrame; }
    const Matrix3D& GetShownPlacement() const { return shownPlacement; }
    Scene* GetContentScene() const { return contentScene.Get(); }
    const BasicArray<RefPointer<Part>>& GetTargetParts() const { return targetParts; }
    bool HasPendingUndo() const { return pendingUndo != nullptr; }

    using BrickConnectSceneControlTool::OnConnect;
    using BrickConnectSceneControlTool::OnDisconnect;
    using PreferencesObserver::OnConnect;
    using PreferencesObserver::OnDisconnect;
    void OnConnect(BrickConnectSceneControl* view) override;
    void OnDisconnect(BrickConnectSceneControl* view) override;
    void OnRender(const Matrix3D& world, Render* render, RenderQueue* queue,
                  RenderQueue* brickQueue) override;
    void OnRenderOverlay(Render* render) override;
    void OnElementsChanged() override;

    void OnMouseMoved(Control* control, const Vector2& point) override;
    void OnMousePressed(Control* control, const Vector2& point, int button) override;
    void OnMouseReleased(Control* control, const Vector2& point, int button) override;

    void OnPreferenceChanged(const String& key) override;

protected:
    // Whether Space is held now, as the window's record of held keys says.
    virtual bool IsSpaceHeld() const;

private:
    BrickConnectSceneControl* GetView() const { return BrickConnectSceneControlTool::GetSubject(); }
    bool IsOwnViewWithLeftButton(Control* control) const;
    void ChooseAxisHandle(const Vector2& point);
    void StartMove(const Vector2& point);
    void DragAlongAxis(const Vector2& point);
    void CastAtDragFrame();
    void BeginContentCast(PrimitiveElement* grabElement, bool grabbedElementOnly);
    void PutContentBack();
    void DropPendingUndo();
    void DrawGizmo(Render* render);

    BrickConnectSceneManager* sceneManager;
    u32 moveState = Idle;
    PrimitiveElement* grabbedElement = nullptr;
    Vector2 pressPosition;
    Vector3 grabPoint;
    Matrix3D shownPlacement;
    Matrix3D dragFrame;
    Vector3 axisGrabPoint;
    u32 axis = NoAxis;
    BasicArray<RefPointer<Part>> targetParts;
    RefPointer<SingleMesh> wireCubeMesh;
    BrickConnectSceneControl* pickupSource = nullptr;
    RefPointer<BrickConnect> brickConnect;
    RefPointer<Render> render;
    RefPointer<Scene> contentScene;
    // Loaded like the click-and-stick tool's; a move makes no sound.
    RefPointer<SimpleSound> dropSound;
    RefPointer<SingleMesh> axesMesh;
    SceneManagerBrickMeshSource meshSource;
    BrickMeshSet contentMeshes;
    RefPointer<UndoSetContent> pendingUndo;
};

} // namespace VARO
