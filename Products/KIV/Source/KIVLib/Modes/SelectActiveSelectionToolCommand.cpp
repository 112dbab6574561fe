/*
 * Selects the tool at exactly the position it is given.
 */
#include "KIVLib/Modes/SelectActiveSelectionToolCommand.h"

namespace VARO {

void SelectActiveSelectionToolCommand::UpdateTool(u32 position)
{
    SetTool(GetTools()[position].Get());
}

} // namespace VARO
