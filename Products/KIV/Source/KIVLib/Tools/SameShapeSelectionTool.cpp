/*
 * Sets up a SelectionTool entirely in its constructor: a click applies the scene filter first and
 * then the design filter to the list it left.
 */
#include "KIVLib/Tools/SameShapeSelectionTool.h"

#include "KIVLib/BuildingView/BrickConnectSceneControl.h"
#include "KIVLib/Tools/IncludeDesignOnlyFilter.h"
#include "KIVLib/Tools/IncludeSceneOnlyFilter.h"

namespace VARO {

SameShapeSelectionTool::SameShapeSelectionTool(ClickStickTool* carrier) : SelectionTool(carrier, false, true)
{
    AddFilter(Make<IncludeSceneOnlyFilter>().Get());
    AddFilter(Make<IncludeDesignOnlyFilter>().Get());
    SetCursor(Cursor);
}

SameShapeSelectionTool::~SameShapeSelectionTool() = default;

} // namespace VARO
