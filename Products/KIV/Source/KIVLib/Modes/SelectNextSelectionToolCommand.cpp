/*
 * Selects the tool one past the given position, wrapping round.
 */
#include "KIVLib/Modes/SelectNextSelectionToolCommand.h"

namespace VARO {

void SelectNextSelectionToolCommand::UpdateTool(u32 position)
{
    // Of three tools, position 1 gives 2 and position 2 gives 0.
    const u32 next = position + 1 < GetTools().GetSize() ? position + 1 : 0;
    SetTool(GetTools()[next].Get());
}

} // namespace VARO
