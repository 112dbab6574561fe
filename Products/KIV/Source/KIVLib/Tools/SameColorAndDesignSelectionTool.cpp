/*
 * Sets up a SelectionTool entirely in its constructor, with toggling off: a click applies the
 * scene filter, then the material filter, then the design filter, each to the list the one before
 * left.
 */
#include "KIVLib/Tools/SameColorAndDesignSelectionTool.h"

#include "KIVLib/BuildingView/BrickConnectSceneControl.h"
#include "KIVLib/Tools/IncludeDesignOnlyFilter.h"
#include "KIVLib/Tools/IncludeMaterialOnlyFilter.h"
#include "KIVLib/Tools/IncludeSceneOnlyFilter.h"

namespace VARO {

SameColorAndDesignSelectionTool::SameColorAndDesignSelectionTool(ClickStickTool* carrier)
    : SelectionTool(carrier, false, true)
{
    AddFilter(Make<IncludeSceneOnlyFilter>().Get());
    AddFilter(Make<IncludeMaterialOnlyFilter>().Get());
    AddFilter(Make<IncludeDesignOnlyFilter>().Get());
    SetCursor(Cursor);
}

SameColorAndDesignSelectionTool::~SameColorAndDesignSelectionTool() = default;

} // namespace VARO
