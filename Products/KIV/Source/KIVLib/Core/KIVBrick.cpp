/*
 * Links a brick to its palette brick and takes over that one's item numbers.
 */
#include "KIVLib/Core/KIVBrick.h"

#include "Base/Assertions.h"

namespace VARO {

void KIVBrick::SetPaletteBrick(PaletteBrick* brick)
{
    VARO_ASSERT(brick, "a brick is made from a palette brick, never from none");
    paletteBrick = brick;
    SetItemNos(brick->GetItemNos());
}

} // namespace VARO
