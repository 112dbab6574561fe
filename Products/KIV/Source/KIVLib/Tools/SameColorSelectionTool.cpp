/*
 * Sets up a SelectionTool entirely in its constructor: a click applies the scene filter first and
 * then the material filter to the list it left.
 */
#include "KIVLib/Tools/SameColorSelectionTool.h"

#include "KIVLib/BuildingView/BrickConnectSceneControl.h"
#include "KIVLib/Tools/IncludeMaterialOnlyFilter.h"
#include "KIVLib/Tools/IncludeSceneOnlyFilter.h"

namespace VARO {

SameColorSelectionTool::SameColorSelectionTool(ClickStickTool* carrier) : SelectionTool(carrier, false, true)
{
    AddFilter(Make<IncludeSceneOnlyFilter>().Get());
    AddFilter(Make<IncludeMaterialOnlyFilter>().Get());
    SetCursor(Cursor);
}

SameColorSelectionTool::~SameColorSelectionTool() = default;

} // namespace VARO
