/*
 * Sets up a selection tool whose picking is governed by an added IncludeModelOnlyFilter, with all
 * other behaviour left to SelectionTool.
 */
#include "KIVLib/Tools/ConnectedSelectionTool.h"

#include "KIVLib/BuildingView/BrickConnectSceneControl.h"
#include "KIVLib/Tools/IncludeModelOnlyFilter.h"

namespace VARO {

ConnectedSelectionTool::ConnectedSelectionTool(ClickStickTool* carrier) : SelectionTool(carrier, false, true)
{
    AddFilter(Make<IncludeModelOnlyFilter>().Get());
    SetCursor(Cursor);
}

ConnectedSelectionTool::~ConnectedSelectionTool() = default;

} // namespace VARO
