#include "KIVLib/Palettes/ToolboxMaterialItemControl.h"

#include "Base/Geometry/Rect.h"
#include "KIVLib/BuildingView/BrickConnectSceneControl.h"

namespace VARO {

namespace {

// The room between the panel of the swatch and its grid.
constexpr float kGridGap = 12.0f;

} // namespace

ToolboxMaterialItemControl::ToolboxMaterialItemControl(ControlManager* owner, BrickDatabase* database,
                                                       BrickConnectSceneControl* view)
    : MaterialItemControl(owner, database), sceneControl(view)
{
}

ToolboxMaterialItemControl::~ToolboxMaterialItemControl()
{
    gridPopUp = nullptr;
}

void ToolboxMaterialItemControl::FinalRelease()
{
    MaterialGridControlObserver::Disconnect();
    MaterialItemControl::FinalRelease();
}

bool ToolboxMaterialItemControl::Create(Control* popUpParent, Control* parentControl, Control* afterSibling)
{
    if (!OnCreate())
        return false;
    if (!Control::Create(parentControl, afterSibling, Control::StyleShown, Rect(), InteractionMouse, true))
        return false;
    gridPopUp = Make<MaterialGridControl>(GetManager(), GetBrickDatabase());
    if (!gridPopUp->CreateSkin(popUpParent, nullptr))
        return false;
    MaterialGridControlObserver::Connect(gridPopUp.Get());
    return true;
}

void ToolboxMaterialItemControl::SetMaterialGrid(const MaterialGrid& grid)
{
    if (gridPopUp)
        gridPopUp->SetMaterialGrid(grid, 0);
    // The legacy colours are never the starting colour.
    for (const MaterialGrid::Rows* section : {&grid.solidRows, &grid.transparentRows, &grid.metallicRows})
    {
        if (section->IsEmpty())
            continue;
        if (!(*section)[0].IsEmpty())
            SetMaterialID((*section)[0][0]);
        return;
    }
}

void ToolboxMaterialItemControl::SetMaterialID(u32 id)
{
    MaterialItemControl::SetMaterialID(id);
    if (gridPopUp)
        gridPopUp->SetSelectedMaterial(id);
}

void ToolboxMaterialItemControl::OnMouseClicked(const Vector2& point, int button)
{
    if (gridPopUp && gridPopUp->GetParent())
        gridPopUp->PopUp(GridPlace());
    MaterialItemControl::OnMouseClicked(point, button);
}

Vector2 ToolboxMaterialItemControl::GridPlace() const
{
    // Under the panel that holds the swatch, so the grid's first row stays clear of the bars,
    // and along the view's left edge, clear of the panels at its right.
    const Control* panel = GetParent() ? GetParent() : this;
    const Vector2 panelAt = panel->GetAbsolutePosition();
    const float left = sceneControl ? sceneControl->GetAbsolutePosition().x + 2.0f * kGridGap : panelAt.x;
    const Vector2 place(left, panelAt.y + panel->GetSize().y + kGridGap);
    return place - gridPopUp->GetParent()->GetAbsolutePosition();
}

void ToolboxMaterialItemControl::OnMaterialSelected(u32 id)
{
    SetMaterialID(id);
    if (sceneControl)
        sceneControl->SetSelectionMaterial(id);
}

} // namespace VARO
