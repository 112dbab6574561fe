/*
 * Copies the material id of the clicked surface from its part into the swatch, and clears the
 * view's selection when the tool is attached.
 */
#include "KIVLib/Tools/SurfaceColorPickerTool.h"

#include "Connectivity/Part.h"
#include "Connectivity/PrimitiveElement.h"
#include "KIVLib/BuildingView/BrickConnectSceneControl.h"

namespace VARO {

SurfaceColorPickerTool::SurfaceColorPickerTool() : SurfacePickTool(false, true)
{
    SetCursor(kCursor);
}

SurfaceColorPickerTool::~SurfaceColorPickerTool() = default;

void SurfaceColorPickerTool::OnConnect(BrickConnectSceneControl* view)
{
    SurfacePickTool::OnConnect(view);
    if (GetSceneControl())
        GetSceneControl()->ClearSelection();
}

void SurfaceColorPickerTool::OnSurfaceClicked()
{
    PrimitiveElement* element = GetPressedElement();
    Part* part = element ? element->GetPart() : nullptr;
    const int surface = GetPressedSurface();
    // Valid surfaces run from 0 to one below the number of materials: with 2 materials, 0 and 1
    // pass while -1 and 2 are ignored.
    if (!IsAttached() || !swatch || !part || surface < 0 || static_cast<u32>(surface) >= part->GetNumberOfMaterials())
        return;
    swatch->SetMaterialID(part->GetMaterial(static_cast<u32>(surface)));
}

} // namespace VARO
