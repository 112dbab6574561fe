/*
 * Connects picking a surface with a chooser control that shows its decorations. IsSurfacePickable
 * asks the chooser which surfaces have any, OnMousePressed remembers the position, and
 * OnSurfaceClicked aims the chooser at the pressed surface and places it there. Initialize must
 * succeed before anything can be picked, and the chooser is hidden whenever the tool is
 * disconnected or the elements change.
 */
#include "KIVLib/Tools/DecorationTool.h"

#include "KIVLib/BuildingView/BrickConnectSceneControl.h"
#include "UI/RenderControlManager.h"

namespace VARO {

namespace {

// Where the tools' pop-ups open, relative to the press.
const Vector2 kChooserOffset(-10.0f, -10.0f);

} // namespace

DecorationTool::DecorationTool() : SurfacePickTool(false, false)
{
    SetCursor(kCursor);
}

DecorationTool::~DecorationTool() = default;

void DecorationTool::FinalRelease()
{
    HideChooser();
    control = nullptr;
    SurfacePickTool::FinalRelease();
}

bool DecorationTool::Initialize(Control* sceneControl, ControlManager* controlManager,
                                BrickConnectSceneManager* scenes)
{
    auto* renderManager = dynamic_cast<RenderControlManager*>(controlManager);
    if (!SurfacePickTool::Initialize(renderManager ? renderManager->GetRender() : nullptr, scenes))
        return false;
    control = Make<DecorationToolControl>(controlManager, scenes, kChooserColumns);
    return control->CreateSkin(sceneControl, nullptr);
}

void DecorationTool::HideChooser()
{
    // The chooser does not exist before Initialize or after FinalRelease, and hiding is then a
    // no-op.
    if (control)
        control->SetVisible(false);
}

void DecorationTool::OnConnect(BrickConnectSceneControl* view)
{
    SurfacePickTool::OnConnect(view);
    if (GetSceneControl())
        GetSceneControl()->ClearSelection();
}

void DecorationTool::OnDisconnect(BrickConnectSceneControl* view)
{
    HideChooser();
    SurfacePickTool::OnDisconnect(view);
}

void DecorationTool::OnElementsChanged()
{
    SurfacePickTool::OnElementsChanged();
    HideChooser();
}

void DecorationTool::OnMousePressed(Control* sender, const Vector2& point, int button)
{
    // Stored before the base class handles the press, so whatever it sets off already sees the new
    // position.
    pressPosition = point;
    SurfacePickTool::OnMousePressed(sender, point, button);
}

bool DecorationTool::IsSurfacePickable(PrimitiveElement* element, int surface)
{
    // The sign is checked before the cast, as -1 would otherwise become the huge index 4294967295.
    return control && surface >= 0 && control->HasDecorations(element, static_cast<u32>(surface));
}

void DecorationTool::OnSurfaceClicked()
{
    PrimitiveElement* element = GetPressedElement();
    if (!element || !control || GetPressedSurface() < 0)
        return;
    control->SetTargetBrick(element, static_cast<u32>(GetPressedSurface()));
    // A press at (200, 150) puts the chooser at (190, 140). One at (4, 4) gives (-6, -6), which is
    // why it is then moved inside its parent.
    control->SetPosition(pressPosition + kChooserOffset);
    control->MoveInsideParent();
}

} // namespace VARO
