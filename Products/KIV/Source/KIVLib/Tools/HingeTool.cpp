/*
 * Turns the joints of a clicked brick, one connection at a time. A press on the view picks a brick
 * and creates a manipulator for it; pressing the same brick again moves to its next connection.
 * Keyboard turns pass through TurnBy to ApplyAngleDelta, which opens an undo edit at the first
 * turn and keeps using it until EndManipulation commits it and reinserts the moved bricks. The
 * anchor, the manipulator and openUndo describe one selection and have to change together. The
 * edit and the tool refer to each other, so whichever goes first has to tell the other.
 */
#include "KIVLib/Tools/HingeTool.h"

#include "Base/Key.h"
#include "Base/MainUpdater.h"
#include "Connectivity/Brick.h"
#include "Connectivity/ConnectionManipulator.h"
#include "Connectivity/PrimitiveConnectionInfo.h"
#include "Connectivity/PrimitiveConnectionManipulator.h"
#include "Connectivity/PrimitiveElement.h"
#include "Connectivity/PrimitiveRigidElement.h"
#include "Connectivity/RigidConnection.h"
#include "Connectivity/RigidConnectionManipulator.h"
#include "Connectivity/RigidElement.h"
#include "KIVLib/BuildingView/BrickConnectSceneControl.h"
#include "KIVLib/Core/UndoManager.h"
#include "KIVLib/Tools/UndoHingeTool.h"
#include "PhysicsInterfaces/BaseBrickPhysicsRigidElement.h"
#include "PhysicsInterfaces/PhysicsConnection.h"
#include "Render/OpenGLRender/Mesh.h"
#include "Render/OpenGLRender/SelectableMesh.h"
#include "UI/ButtonControl.h"
#include "UI/DialControl.h"
#include "UI/RenderControl.h"
#include "UI/TextInputControl.h"

namespace VARO {

namespace {

RigidElement* RigidOf(PrimitiveElement* element)
{
    if (!element || !element->GetPrimitiveRigidElement())
        return nullptr;
    return element->GetPrimitiveRigidElement()->GetRigidElement();
}

} // namespace

HingeTool::HingeTool()
{
    SetCursor(HingeCursor);
}

HingeTool::~HingeTool()
{
    // The edit can live on in the undo history after the tool is gone, so it must drop its
    // reference. FinalRelease clears openUndo, which keeps this from happening twice.
    if (openUndo)
        openUndo->ForgetTool();
}

void HingeTool::FinalRelease()
{
    for (const RefPointer<TextInputControl>& input : inputs)
    {
        if (input)
            TextInputControlObserver::Disconnect(input.Get());
    }
    if (dial)
        DialControlObserver::Disconnect(dial.Get());
    BrickConnectSceneControlTool::FinalRelease();
    UpdateObserver::Disconnect();
    heldButton = nullptr;
    if (openUndo)
    {
        openUndo->ForgetTool();
        openUndo = nullptr;
    }
    manipulator = nullptr;
}

// State.

PhysicsConnection* HingeTool::GetJoint() const
{
    if (!manipulator || !manipulator->GetRigidConnection())
        return nullptr;
    return manipulator->GetRigidConnection()->GetPhysicsConnection();
}

u32 HingeTool::GetJointType() const
{
    PhysicsConnection* joint = GetJoint();
    return joint ? joint->GetType() : 0;
}

// SelectBrick leaves just one of the two anchors set. A primitive anchor is resolved to its rigid
// element at each call, so it follows the brick into a new one.
RigidElement* HingeTool::GetAnchorRigidElement() const
{
    return anchorRigid ? anchorRigid : RigidOf(anchorPrimitive);
}

// The anchor side is worked out afresh for each turn: unlocking a joint may give the
// clicked brick a new rigid element.
bool HingeTool::ComputeAnchorSide() const
{
    PhysicsConnection* joint = GetJoint();
    RigidElement* anchor = GetAnchorRigidElement();
    // True when the anchor is the element the joint returns for true; it is false also when there
    // is no joint or no anchor.
    return joint && anchor && joint->GetElement(true) == anchor->GetPhysicsElement();
}

// Pressing.

void HingeTool::OnMousePressed(Control* control, const Vector2& point, int button)
{
    u32 set = 0;
    ButtonRole role = Minus;
    if (button == 0 && FindStepButton(control, set, role))
        StartRepeat(control);
    BrickConnectSceneControl* view = GetSceneControl();
    if (button != 0 || !IsAttached() || !view || control != static_cast<Control*>(view))
        return;
    // A press that starts a drag must not also pick, or it would move on to another connection.
    if (manipulator && TryStartDrag(point))
        return;
    PickAt(point);
}

void HingeTool::PickAt(const Vector2& point)
{
    BrickConnectSceneControl* view = GetSceneControl();
    PrimitiveElement* picked = view->PickElement(point, nullptr, false, nullptr, false, BasicArray<RefPointer<Part>>(),
                                                 BasicArray<RefPointer<Part>>());
    RigidElement* rigid = RigidOf(picked);
    // With a primitive anchor the picked element itself must match; with a rigid anchor, any
    // element of that rigid element counts as the same brick.
    const bool sameBrick = anchorPrimitive ? picked == anchorPrimitive : rigid == anchorRigid;
    if (sameBrick)
    {
        // Nothing selected and nothing under the pointer.
        if (!anchorPrimitive && !anchorRigid)
            return;
        MoveToNextConnection();
    }
    else
        SelectBrick(picked, rigid);
    ResetRingMaterials();
    Redraw();
}

void HingeTool::MoveToNextConnection()
{
    bool changed = false;
    // Without a further connection to show, the selection ends here.
    if (!manipulator || !manipulator->Update(&changed))
    {
        EndManipulation();
        ClearSelectionState();
        return;
    }
    if (!changed)
    {
        // Still the same connection: the edit stays open, and its start transforms are enough.
        if (openUndo)
            openUndo->DropSnapshot();
        return;
    }
    EndManipulation();
    if (manipulator->GetRigidConnection())
        ShowConnection();
    else
        ClearSelectionState();
}

void HingeTool::SelectBrick(PrimitiveElement* element, RigidElement* rigid)
{
    // Has to run before the manipulator is replaced, because EndManipulation asks it which
    // elements have moved; with none, no connections would be made for them.
    EndManipulation();
    anchorPrimitive = element;
    anchorRigid = nullptr;
    manipulator = nullptr;
    ResetAngleControls();
    if (element)
        manipulator = PrimitiveConnectionManipulator::Create(element);
    // When the element offers no connection to manipulate, its whole rigid element is tried, and
    // the anchor changes over to match.
    if (!manipulator && rigid)
    {
        anchorPrimitive = nullptr;
        anchorRigid = rigid;
        manipulator = RigidConnectionManipulator::Create(rigid);
    }
    if (!manipulator)
    {
        anchorPrimitive = nullptr;
        anchorRigid = nullptr;
        dragging = false;
        return;
    }
    ShowConnection();
}

void HingeTool::ClearSelectionState()
{
    anchorPrimitive = nullptr;
    anchorRigid = nullptr;
    manipulator = nullptr;
    dragging = false;
    ResetAngleControls();
}

void HingeTool::ShowConnection()
{
    if (PhysicsConnection* joint = GetJoint())
        joint->GetWorldFrame(nullptr, nullptr, &pivot);
    // The ring index is reset before UpdateBallAxis reads it, so a new connection starts with the
    // first axis.
    ringIndex = 0;
    if (!ballRings.IsEmpty())
    {
        activeRingFront = ballRings[0].front;
        activeRingBack = ballRings[0].back;
    }
    UpdateBallAxis();
    DisconnectDial();
    const u32 type = GetJointType();
    if (type == PhysicsConnectionType::Hinge)
        ShowHingeControls();
    else if (type == PhysicsConnectionType::Ball)
        ShowBallControls();
    ConnectDial();
    dragging = false;
}

void HingeTool::OnMouseReleased(Control* control, const Vector2&, int)
{
    // The repeat stops on a release over any control, since the pointer may have left the step
    // button; a drag ends only with a release on the view.
    StopRepeat();
    if (control && control == static_cast<Control*>(GetSceneControl()))
        dragging = false;
}

void HingeTool::OnMouseMoved(Control* control, const Vector2& point)
{
    BrickConnectSceneControl* view = GetSceneControl();
    if (!IsAttached() || !view || control != static_cast<Control*>(view) || !manipulator)
        return;
    if (dragging)
        Drag(point);
    else
        HoverAt(point);
}

void HingeTool::OnKeyPressed(Control* control, KeyCode key, u32 modifiers, bool)
{
    if (!IsAttached() || control != static_cast<Control*>(GetSceneControl()))
        return;
    if (key == Key::RightArrow)
    {
        if (manipulator)
            TurnBy(-ArrowKeyStep);
    }
    else if (key == Key::LeftArrow)
    {
        if (manipulator)
            TurnBy(ArrowKeyStep);
    }
    else if (key == Key::Tab)
    {
        if (modifiers & KeyModifierShift)
            SelectPreviousRing();
        else
            SelectNextRing();
    }
}

// Rings of a ball.

void HingeTool::SelectNextRing()
{
    ringIndex = (ringIndex + 1) % 3;
    dragging = false;
    // The index moves on even when fewer than three rings are loaded, so the axis can still be
    // changed without their meshes.
    if (ringIndex < ballRings.GetSize())
        SelectRing(ballRings[ringIndex].front.Get(), ballRings[ringIndex].back.Get());
    UpdateBallAxis();
}

void HingeTool::SelectPreviousRing()
{
    // Zero is handled apart because subtracting one would leave the range 0 to 2; stepping back
    // therefore goes 0, 2, 1, 0.
    ringIndex = ringIndex == 0 ? 2 : ringIndex - 1;
    dragging = false;
    if (ringIndex < ballRings.GetSize())
        SelectRing(ballRings[ringIndex].front.Get(), ballRings[ringIndex].back.Get());
    UpdateBallAxis();
}

// Keys, Tab, the steps and typed angles use this order; the drag uses the ring order.
void HingeTool::UpdateBallAxis()
{
    PhysicsConnection* joint = GetJoint();
    if (!joint || joint->GetType() != PhysicsConnectionType::Ball)
        return;
    Vector3 a;
    Vector3 b;
    joint->GetLocalFrame(ComputeAnchorSide(), &a, &b, nullptr);
    // The first axis is perpendicular to the two that the joint supplies: with a = (1, 0, 0) and b
    // = (0, 1, 0) it is (0, 0, -1).
    const Vector3 axes[3] = {Cross(b, a).Normalize(), a, b};
    ballAxis = axes[ringIndex % 3];
    Redraw();
}

// Turning.

void HingeTool::TurnBy(float delta)
{
    const u32 type = GetJointType();
    // Other joint types return before ApplyAngleDelta, so they do not leave an undo edit without a
    // turn in the history.
    if (type != PhysicsConnectionType::Hinge && type != PhysicsConnectionType::Ball)
        return;
    ApplyAngleDelta(ComputeAnchorSide(), delta, type == PhysicsConnectionType::Ball ? &ballAxis : nullptr);
}

void HingeTool::ApplyAngleDelta(bool anchorSide, float delta, const Vector3* axis)
{
    BrickConnectSceneControl* view = GetSceneControl();
    // The edit is made before the turn, while the bricks still stand at their start. Later turns
    // find it open, so ten key presses on one connection make one undo step.
    if (!openUndo && view && view->GetUndoManager())
    {
        RefPointer<UndoHingeTool> edit = Make<UndoHingeTool>(view, this);
        openUndo = edit.Get();
        view->GetUndoManager()->Add(edit.Get());
    }
    bool turned = false;
    if (GetJointType() == PhysicsConnectionType::Hinge)
        turned = manipulator->ChangeHinge(anchorSide, delta);
    else if (axis)
        turned = manipulator->ChangeBall(anchorSide, delta, *axis);
    if (turned)
    {
        UpdateConnectingParts();
        Redraw();
    }
    // Runs after a refused turn too, so that the displays do not keep an angle the joint never
    // took.
    RefreshAngleDisplays();
}

void HingeTool::CollectMovingElements(BasicArray<RigidElement*>& out) const
{
    out.Clear();
    if (!manipulator)
        return;
    for (const Scene::ActiveRigidElement& record : manipulator->GetActiveRigidElements())
    {
        out.Append(record.element);
        // Followers are included because they move along with the active element and can meet
        // other bricks as well.
        for (RigidElement* follower : record.followers)
            out.Append(follower);
    }
}

void HingeTool::UpdateConnectingParts()
{
    connectingParts.Clear();
    BrickConnectSceneControl* view = GetSceneControl();
    BasicArray<RigidElement*> moving;
    CollectMovingElements(moving);
    Scene::ConnectionResult result;
    if (view && view->GetConnectionsAt(moving, result))
    {
        for (const PrimitiveConnectionInfo& info : result.connections)
        {
            if (!info.elementA || !info.elementB)
                continue;
            const bool aMoves = moving.Contains(RigidOf(info.elementA));
            const bool bMoves = moving.Contains(RigidOf(info.elementB));
            // Lists the part standing still that a moving one has met. When both sides move,
            // neither is the fixed one and both parts are listed.
            if (!aMoves)
                connectingParts.AppendUnique(RefPointer<Part>(info.elementA->GetPart()));
            else if (!bMoves)
                connectingParts.AppendUnique(RefPointer<Part>(info.elementB->GetPart()));
            else
            {
                connectingParts.AppendUnique(RefPointer<Part>(info.elementA->GetPart()));
                connectingParts.AppendUnique(RefPointer<Part>(info.elementB->GetPart()));
            }
        }
    }
    Redraw();
}

// Closes the open edit and makes the connections the moved bricks found.
void HingeTool::EndManipulation()
{
    // No open edit means nothing was turned since the last one closed, so there are no new
    // connections to make.
    if (!openUndo)
        return;
    // The local reference keeps the edit alive, and openUndo is cleared first, so that an
    // OnElementsChanged set off by the calls below does not commit it a second time.
    RefPointer<UndoHingeTool> edit(openUndo);
    openUndo = nullptr;
    edit->Commit();
    BrickConnectSceneControl* view = GetSceneControl();
    BasicArray<RigidElement*> moving;
    CollectMovingElements(moving);
    Scene::ConnectionResult result;
    if (view && view->GetConnectionsAt(moving, result))
    {
        BasicArray<RefPointer<Brick>> notPlaced;
        view->ReinsertBricks(result, notPlaced);
    }
    connectingParts.Clear();
}

void HingeTool::OnOpenEditUndone(UndoHingeTool* edit)
{
    // Only the open edit is forgotten; the next turn then opens a new one instead of adding to an
    // undone step.
    if (edit == openUndo)
        openUndo = nullptr;
    RefreshAngleDisplays();
}

void HingeTool::ForgetOpenEdit(UndoHingeTool* edit)
{
    if (edit == openUndo)
        openUndo = nullptr;
}

// The structure changed under the selection. The open edit is closed rather than
// dropped, so turns made before keep their undo step.
void HingeTool::OnElementsChanged()
{
    if (openUndo)
    {
        // EndManipulation is not used here, since it would go through the manipulator to rigid
        // elements that the change may have removed.
        RefPointer<UndoHingeTool> edit(openUndo);
        openUndo = nullptr;
        edit->Commit();
    }
    anchorPrimitive = nullptr;
    anchorRigid = nullptr;
    manipulator = nullptr;
    dragging = false;
    connectingParts.Clear();
    ResetAngleControls();
}

// Attachment.

void HingeTool::OnConnect(BrickConnectSceneControl* view)
{
    BrickConnectSceneControlTool::OnConnect(view);
    if (!view)
        return;
    view->ClearSelection();
    if (anglePanel)
        anglePanel->SetParent(view, nullptr);
    ResetAngleControls();
}

void HingeTool::OnDisconnect(BrickConnectSceneControl* view)
{
    if (manipulator)
    {
        // The moved bricks are reinserted through the view, so this must happen before the base
        // class detaches from it.
        EndManipulation();
        manipulator = nullptr;
        anchorPrimitive = nullptr;
        anchorRigid = nullptr;
        ResetAngleControls();
        Redraw();
    }
    dragging = false;
    // A step button held down at this moment may never report its release once the panel has left
    // the view.
    StopRepeat();
    if (anglePanel)
        anglePanel->SetParent(nullptr, nullptr);
    BrickConnectSceneControlTool::OnDisconnect(view);
}

} // namespace VARO
