/*
 * Keeps the view's selection as one list of counted part pointers, which SetSelection replaces as
 * a whole and ClearSelection empties.
 */
#include "KIVLib/Application/BrickConnectSceneControl.h"

#include "Connectivity/Brick.h"

namespace VARO {

void BrickConnectSceneControl::SetSelection(const BasicArray<RefPointer<Part>>& parts)
{
    // Passing in the selection itself leaves it alone, so the list is not assigned to itself.
    if (&parts != &selection)
        selection = parts;
}

void BrickConnectSceneControl::ToggleSelection(Part*) {}

void BrickConnectSceneControl::SelectAll() {}

void BrickConnectSceneControl::ClearSelection()
{
    selection.Clear();
}

void BrickConnectSceneControl::HideBricks(const BasicArray<RefPointer<Brick>>&) {}

void BrickConnectSceneControl::UnhideBricks(const BasicArray<RefPointer<Brick>>&) {}

void BrickConnectSceneControl::UnhideAll() {}

void BrickConnectSceneControl::GetHiddenBricks(BasicArray<RefPointer<Brick>>&) const {}

void BrickConnectSceneControl::UpdateSelectionOutline() {}

} // namespace VARO
