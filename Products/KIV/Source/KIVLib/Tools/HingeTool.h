#pragma once

#include "Base/BasicArray.h"
#include "Base/Geometry/Plane.h"
#include "Base/Geometry/Vector3.h"
#include "Base/RefPointer.h"
#include "Base/Types.h"
#include "Base/UpdateObserver.h"
#include "KIVLib/BuildingView/BrickConnectSceneControlTool.h"
#include "UI/DialControlObserver.h"
#include "UI/TextInputControlObserver.h"

namespace VARO {

class BrickConnectSceneManager;
class ButtonControl;
class ConnectionManipulator;
class ControlManager;
class DialControl;
class Material;
class PhysicsConnection;
class PrimitiveElement;
class Render;
class RenderControl;
class RigidElement;
class SelectableMesh;
class SingleMesh;
class TextInputControl;
class Texture;
class UndoHingeTool;
struct Rect;

// Turns the movable connections of the model: hinges (one angle) and ball joints (three).
// A click on a brick selects its first movable connection and a click on the same brick
// the next one. The connection turns by dragging a ring, by the arrow keys, by the
// minus/plus buttons, by the dial and its angle buttons, or by typing an angle. Every
// change of one selected connection is one undo step.
class HingeTool : public BrickConnectSceneControlTool,
                  public DialControlObserver,
                  public TextInputControlObserver,
                  public UpdateObserver
{
public:
    static constexpr u32 HingeCursor = 107;
    static constexpr float RingRadius = 2.0f;
    static constexpr float ArrowKeyStep = 0.31415927f;
    static constexpr float DegreesPerRadian = 57.295776f;
    static constexpr float RadiansPerDegree = 0.017453292f;
    static constexpr u64 RepeatDelayMilliseconds = 750;
    static constexpr u64 RepeatIntervalMilliseconds = 50;

    // One ring: the outward band and the inward one.
    struct CylinderPair
    {
        RefPointer<SelectableMesh> front;
        RefPointer<SelectableMesh> back;
    };

    // The eight looks of a band, in the order their materials are made.
    enum RingLook : u32
    {
        Arrow,
        ArrowBack,
        ArrowHighlight,
        ArrowHighlightBack,
        Selected,
        SelectedBack,
        SelectedHighlight,
        SelectedHighlightBack,
        RingLookCount
    };

    HingeTool();
    ~HingeTool() override;

    void FinalRelease() override;

    // Builds the rings, boxes and the angle panel; false when a picture or mesh cannot be made.
    bool Initialize(ControlManager* controls, BrickConnectSceneManager* sceneManager);

    // The scripts' minus/plus buttons and angle inputs: set 1 serves a hinge, all three a ball.
    void SetMinusButton(ButtonControl* button) { SetMinusButton(0, button); }
    void SetPlusButton(ButtonControl* button) { SetPlusButton(0, button); }
    void SetTextInputControl(TextInputControl* input) { SetTextInputControl(0, input); }
    void SetMinusButton2(ButtonControl* button) { SetMinusButton(1, button); }
    void SetPlusButton2(ButtonControl* button) { SetPlusButton(1, button); }
    void SetTextInputControl2(TextInputControl* input) { SetTextInputControl(1, input); }
    void SetMinusButton3(ButtonControl* button) { SetMinusButton(2, button); }
    void SetPlusButton3(ButtonControl* button) { SetPlusButton(2, button); }
    void SetTextInputControl3(TextInputControl* input) { SetTextInputControl(2, input); }

    // Turns the selected hinge, or the ball about the active axis, by delta radians.
    void TurnBy(float delta);
    void SelectNextRing();
    void SelectPreviousRing();

    // The selected connection's joint type (1 hinge, 5 ball), 0 without one.
    u32 GetJointType() const;
    ConnectionManipulator* GetManipulator() const { return manipulator.Get(); }
    RigidElement* GetAnchorRigidElement() const;
    PrimitiveElement* GetAnchorPrimitive() const { return anchorPrimitive; }
    UndoHingeTool* GetOpenEdit() const { return openUndo; }
    u32 GetRingIndex() const { return ringIndex; }
    bool IsDragging() const { return dragging; }
    const Vector3& GetPivot() const { return pivot; }
    const Vector3& GetBallAxis() const { return ballAxis; }
    const BasicArray<RefPointer<Part>>& GetConnectingParts() const { return connectingParts; }
    DialControl* GetDial() const { return dial.Get(); }
    RenderControl* GetAnglePanel() const { return anglePanel.Get(); }
    const BasicArray<RefPointer<Control>>& GetAngleButtons() const { return angleButtons; }
    SelectableMesh* GetHingeRingFront() const { return hingeRingFront.Get(); }
    SelectableMesh* GetHingeRingBack() const { return hingeRingBack.Get(); }
    const BasicArray<CylinderPair>& GetBallRings() const { return ballRings; }
    SelectableMesh* GetActiveRingFront() const { return activeRingFront.Get(); }
    Material* GetRingMaterial(RingLook look) const;
    Control* GetHeldButton() const { return heldButton.Get(); }

    // The ring grab test: the ray meets the ring's plane (normal axis through pivot) at
    // planePoint; ringPoint is the ring point nearest to it; the ring counts as hit when
    // the ray passes the tangent plane at ringPoint within half the radius and 0.2 of it.
    static bool HitsRing(const Vector3& origin, const Vector3& direction, const Vector3& pivot, const Vector3& axis,
                         float radius, Vector3* planePoint, Vector3* ringPoint);
    // The turn that carries `from` onto `to` about `axis`, both unit vectors in the ring's
    // plane; exactly 0 and pi near the ends, never NaN.
    static float AngleBetween(const Vector3& from, const Vector3& to, const Vector3& axis);

    // UndoHingeTool's hooks.
    void OnOpenEditUndone(UndoHingeTool* edit);
    void ForgetOpenEdit(UndoHingeTool* edit);

    // Building view.
    void OnConnect(BrickConnectSceneControl* view) override;
    void OnDisconnect(BrickConnectSceneControl* view) override;
    void OnRender(const Matrix3D& world, Render* render, RenderQueue* overlayQueue,
                  RenderQueue* sceneQueue) override;
    void OnRenderOverlay(Render* render) override;
    void OnElementsChanged() override;

    // Controls.
    void OnMouseMoved(Control* control, const Vector2& point) override;
    void OnMousePressed(Control* control, const Vector2& point, int button) override;
    void OnMouseReleased(Control* control, const Vector2& point, int button) override;
    void OnMouseClicked(Control* control, const Vector2& point, int button) override;
    void OnMouseLeave(Control* control, const Vector2& point) override;
    void OnKeyPressed(Control* control, KeyCode key, u32 modifiers, bool repeat) override;
    void OnAngleChanged(DialControl* dial, float newAngle, float oldAngle) override;
    void OnTextEntered(TextInputControl* input) override;
    void Update() override;

private:
    enum ButtonRole : u32
    {
        Minus,
        Plus
    };

    // Selection (HingeTool.cpp).
    void PickAt(const Vector2& point);
    void MoveToNextConnection();
    void SelectBrick(PrimitiveElement* element, RigidElement* rigid);
    void ShowConnection();
    void ClearSelectionState();
    PhysicsConnection* GetJoint() const;
    bool ComputeAnchorSide() const;
    void UpdateBallAxis();
    void ApplyAngleDelta(bool anchorSide, float delta, const Vector3* axis);
    void UpdateConnectingParts();
    void CollectMovingElements(BasicArray<RigidElement*>& out) const;
    void EndManipulation();
    void Redraw() { InvalidateView(); }

    // Rings and boxes (HingeToolRings.cpp).
    bool CreateRings(Render* render, BrickConnectSceneManager* sceneManager);
    void GetWorldBallAxes(Vector3 axes[3]) const;
    bool TryStartDrag(const Vector2& point);
    bool TryStartHingeDrag(const Vector3& origin, const Vector3& direction);
    bool TryStartBallDrag(const Vector3& origin, const Vector3& direction);
    void Drag(const Vector2& point);
    void HoverAt(const Vector2& point);
    void HoverHinge(const Vector3& origin, const Vector3& direction);
    void HoverBall(const Vector3& origin, const Vector3& direction);
    void SelectRing(SelectableMesh* front, SelectableMesh* back);
    void ResetRingMaterials();
    void SetLook(const CylinderPair& ring, RingLook front);
    void SetHingeLook(RingLook front);
    bool IsActiveRing(const CylinderPair& ring) const { return ring.front == activeRingFront; }
    void DrawRing(const Vector3& axis, SelectableMesh* band, Render* render, bool isFront);

    // Angle panel and inputs (HingeToolAnglePanel.cpp).
    bool CreateAnglePanel(ControlManager* controls);
    void AddAngleButton(ControlManager* controls, float degrees, const Vector2& position, Texture* atlas,
                        const Rect& up, const Rect& over, const Rect& down);
    void SetMinusButton(u32 set, ButtonControl* button);
    void SetPlusButton(u32 set, ButtonControl* button);
    void SetTextInputControl(u32 set, TextInputControl* input);
    void ResetAngleControls();
    void ShowHingeControls();
    void ShowBallControls();
    void RefreshAngleDisplays();
    void ConnectDial();
    void DisconnectDial();
    void StepBall(u32 set, ButtonRole role);
    bool FindStepButton(Control* control, u32& set, ButtonRole& role) const;
    void StartRepeat(Control* button);
    void StopRepeat();
    static void EnableButton(ButtonControl* button, bool enable);
    static void ShowAngle(TextInputControl* input, float radians);
    // The typed angle in degrees; false when the field holds no number.
    static bool ReadTypedDegrees(TextInputControl* input, float& degrees);

    RefPointer<ConnectionManipulator> manipulator;
    RigidElement* anchorRigid = nullptr;
    PrimitiveElement* anchorPrimitive = nullptr;
    UndoHingeTool* openUndo = nullptr;
    u32 ringIndex = 0;
    bool dragging = false;
    Plane dragPlane;
    float dragStartAngle = 0.0f;
    Vector3 dragReference;
    Vector3 pivot;
    Vector3 ballAxis;
    float ringRadius = RingRadius;

    RefPointer<DialControl> dial;
    RefPointer<RenderControl> anglePanel;
    BasicArray<RefPointer<Control>> angleButtons;

    RefPointer<SingleMesh> anchorBoxMesh;
    BasicArray<RefPointer<Part>> connectingParts;
    RefPointer<SingleMesh> connectingBoxMesh;
    RefPointer<SelectableMesh> activeRingFront;
    RefPointer<SelectableMesh> activeRingBack;
    RefPointer<SelectableMesh> hingeRingFront;
    RefPointer<SelectableMesh> hingeRingBack;
    BasicArray<CylinderPair> ballRings;
    RefPointer<Material> ringMaterials[RingLookCount];

    static constexpr u32 SetCount = 3;
    RefPointer<ButtonControl> minusButtons[SetCount];
    RefPointer<ButtonControl> plusButtons[SetCount];
    RefPointer<TextInputControl> inputs[SetCount];

    RefPointer<Control> heldButton;
    u64 repeatInterval = RepeatIntervalMilliseconds;
    u64 repeatDelay = RepeatDelayMilliseconds;
    bool repeatFirst = true;
    u64 repeatLast = 0;
    // Whether repeatLast holds a time yet; a clock may well read 0.
    bool repeatTimed = false;
};

} // namespace VARO
