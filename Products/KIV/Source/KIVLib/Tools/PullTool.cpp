/*
 * Lets the physics solver move flexible parts and turns the result into one undo step. PrepareGrab
 * picks an element, collects the bodies and connects to the view's control manager; that
 * connection runs BeginPull, each heartbeat runs Update, and the disconnection runs EndPull.
 * startTransforms spans the pull: BeginPull fills it, CancelPull writes it back, and RecordUndo
 * compares against it and empties it. CancelPull and FinishPull both release the anchors before
 * they disconnect.
 */
#include "KIVLib/Tools/PullTool.h"

#include "Base/Clock.h"
#include "Base/Key.h"
#include "Connectivity/Part.h"
#include "Connectivity/PrimitiveElement.h"
#include "Connectivity/PrimitiveRigidElement.h"
#include "Connectivity/RigidElement.h"
#include "Connectivity/Scene.h"
#include "Connectivity/UpdatePulledElementConnections.h"
#include "KIVLib/BuildingView/BrickConnectSceneControl.h"
#include "KIVLib/Core/UndoManager.h"
#include "KIVLib/BuildingView/UndoMoveSnapshot.h"
#include "PhysicsInterfaces/BaseBrickPhysicsRigidElement.h"
#include "UI/ControlManager.h"

#include <algorithm>

namespace VARO {

namespace {

// The first tick of a pull counts as one frame at 60 per second.
constexpr u64 FirstTickMilliseconds = 16;

// One part made of a single element is enough to make the whole rigid element ordinary: parts of
// 12 and 1 elements give true, parts of 12 and 5 give false. Elements without a part are passed
// over.
bool HoldsOrdinaryBrick(RigidElement* rigid)
{
    for (const RefPointer<PrimitiveRigidElement>& welded : rigid->GetPrimitiveRigidElements())
    {
        for (const RefPointer<PrimitiveElement>& element : welded->GetPrimitiveElements())
        {
            const Part* part = element->GetPart();
            if (part && part->GetElements().GetSize() == 1)
                return true;
        }
    }
    return false;
}

RigidElement* RigidElementOf(PrimitiveElement* element)
{
    PrimitiveRigidElement* welded = element ? element->GetPrimitiveRigidElement() : nullptr;
    return welded ? welded->GetRigidElement() : nullptr;
}

Matrix3D TranslationTo(const Vector3& point)
{
    Matrix3D matrix;
    matrix.SetTranslation(point);
    return matrix;
}

} // namespace

void CollectPullBodies(BasicArray<BaseBrickPhysicsRigidElement*>& bodies, RigidElement* rigid)
{
    // Depth first without recursion: a long chain of flexible parts must not run out of stack.
    BasicArray<RigidElement*> pending;
    pending.Append(rigid);
    while (!pending.IsEmpty())
    {
        RigidElement* next = pending.GetLast();
        pending.RemoveLast();
        if (!next || HoldsOrdinaryBrick(next))
            continue;
        BaseBrickPhysicsRigidElement* body = next->GetPhysicsElement();
        // bodies doubles as the list of visited ones. Connections can lead back to where the walk
        // came from or form rings, and without this test the loop would not end.
        if (!body || bodies.Contains(body))
            continue;
        bodies.Append(body);
        // Pushed from the last to the first, since the stack hands back the newest: connections A,
        // B, C are then taken up as A, B, C. The index counts down from the size and subtracts
        // one, as an unsigned i would never fall below zero.
        const auto& connections = next->GetConnections();
        for (u32 i = connections.GetSize(); i > 0; --i)
            pending.Append(connections.GetKey(i - 1));
    }
}

// A string or grab.

PullTool::Anchor::Anchor(PrimitiveElement* clicked, const Matrix3D& attach, const Matrix3D& target)
    : element(clicked), attachFrame(attach), targetFrame(target)
{
}

PullTool::Anchor::~Anchor()
{
    if (solverAnchor)
        solverAnchor->Remove();
}

void PullTool::Anchor::AdoptSolverAnchor(AnchorPhysicsSolverAnchor* adopted)
{
    solverAnchor = InterfacePointer<AnchorPhysicsSolverAnchor>::Adopt(adopted);
}

Vector3 PullTool::Anchor::GetAttachPoint() const
{
    Matrix3D rigidWorld;
    if (RigidElement* rigid = RigidElementOf(element))
        rigid->GetWorldTransformation(rigidWorld);
    return attachFrame.GetTranslation() * rigidWorld;
}

// The tool.

PullTool::PullTool() = default;

PullTool::~PullTool() = default;

void PullTool::FinalRelease()
{
    // Disconnecting runs EndPull, which calls the subclass's ReleaseSolverCallback. In ~PullTool
    // the subclass is already destroyed and its override out of reach, so a running pull has to
    // end here.
    UpdateObserver::Disconnect();
    BrickConnectSceneControlTool::FinalRelease();
}

void PullTool::OnConnect(BrickConnectSceneControl* view)
{
    BrickConnectSceneControlTool::OnConnect(view);
    if (view)
        view->ClearSelection();
    SetCursor(GrabCursor);
}

bool PullTool::IsOwnView(Control* control) const
{
    return control && GetView() && control == static_cast<Control*>(GetView());
}

bool PullTool::IsPointerOverView() const
{
    BrickConnectSceneControl* view = GetView();
    const ControlManager* manager = view ? view->GetManager() : nullptr;
    if (!manager)
        return false;
    // As the manager finds the control the pointer is over: the first that takes the mouse.
    const Control* under = manager->GetControlAt(manager->GetMousePosition());
    // A control that does not take the mouse passes the question to its parent, and so on up. When
    // none takes it, the result is null and the view does not count as under the pointer.
    while (under && !(under->GetInteractionFlags() & Control::InteractionMouse))
        under = under->GetParent();
    return under && (under == view || under->IsDescendantOf(view));
}

void PullTool::OnKeyPressed(Control* control, KeyCode key, u32, bool)
{
    // The view is modal while a pull runs, and no shortcut reaches past it: these keys are
    // the ways out that do not need another tool.
    if (!IsOwnView(control))
        return;
    if (key == Key::Escape)
        CancelPull();
    else if (key == Key::Return || key == Key::NumpadEnter)
        FinishPull();
}

void PullTool::CancelPull()
{
    if (!IsPulling())
        return;
    // Stopping the pull runs callbacks, so this reference keeps the tool alive until the method
    // returns.
    const RefPointer<PullTool> self(this);
    // Has to come before StopPulling: EndPull compares the elements with startTransforms, finds
    // none moved and so adds no undo step, then empties the list.
    if (BrickConnectSceneControl* view = GetSceneControl())
        view->SetElementTransforms(startTransforms, false);
    ReleaseAnchors();
    StopPulling();
}

void PullTool::FinishPull()
{
    if (!IsPulling())
        return;
    const RefPointer<PullTool> self(this);
    ReleaseAnchors();
    StopPulling();
}

bool PullTool::PrepareGrab(const Vector2& point, Grab& grab)
{
    BrickConnectSceneControl* view = GetView();
    float length = 0.0f;
    view->GetPickRay(point, grab.rayOrigin, grab.rayDirection, length);
    grab.rayDirection.Normalize();
    Vector3 hit;
    PrimitiveElement* element = grab.element = view->PickElement(point, &hit, true, nullptr, false, BasicArray<RefPointer<Part>>(),
                                                  BasicArray<RefPointer<Part>>());
    if (!element)
        return false;
    // Connections to other parts that no longer hold are dropped before the bodies are
    // collected, so that the pull can take them apart.
    UpdatePulledElementConnections(element);
    grab.rigid = RigidElementOf(element);
    if (!grab.rigid)
        return false;
    CollectPullBodies(grab.bodies, grab.rigid);
    if (grab.bodies.IsEmpty())
        return false;
    // BeginPull runs inside this call, so whether the subclass has its solver callback can be
    // asked right after. Without one the pull is ended again at once, which also lifts the modal
    // state.
    StartPulling();
    if (!HasSolverCallback())
    {
        StopPulling();
        return false;
    }
    Matrix3D elementWorld;
    element->GetTransformation(elementWorld);
    const Matrix3D target = TranslationTo(hit * elementWorld);
    Matrix3D rigidWorld;
    grab.rigid->GetWorldTransformation(rigidWorld);
    Matrix3D toRigid;
    toRigid.Invert(rigidWorld);
    grab.anchor = Make<Anchor>(element, toRigid * target, target);
    return true;
}

// The pull.

void PullTool::StartPulling()
{
    BrickConnectSceneControl* view = GetView();
    if (view && view->GetManager())
        UpdateObserver::Connect(view->GetManager());
}

void PullTool::StopPulling()
{
    UpdateObserver::Disconnect();
}

void PullTool::OnConnect(Updater*)
{
    BeginPull();
}

void PullTool::OnDisconnect(Updater*)
{
    EndPull();
}

void PullTool::BeginPull()
{
    BrickConnectSceneControl* view = GetSceneControl();
    if (!view)
        return;
    if (ControlManager* manager = view->GetManager())
        manager->SetModal(true, view);
    startTransforms.Clear();
    view->GetElementTransforms(startTransforms);
    CreateSolverCallback(view->GetScene());
    lastTick = Clock::NowMilliseconds() - FirstTickMilliseconds;
}

void PullTool::EndPull()
{
    // Let go even when the view is gone; the rest needs the view, and without it no undo step is
    // recorded.
    ReleaseSolverCallback();
    BrickConnectSceneControl* view = GetSceneControl();
    if (!view)
        return;
    if (Scene* scene = view->GetScene())
        scene->StopSolver(false);
    RecordUndo();
    if (ControlManager* manager = view->GetManager())
        manager->SetModal(false, view);
    InvalidateView();
}

void PullTool::Update()
{
    const u64 now = Clock::NowMilliseconds();
    // At least a millisecond: two ticks within one would divide by zero.
    const u32 elapsed = std::max<u32>(static_cast<u32>(now - lastTick), 1);
    // Advanced even when the tick is skipped below, so time off the view does not pile up: after
    // five seconds away, a tick 16 milliseconds after the last one still passes 1 / 16 = 0.0625,
    // not 0.0002.
    lastTick = now;
    BrickConnectSceneControl* view = GetSceneControl();
    Scene* scene = view ? view->GetScene() : nullptr;
    if (!scene || !IsPointerOverView())
        return;
    StepSolver(*scene, 1.0f / static_cast<float>(elapsed));
    OnPullStepped();
}

void PullTool::StepSolver(Scene& scene, float value)
{
    // The scene tells its observers once that the elements moved.
    scene.RunSolver(value);
}

void PullTool::RecordUndo()
{
    BrickConnectSceneControl* view = GetSceneControl();
    BasicArray<Pair<PrimitiveElement*, Matrix3D>> moved;
    if (view)
        view->GetElementTransformsOf(startTransforms, moved);
    // Emptied with or without an undo manager: the list holds plain pointers to elements, which
    // must not outlast the pull.
    startTransforms.Clear();
    UndoManager* history = view ? view->GetUndoManager() : nullptr;
    if (!moved.IsEmpty() && history)
        history->Add(Make<UndoMoveSnapshot>(view, moved, false).Get());
}

void PullTool::ReleaseAnchors()
{
    // The solver anchors are detached while the strings go, the last first.
    while (!anchors.IsEmpty())
        anchors.RemoveLast();
}

} // namespace VARO
