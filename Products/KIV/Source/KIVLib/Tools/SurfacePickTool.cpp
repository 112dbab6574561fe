/*
 * Tracks which surface of which element lies under the mouse and turns a press and release on the
 * same surface into a click. Mouse moves, attaching and scene changes lead to UpdateHover, which
 * picks, filters through IsSurfacePickable and calls UpdateHighlight when the pair has changed.
 * That rebuilds the list of highlight pieces, which OnRender then puts on the overlay queue, while
 * Update pulses their shared material. Derived classes hook in through OnPressed, OnSurfaceClicked
 * and UpdateHighlight. Stored elements are dropped in OnElementsChanged before it picks again.
 */
#include "KIVLib/Tools/SurfacePickTool.h"

#include "Base/Clock.h"
#include "BrickDatabase/BrickDatabase.h"
#include "BrickDatabase/Primitive.h"
#include "Connectivity/Part.h"
#include "Connectivity/PrimitiveElement.h"
#include "KIVLib/BuildingView/BrickConnectSceneControl.h"
#include "KIVLib/BuildingView/BrickConnectSceneManager.h"
#include "Render/OpenGLRender/RenderQueue.h"
#include "UI/ControlManager.h"

namespace VARO {

SurfacePickTool::SurfacePickTool(bool flag, bool map) : BrickConnectSceneControlTool(flag), mapSurfaces(map) {}

SurfacePickTool::~SurfacePickTool() = default;

void SurfacePickTool::FinalRelease()
{
    UpdateObserver::Disconnect();
    highlight.Clear();
    BrickConnectSceneControlTool::FinalRelease();
}

bool SurfacePickTool::Initialize(Render* /*render*/, BrickConnectSceneManager* manager)
{
    sceneManager = manager;
    SetRedrawRequest(true);
    RefPointer<Material> inner;
    if (manager && manager->GetUseShaders(BrickConnectSceneManager::kBuildingViewKind))
    {
        inner = manager->CreateShadedMaterial(0, SurfacePickerMaterial::DefaultDescription(),
                                              BrickConnectSceneManager::kColorChangeKind);
        // Without shaders a null inner material is accepted and the picker material still gets
        // made; failing here means that shaders are in use but the material could not be created.
        if (!inner)
            return false;
    }
    pickerMaterial = Make<SurfacePickerMaterial>(inner.Get());
    return true;
}

bool SurfacePickTool::IsFromAttachedView(Control* control) const
{
    return IsAttached() && control && control == static_cast<Control*>(GetSceneControl());
}

PrimitiveElement* SurfacePickTool::PickSurface(const Vector2& point, int& surface)
{
    surface = -1;
    BrickConnectSceneControl* view = GetSceneControl();
    if (!view)
        return nullptr;
    PrimitiveElement* element = view->PickElement(point, nullptr, false, &surface, mapSurfaces,
                                                  BasicArray<RefPointer<Part>>(), BasicArray<RefPointer<Part>>());
    // A miss yields -1 whatever the view wrote, so no caller sees a surface without an element.
    if (!element)
        surface = -1;
    return element;
}

void SurfacePickTool::OnConnect(BrickConnectSceneControl* view)
{
    BrickConnectSceneControlTool::OnConnect(view);
    UpdateHoverAtMouse();
}

// Repeats the hover test without a mouse event, for when the scene changes or the tool is attached
// under a mouse that stands still.
void SurfacePickTool::UpdateHoverAtMouse()
{
    BrickConnectSceneControl* view = GetSceneControl();
    if (!IsAttached() || !view || !view->IsMouseInside() || !view->GetManager())
        return;
    UpdateHover(view->GetManager()->GetLocalMousePosition(view));
}

void SurfacePickTool::OnDisconnect(BrickConnectSceneControl* view)
{
    // The press is forgotten before OnReleased runs, so detaching in mid-press ends it without a
    // click.
    pressedElement = nullptr;
    pressedSurface = -1;
    if (pressed)
    {
        OnReleased();
        pressed = false;
    }
    if (hoverElement)
    {
        // The redraw is asked for while the view is still attached, to get the highlight off the
        // screen.
        RedrawView();
        hoverElement = nullptr;
    }
    hoverSurface = -1;
    ClearHighlight();
    UpdateObserver::Disconnect();
    BrickConnectSceneControlTool::OnDisconnect(view);
}

void SurfacePickTool::OnRender(const Matrix3D& world, Render* /*render*/, RenderQueue* overlayQueue,
                               RenderQueue* /*sceneQueue*/)
{
    if (!hoverElement || !overlayQueue)
        return;
    // The element's own transformation is applied first, then the world matrix.
    for (const HighlightPiece& piece : highlight)
        overlayQueue->Add(piece.first.Get(), piece.second * world, 0.0f, 1, 1.0f);
}

void SurfacePickTool::OnElementsMoved()
{
    UpdateHoverAtMouse();
}

void SurfacePickTool::OnElementsChanged()
{
    // With the pressed element dropped, the coming release makes no click but still calls
    // OnReleased.
    pressedElement = nullptr;
    pressedSurface = -1;
    // The hovered element may be gone: look again rather than keep a stale pair.
    if (hoverElement)
    {
        hoverElement = nullptr;
        hoverSurface = -1;
        UpdateHighlight();
    }
    UpdateHoverAtMouse();
}

void SurfacePickTool::OnMouseLeave(Control* control, const Vector2& /*point*/)
{
    if (!IsFromAttachedView(control) || !hoverElement)
        return;
    hoverElement = nullptr;
    hoverSurface = -1;
    UpdateHighlight();
}

void SurfacePickTool::OnMouseMoved(Control* control, const Vector2& point)
{
    if (IsFromAttachedView(control))
        UpdateHover(point);
}

void SurfacePickTool::OnMousePressed(Control* control, const Vector2& point, int button)
{
    if (!IsFromAttachedView(control) || button != Control::PrimaryButton)
        return;
    // Null on empty space; OnPressed runs all the same, so a derived tool can react to a press on
    // nothing.
    pressedElement = PickSurface(point, pressedSurface);
    OnPressed();
    pressed = true;
}

void SurfacePickTool::OnMouseReleased(Control* control, const Vector2& point, int button)
{
    if (!IsFromAttachedView(control) || button != Control::PrimaryButton)
        return;
    if (pressedElement)
    {
        int surface = -1;
        PrimitiveElement* element = PickSurface(point, surface);
        // Sliding off before the release cancels the click. The pressed pair is cleared after the
        // call, since OnSurfaceClicked reads it.
        if (element == pressedElement && surface == pressedSurface && IsSurfacePickable(element, surface))
            OnSurfaceClicked();
        pressedElement = nullptr;
        pressedSurface = -1;
    }
    OnReleased();
    pressed = false;
}

void SurfacePickTool::UpdateHover(const Vector2& point)
{
    int surface = -1;
    PrimitiveElement* element = PickSurface(point, surface);
    const bool pickable = element && IsSurfacePickable(element, surface);
    PrimitiveElement* accepted = pickable ? element : nullptr;
    // An unchanged hover ends here, so moving within one surface does not rebuild the highlight.
    if (accepted == hoverElement && surface == hoverSurface)
        return;
    hoverElement = accepted;
    hoverSurface = surface;
    UpdateHighlight();
}

void SurfacePickTool::ClearHighlight()
{
    highlight.Clear();
}

void SurfacePickTool::RedrawView()
{
    InvalidateView();
}

// Falls back to white when the part, the database or the material's properties are not to be had.
Color SurfacePickTool::GetSurfaceColour(PrimitiveElement* element, int surface) const
{
    Part* part = element ? element->GetPart() : nullptr;
    BrickDatabase* database = sceneManager ? sceneManager->GetBrickDatabase() : nullptr;
    MaterialManual::Properties properties;
    if (part && database && surface >= 0 && static_cast<u32>(surface) < part->GetNumberOfMaterials() &&
        database->GetMaterialProperties(part->GetMaterial(static_cast<u32>(surface)), properties))
        return properties.color;
    return Color(1.0f, 1.0f, 1.0f, 1.0f);
}

// Appends to out without clearing it, and the pieces share the one material, so a colour change
// reaches them all at once.
void SurfacePickTool::CollectPieces(PrimitiveElement* element, int surface, Material* material,
                                    BasicArray<HighlightPiece>& out) const
{
    Part* part = element ? element->GetPart() : nullptr;
    Primitive* primitive = part ? part->GetPrimitive() : nullptr;
    if (!primitive || !sceneManager || surface < 0 || part->IsFlexible())
        return;
    // Flexible parts draw from meshes skinned per frame, which no piece here stands for:
    // they are left without a highlight.
    Matrix3D transformation;
    element->GetTransformation(transformation);
    BasicArray<u32> groups;
    // The table maps geometry groups to surfaces, and several groups may share one: with [0, 1,
    // 0], surface 0 collects groups 0 and 2. An empty table means that the surface number is the
    // group number.
    const BasicArray<u32>& redirect = primitive->GetSubMaterialRedirectTable();
    if (redirect.IsEmpty())
        groups.Append(static_cast<u32>(surface));
    for (u32 k = 0; k < redirect.GetSize(); ++k)
    {
        if (redirect[k] == static_cast<u32>(surface))
            groups.Append(k);
    }
    for (u32 group : groups)
    {
        VertexBuffer* geometry = sceneManager->GetPartGeometry(primitive, group);
        if (!geometry)
            continue;
        out.Append(HighlightPiece{Make<SingleMesh>(material, geometry), transformation});
    }
}

void SurfacePickTool::UpdateHighlight()
{
    ClearHighlight();
    // Comes before the early return, so that the old highlight also vanishes when nothing is
    // hovered any more.
    RedrawView();
    if (!hoverElement)
    {
        UpdateObserver::Disconnect();
        return;
    }
    BrickConnectSceneControl* view = GetSceneControl();
    // The update link is held just while something is hovered, so an idle tool causes no constant
    // redraws.
    if (view && view->GetManager())
        UpdateObserver::Connect(view->GetManager());
    if (!pickerMaterial)
        return;
    pickerMaterial->SetBaseColour(SurfacePickerMaterial::BaseColourFor(GetSurfaceColour(hoverElement, hoverSurface)),
                                  Clock::NowMilliseconds());
    CollectPieces(hoverElement, hoverSurface, pickerMaterial.Get(), highlight);
}

void SurfacePickTool::Update()
{
    if (!IsAttached() || !pickerMaterial)
        return;
    pickerMaterial->Pulse(Clock::NowMilliseconds());
    RedrawView();
}

} // namespace VARO
