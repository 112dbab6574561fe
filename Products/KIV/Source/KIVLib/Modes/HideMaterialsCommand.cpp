/*
 * Passes the command's toggle state on to the edit mode's brick palette, and does nothing without
 * a mode or palette.
 */
#include "KIVLib/Modes/HideMaterialsCommand.h"

#include "KIVLib/Modes/EditMode.h"
#include "KIVLib/Palettes/BrickPaletteControl.h"

namespace VARO {

// Creating the command switches the palette's setting off, whatever it was.
HideMaterialsCommand::HideMaterialsCommand(EditMode* mode) : Command(true, true), editMode(mode)
{
    if (BrickPaletteControl* palette = editMode ? editMode->GetBrickPaletteControl() : nullptr)
        palette->SetHideMaterials(false);
}

void HideMaterialsCommand::Do()
{
    if (BrickPaletteControl* palette = editMode ? editMode->GetBrickPaletteControl() : nullptr)
        palette->SetHideMaterials(GetToggled());
}

} // namespace VARO
