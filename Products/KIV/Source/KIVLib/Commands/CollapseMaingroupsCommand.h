#pragma once

#include "Base/Command.h"
#include "KIVLib/Palettes/BrickPaletteControlObserver.h"

namespace VARO {

// Folds every main-group section of the brick palette in. Enabled while at least one
// section is open; a section opening enables it at once.
class CollapseMaingroupsCommand : public Command, public BrickPaletteControlObserver
{
public:
    explicit CollapseMaingroupsCommand(BrickPaletteControl* control);

    void FinalRelease() override;
    void Do() override;
    void UpdateCommandEnable() override;

    // BrickPaletteControlObserver.
    void OnConnect(BrickPaletteControl* control) override;
    void OnMainGroupToggled(bool expanded) override;
};

} // namespace VARO
