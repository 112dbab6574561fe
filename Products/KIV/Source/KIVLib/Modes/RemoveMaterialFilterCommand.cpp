#include "KIVLib/Modes/RemoveMaterialFilterCommand.h"

#include "KIVLib/Core/ApplicationServices.h"
#include "KIVLib/Modes/EditMode.h"
#include "KIVLib/Palettes/BrickPaletteControl.h"
#include "KIVLib/Core/MaterialBrickFilter.h"

namespace VARO {

RemoveMaterialFilterCommand::RemoveMaterialFilterCommand(EditMode* mode) : Command(true, false), editMode(mode) {}

void RemoveMaterialFilterCommand::Do()
{
    const ApplicationServices* application = ApplicationServices::Get();
    if (application && application->IsBrontelBrand())
        return;
    BrickPaletteControl* palette = editMode ? editMode->GetBrickPaletteControl() : nullptr;
    if (!palette)
        return;
    // The filter only names the kind of filter to remove.
    const RefPointer<MaterialBrickFilter> kind(new MaterialBrickFilter(0));
    palette->RemoveFiltersOfKind(kind.Get());
    // The colour grid's selection is cleared here when the colour grid joins.
}

} // namespace VARO
