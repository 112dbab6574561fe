/*
 * Lets the user pick two connection features of a hinged assembly and runs the scene's solver to
 * bring them together. Mouse moves fill hoveredFeatures; a first press copies it to firstFeatures,
 * a second to secondFeatures, and ChooseSecond then looks for a pair that can connect and starts
 * the solver. While the tool is connected as an update observer, which is what IsRunning tests,
 * Update steps the solver until it is accepted, fails or runs out of time. A running alignment
 * ends through LeaveRunning, which lifts the modal state; startTransforms, taken before the solver
 * starts, serves the undo step of a success.
 */
#include "KIVLib/Tools/HingeAlignTool.h"

#include "Base/Clock.h"
#include "Base/Color.h"
#include "Base/ObjectFactory.h"
#include "ConnectionFields/ConnectionFieldKind.h"
#include "ConnectionFields/ConnectionFieldPlanar.h"
#include "ConnectionFields/ConnectionPoint.h"
#include "Connectivity/PrimitiveElement.h"
#include "Connectivity/PrimitiveRigidElement.h"
#include "Connectivity/RigidElement.h"
#include "KIVLib/BuildingView/BrickConnectSceneControl.h"
#include "KIVLib/Widgets/KIVControlMaking.h"
#include "KIVLib/Core/UndoManager.h"
#include "KIVLib/BuildingView/UndoMoveSnapshot.h"
#include "PhysicsInterfaces/MoveTogetherPhysicsSolver.h"
#include "PhysicsInterfaces/PhysicsScene.h"
#include "Render/OpenGLRender/DecalMaterial.h"
#include "Render/OpenGLRender/MaterialColor.h"
#include "Render/OpenGLRender/Mesh.h"
#include "Render/OpenGLRender/Render.h"
#include "Render/OpenGLRender/Texture.h"
#include "Render/OpenGLRender/VertexBuffer.h"
#include "UI/ControlManager.h"

#include <algorithm>

namespace VARO {

namespace {

constexpr const char* AlignMarkerFolder = "Graphics/EditScreen/";
constexpr float HoveredMarkerAlpha = 0.5f;

RigidElement* OwningRigidElement(const PrimitiveElement* element)
{
    if (!element || !element->GetPrimitiveRigidElement())
        return nullptr;
    return element->GetPrimitiveRigidElement()->GetRigidElement();
}

// Both lists hold the same features, in any order.
bool HoldSameFeatures(const HingeAlignTool::FeatureList& a, const HingeAlignTool::FeatureList& b)
{
    // With equal sizes, finding each feature of b in a is enough, as long as neither list holds a
    // feature twice.
    if (a.GetSize() != b.GetSize())
        return false;
    for (const Scene::Feature& feature : b)
    {
        const bool found = std::any_of(a.begin(), a.end(), [&](const Scene::Feature& other) {
            return HingeAlignTool::IsSameFeature(feature, other);
        });
        if (!found)
            return false;
    }
    return true;
}

// These kinds alone can be hovered and therefore chosen, although FindAlignablePair also accepts
// hinge, ball and fixed fields.
bool IsAlignableFieldKind(u32 kind)
{
    return kind == ConnectionFieldKind::Planar || kind == ConnectionFieldKind::Axle;
}

// Two features of one hinged assembly that are not rigidly joined, whose fields accept
// each other.
bool IsAlignablePair(const Scene::Feature& a, const Scene::Feature& b)
{
    if (!a.field || !b.field)
        return false;
    RigidElement* rigidA = OwningRigidElement(a.element);
    RigidElement* rigidB = OwningRigidElement(b.element);
    // Two features of one rigid element have no joint between them that could bring them closer,
    // and features of different hinged assemblies are not linked by hinges at all.
    if (!rigidA || !rigidB || rigidA == rigidB || !rigidA->GetHingedElement() ||
        rigidA->GetHingedElement() != rigidB->GetHingedElement())
        return false;
    return a.field->CanConnectAt(a.index, b.field, b.index);
}

Scene::MoveTogetherTarget MoveTogetherTargetOf(const Scene::Feature& feature)
{
    return Scene::MoveTogetherTarget{feature.element, feature.field, feature.index, feature.transformation};
}

bool IsStudFeature(const Scene::Feature& feature)
{
    const ConnectionFieldPlanar* grid = ConnectionField::As<ConnectionFieldPlanar>(feature.field);
    // The index is checked against the point count before the point is read, since a feature may
    // come from any kind of field.
    return grid && feature.index < grid->GetPointCount() &&
           (grid->GetPoint(feature.index).flags & ConnectionPoint::StudFlag) != 0;
}

RefPointer<VertexBuffer> CreateAlignMarkerSquare(Render* render)
{
    ObjectFactory* factory = render ? render->GetObjectFactory() : nullptr;
    if (!factory)
        return nullptr;
    VertexBuffer::CreateArgs args;
    args.vertexCount = 4;
    args.indexCount = 4;
    args.textureCoordinateComponents.Append(2);
    const RefPointer<VertexBuffer> square = factory->Make<VertexBuffer>(&args);
    if (!square)
        return nullptr;
    // A 4 × 4 square lying in the local x-z plane.
    const float positions[] = {-2.0f, 0.0f, -2.0f, 2.0f, 0.0f, -2.0f, -2.0f, 0.0f, 2.0f, 2.0f, 0.0f, 2.0f};
    const float coordinates[] = {0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f};
    // As a triangle strip the four indices give the triangles 0-1-2 and 1-2-3, which together
    // cover the square.
    const u32 indices[] = {0, 1, 2, 3};
    square->SetPrimitiveType(VertexBuffer::kTriangleStrip);
    if (!square->SetPositions(positions, 0, 4, 0) || !square->SetTextureCoordinates(coordinates, 0) ||
        !square->SetIndices(indices, 0, 4, 0))
        return nullptr;
    return square;
}

} // namespace

HingeAlignTool::HingeAlignTool() = default;

HingeAlignTool::~HingeAlignTool() = default;

// A tool released in the middle of an alignment must not leave the view modal or the
// solver running.
void HingeAlignTool::FinalRelease()
{
    // IsRunning reads the update observer's subject, so this test has to come before the
    // Disconnect below; afterwards it would be false and the solver would not be stopped.
    if (IsRunning())
        AbandonAlignment();
    UpdateObserver::Disconnect();
    BrickConnectSceneControlTool::FinalRelease();
}

// Resources.

bool HingeAlignTool::Initialize(Render* render, BrickConnectSceneManager*)
{
    const RefPointer<VertexBuffer> square = CreateAlignMarkerSquare(render);
    if (!square)
        return false;
    firstMarker = CreateMarker(render, square.Get(), "H-A_arrowCircle1.png");
    if (!firstMarker)
        return false;
    secondMarker = CreateMarker(render, square.Get(), "H-A_arrowCircle2.png");
    if (!secondMarker)
        return false;
    failedMarker = CreateMarker(render, square.Get(), "H-A_arrowCircle2B.png");
    return bool(failedMarker);
}

RefPointer<SingleMesh> HingeAlignTool::CreateMarker(Render* render, VertexBuffer* square, const char* picture)
{
    String path(AlignMarkerFolder);
    path += picture;
    const RefPointer<Texture> texture = KIVControlMaking::LoadTexture(path, render);
    if (!texture)
        return nullptr;
    MaterialColor colors;
    colors.diffuse = colors.ambient = colors.specular = colors.emissive = Color(1.0f, 1.0f, 1.0f, 1.0f);
    const RefPointer<Material> material = Make<DecalMaterial>(colors, texture.Get());
    return Make<SingleMesh>(material.Get(), square);
}

// Attachment.

void HingeAlignTool::OnConnect(BrickConnectSceneControl* view)
{
    BrickConnectSceneControlTool::OnConnect(view);
    if (view)
        view->ClearSelection();
    SetCursor(AlignCursor);
}

void HingeAlignTool::OnDisconnect(BrickConnectSceneControl* view)
{
    // The redraw, the stopping of the solver and the end of the modal state all go through the
    // view, so they come before the base class detaches from it.
    if (!firstFeatures.IsEmpty() || !secondFeatures.IsEmpty() || !hoveredFeatures.IsEmpty())
        Redraw();
    if (IsRunning())
        AbandonAlignment();
    ClearChoices();
    hoveredFeatures.Clear();
    SetCursor(AlignCursor);
    BrickConnectSceneControlTool::OnDisconnect(view);
}

// Features under the pointer.

void HingeAlignTool::UpdateHoveredFeatures(const Vector2& point)
{
    BrickConnectSceneControl* view = GetSceneControl();
    if (!view)
        return;
    FeatureList picked;
    view->PickSamePlaceFeatures(point, picked);
    FeatureList result;
    for (const Feature& feature : picked)
    {
        if (feature.field && IsAlignableFieldKind(feature.field->GetKind()))
            result.Append(feature);
    }
    // An unchanged hover returns early, which spares the pair search and a redraw on most small
    // pointer movements.
    if (HoldSameFeatures(hoveredFeatures, result))
        return;
    // Only what can be aligned with the first choice lights up.
    if (!firstFeatures.IsEmpty() && !result.IsEmpty() && !FindAlignablePair(firstFeatures, result, nullptr))
        result.Clear();
    hoveredFeatures = result;
    Redraw();
}

void HingeAlignTool::UpdateHoveredFeaturesAtMouse()
{
    BrickConnectSceneControl* view = GetSceneControl();
    if (view && view->GetManager())
        UpdateHoveredFeatures(view->GetManager()->GetLocalMousePosition(view));
}

void HingeAlignTool::RepickIfPointerOverView()
{
    BrickConnectSceneControl* view = GetSceneControl();
    if (view && view->IsMouseInside())
        UpdateHoveredFeaturesAtMouse();
}

void HingeAlignTool::OnMouseMoved(Control*, const Vector2& point)
{
    UpdateHoveredFeatures(point);
}

// Bricks can move under a resting pointer, also during an alignment, so the hover is picked again
// without waiting for a mouse move.
void HingeAlignTool::OnElementsMoved()
{
    RepickIfPointerOverView();
}

void HingeAlignTool::OnElementsChanged()
{
    // The lists hold pointers to elements and fields that the change may have removed. They are
    // emptied before the new pick, which would otherwise compare its result with them and filter
    // it by the old first choice.
    firstFeatures.Clear();
    secondFeatures.Clear();
    hoveredFeatures.Clear();
    SetCursor(AlignCursor);
    RepickIfPointerOverView();
}

// The criterion.

bool HingeAlignTool::IsSameFeature(const Feature& a, const Feature& b)
{
    return a.element == b.element && a.field == b.field && a.index == b.index && a.transformation == b.transformation;
}

bool HingeAlignTool::FindAlignablePair(const FeatureList& first, const FeatureList& second, FeaturePair* out)
{
    // Axles of differing type parity (an axle into a hole) rank above axles of equal parity.
    const FeaturePair* differingParity = nullptr;
    const FeaturePair* equalParity = nullptr;
    FeaturePair candidates[2];
    for (const Feature& a : first)
    {
        for (const Feature& b : second)
        {
            if (!IsAlignablePair(a, b))
                continue;
            // The kind is taken from the first feature alone; CanConnectAt has already confirmed
            // that the second field accepts it.
            const u32 kind = a.field->GetKind();
            if (kind == ConnectionFieldKind::Planar || kind == ConnectionFieldKind::Hinge ||
                kind == ConnectionFieldKind::Ball || kind == ConnectionFieldKind::Fixed)
            {
                // A pair of these kinds ends the search at once, even when axle pairs were found
                // earlier in the lists.
                if (out)
                    *out = FeaturePair{a, b};
                return true;
            }
            if (kind != ConnectionFieldKind::Axle)
                continue;
            // The lowest bit of the exclusive or tells whether the parities differ: types 4 and 5
            // give 1 and differ, types 4 and 6 give 2, whose lowest bit is 0, and count as equal.
            if (((a.field->GetType() ^ b.field->GetType()) & 1) != 0)
            {
                // A later pair overwrites an earlier one of the same rank, so the last one found
                // wins.
                candidates[0] = FeaturePair{a, b};
                differingParity = &candidates[0];
            }
            else
            {
                candidates[1] = FeaturePair{a, b};
                equalParity = &candidates[1];
            }
        }
    }
    const FeaturePair* best = differingParity ? differingParity : equalParity;
    if (!best)
        return false;
    // The hover test passes null here, as it needs just the yes or no.
    if (out)
        *out = *best;
    return true;
}

// Clicks.

void HingeAlignTool::OnMousePressed(Control*, const Vector2&, int button)
{
    // Presses are ignored while the solver runs, because the choices on display are the ones it is
    // working on.
    if (button != 0 || IsRunning())
        return;
    if (hoveredFeatures.IsEmpty())
    {
        // A press on empty space takes back the choices made so far; without a first choice there
        // is nothing to take back.
        if (firstFeatures.IsEmpty())
            return;
        ClearChoices();
        Redraw();
        SetCursor(AlignCursor);
        return;
    }
    if (firstFeatures.IsEmpty())
    {
        // The whole list of features at that place is kept, since which of them fits is known only
        // once the second choice is made.
        firstFeatures = hoveredFeatures;
        failed = false;
        Redraw();
        SetCursor(SecondChoiceCursor);
        return;
    }
    // A second choice can be replaced only after a failed attempt; the first choice stays in place
    // for the retry.
    if (!secondFeatures.IsEmpty() && !failed)
        return;
    ChooseSecond();
}

void HingeAlignTool::ChooseSecond()
{
    secondFeatures = hoveredFeatures;
    FeaturePair pair;
    // No solver has been started at this point, so marking the failure is all that is needed.
    if (!FindAlignablePair(firstFeatures, secondFeatures, &pair))
    {
        failed = true;
        Redraw();
        return;
    }
    // StartAlignment stores the start transforms before it asks the solver, so a refusal has to
    // drop them again here.
    if (!StartAlignment(pair))
    {
        failed = true;
        UpdateHoveredFeaturesAtMouse();
        startTransforms.Clear();
        Redraw();
    }
}

bool HingeAlignTool::StartAlignment(const FeaturePair& pair)
{
    BrickConnectSceneControl* view = GetSceneControl();
    Scene* scene = view ? view->GetScene() : nullptr;
    ControlManager* controls = view ? view->GetManager() : nullptr;
    if (!scene || !controls)
        return false;
    // Must be read before the solver moves anything, because FinishAlignment works out the undo
    // step from these transforms.
    view->GetElementTransforms(startTransforms);
    // The scene keeps the solver as its active one for as long as it runs.
    if (!scene->SolveMoveTogether(MoveTogetherTargetOf(pair.first), MoveTogetherTargetOf(pair.second)))
        return false;
    // The modal state and the observer connection are set only after the solver has agreed to
    // start, and LeaveRunning takes both back.
    controls->SetModal(true, view);
    UpdateObserver::Connect(static_cast<Updater*>(controls));
    const u64 now = Clock::NowMilliseconds();
    lastTick = now;
    carry = 0;
    deadline = now + TimeLimitMilliseconds;
    failed = false;
    Redraw();
    return true;
}

// Stepping.

void HingeAlignTool::Update()
{
    BrickConnectSceneControl* view = GetSceneControl();
    Scene* scene = view ? view->GetScene() : nullptr;
    if (!scene)
    {
        AbandonAlignment();
        return;
    }
    // A step period of zero would divide by zero below, so it counts as one millisecond.
    const u64 period = std::max<u32>(stepPeriod, 1);
    const u64 now = Clock::NowMilliseconds();
    // Time that does not fill a whole step is carried to the next heartbeat. With a period of 5, a
    // heartbeat after 17 ms makes 3 steps and carries 2; the next one 13 ms later has 15 and makes
    // 3 steps with nothing left.
    const u64 elapsed = now - lastTick + carry;
    carry = elapsed % period;
    lastTick = now;
    // Bounds the work of one heartbeat, so that a slow solver does not block the interface. After
    // a pause of 600 ms, 120 steps are due; at 2 ms a step the loop returns after the 51st, at 102
    // ms, and the other 69 are dropped.
    const u64 tickEnd = now + tickBudget;
    for (u64 steps = elapsed / period; steps > 0; --steps)
    {
        const u32 status = scene->RunSolver(1.0f);
        // The step's notifications may have ended the alignment already.
        if (!IsRunning())
            return;
        if (status == SolverStatus::Accepted)
        {
            // IsRunning is already false and the view no longer modal when FinishAlignment picks
            // again and adds the undo step.
            LeaveRunning();
            FinishAlignment();
            return;
        }
        // Any status other than accepted or running counts as failure. StopSolver is not called
        // here, unlike at the deadline below, where the solver is still running.
        if (status != SolverStatus::Running)
        {
            FailAlignment();
            return;
        }
        const u64 current = Clock::NowMilliseconds();
        // The deadline is tested after a step, so a step that reaches acceptance late still counts
        // as a success.
        if (current > deadline)
        {
            scene->StopSolver(false);
            FailAlignment();
            return;
        }
        // Out of time for this tick: what is left is dropped, not carried.
        if (current > tickEnd)
            return;
    }
}

// Shared by success, failure and abandonment. It does not stop the solver; callers that end a
// solver still at work do that first.
void HingeAlignTool::LeaveRunning()
{
    UpdateObserver::Disconnect();
    BrickConnectSceneControl* view = GetSceneControl();
    if (view && view->GetManager())
        view->GetManager()->SetModal(false, view);
}

// Also called when the view or its scene is gone, so each is tested and the tool's own state is
// reset in any case.
void HingeAlignTool::AbandonAlignment()
{
    BrickConnectSceneControl* view = GetSceneControl();
    if (view && view->GetScene())
        view->GetScene()->StopSolver(false);
    startTransforms.Clear();
    LeaveRunning();
}

// The choices stay, so that the warning marker shows.
void HingeAlignTool::FailAlignment()
{
    LeaveRunning();
    failed = true;
    UpdateHoveredFeaturesAtMouse();
    startTransforms.Clear();
    Redraw();
}

void HingeAlignTool::FinishAlignment()
{
    // The choices go before the new pick, because UpdateHoveredFeatures would otherwise still
    // limit the hover to what fits the old first choice.
    ClearChoices();
    SetCursor(AlignCursor);
    UpdateHoveredFeaturesAtMouse();
    BrickConnectSceneControl* view = GetSceneControl();
    ElementTransforms moved;
    // When the view reports no transforms for the comparison, the list stays empty and no undo
    // step is added.
    if (view)
        view->GetElementTransformsOf(startTransforms, moved);
    startTransforms.Clear();
    // The snapshot puts the moved elements back where they stood.
    if (!moved.IsEmpty() && view && view->GetUndoManager())
        view->GetUndoManager()->Add(Make<UndoMoveSnapshot>(view, moved, false).Get());
    Redraw();
}

// The failed flag is left alone: drawing reads it only while there is a second choice, and the
// next first choice resets it.
void HingeAlignTool::ClearChoices()
{
    firstFeatures.Clear();
    secondFeatures.Clear();
}

// Markers.

void HingeAlignTool::OnRenderOverlay(Render* render)
{
    if (!render)
        return;
    // Before the first choice the hover is drawn half transparent in the first marker, as a
    // preview of what a press would choose.
    if (firstFeatures.IsEmpty())
    {
        render->SetAlpha(HoveredMarkerAlpha);
        DrawFeatureMarker(hoveredFeatures, firstMarker.Get(), render);
    }
    else
    {
        render->SetAlpha(1.0f);
        DrawFeatureMarker(firstFeatures, firstMarker.Get(), render);
        if (secondFeatures.IsEmpty())
        {
            // Right after the first press the pointer still rests on the chosen feature, and a
            // second marker there would cover the first.
            if (!HoldSameFeatures(hoveredFeatures, firstFeatures))
            {
                render->SetAlpha(HoveredMarkerAlpha);
                DrawFeatureMarker(hoveredFeatures, secondMarker.Get(), render);
            }
        }
        else if (!failed)
            DrawFeatureMarker(secondFeatures, secondMarker.Get(), render);
        else if (HoldSameFeatures(hoveredFeatures, secondFeatures))
            DrawFeatureMarker(secondFeatures, failedMarker.Get(), render);
        else
        {
            // Once the pointer leaves the failed choice, its warning circle fades and the new
            // candidate shows beside it in the second marker.
            render->SetAlpha(HoveredMarkerAlpha);
            DrawFeatureMarker(secondFeatures, failedMarker.Get(), render);
            DrawFeatureMarker(hoveredFeatures, secondMarker.Get(), render);
        }
    }
    // The alpha belongs to the render and would otherwise carry over into whatever is drawn next.
    render->SetAlpha(1.0f);
}

void HingeAlignTool::DrawFeatureMarker(const FeatureList& features, SingleMesh* mesh, Render* render)
{
    if (features.IsEmpty() || !mesh)
        return;
    // The features of a list were picked at the same place, so the first one stands for all and a
    // single marker is drawn.
    const Feature& feature = features[0];
    RigidElement* rigid = OwningRigidElement(feature.element);
    if (!rigid)
        return;
    Matrix3D body;
    rigid->GetWorldTransformation(body);
    Matrix3D marker;
    GetFeatureMarkerTransform(feature, marker);
    // The marker transform is relative to the rigid element, so the element's world transformation
    // goes on the left. Reading it at each draw keeps the marker on a brick that the solver is
    // turning.
    render->SetWorldMatrix(body * marker);
    render->EnableBlending(true);
    render->EnableLighting(false);
    render->SetDepthWrite(false);
    // The marker is a flat square without a back, so culling would make it vanish when seen from
    // the other side.
    render->SetCullMode(Render::kCullNone);
    mesh->BeginDraw(render);
    mesh->Draw(render, 0.0f, true);
    render->DrawVertexBuffer();
    mesh->EndDraw(render);
    // The states are set back to fixed values, not to those found on entry.
    render->EnableBlending(false);
    render->EnableLighting(true);
    render->SetDepthWrite(true);
    render->SetCullMode(Render::kCullBack);
}

void HingeAlignTool::GetFeatureMarkerTransform(const Feature& feature, Matrix3D& out)
{
    out = Matrix3D();
    const PrimitiveElement* element = feature.element;
    if (!element || !feature.field)
        return;
    // The chain runs from the outside in: primitive rigid element, element, field, then the
    // feature's own transformation. An element without a primitive rigid element starts the chain
    // itself.
    Matrix3D inRigid = element->GetStoredTransformation();
    if (const PrimitiveRigidElement* group = element->GetPrimitiveRigidElement())
        inRigid = group->GetTransformation() * inRigid;
    out = inRigid * feature.field->GetTransformation() * feature.transformation;
    if (IsStudFeature(feature))
    {
        Matrix3D lift;
        lift.SetTranslationMatrix(Vector3(0.0f, StudMarkerLift, 0.0f));
        // Multiplying on the right moves the marker along the feature's own y axis, so on a tilted
        // brick it still rises out of the stud and not straight up in the world.
        out = out * lift;
    }
}

} // namespace VARO
