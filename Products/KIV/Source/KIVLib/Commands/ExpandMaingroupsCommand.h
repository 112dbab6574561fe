#pragma once

#include "Base/Command.h"
#include "KIVLib/Palettes/BrickPaletteControlObserver.h"

namespace VARO {

// Folds every main-group section of the brick palette out. Offered only while every
// section is folded in (which a palette without sections also counts as).
class ExpandMaingroupsCommand : public Command, public BrickPaletteControlObserver
{
public:
    explicit ExpandMaingroupsCommand(BrickPaletteControl* control);

    void FinalRelease() override;
    void Do() override;
    void UpdateCommandEnable() override;

    // BrickPaletteControlObserver.
    void OnConnect(BrickPaletteControl* control) override;
    void OnMainGroupToggled(bool expanded) override;
};

} // namespace VARO
