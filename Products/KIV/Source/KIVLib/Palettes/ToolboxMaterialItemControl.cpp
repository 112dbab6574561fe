#include "KIVLib/Palettes/ToolboxMaterialItemControl.h"

#include "Base/Geometry/Rect.h"
#include "KIVLib/Application/BrickConnectSceneControl.h"

namespace VARO {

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
        gridPopUp->PopUp(ConvertPointTo(gridPopUp->GetParent(), Vector2(0.0f, 0.0f)));
    MaterialItemControl::OnMouseClicked(point, button);
}

void ToolboxMaterialItemControl::OnMaterialSelected(u32 id)
{
    SetMaterialID(id);
    if (sceneControl)
        sceneControl->SetSelectionMaterial(id);
}

} // namespace VARO
