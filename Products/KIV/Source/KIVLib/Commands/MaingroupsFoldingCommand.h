#pragma once

#include "Base/Command.h"
#include "KIVLib/Palettes/BrickPaletteControlObserver.h"

namespace VARO {

// Folds every main-group section of the brick palette in, or every one out. Their enable
// rules differ on purpose: collapsing is offered while at least one section is open (and
// at once when one opens), expanding only while every section is closed, which a palette
// without sections also counts as.
class MaingroupsFoldingCommand : public Command, public BrickPaletteControlObserver
{
public:
    MaingroupsFoldingCommand(BrickPaletteControl* control, bool collapses);

    void FinalRelease() override;
    // Nothing once the control is left.
    void Do() override;
    void UpdateCommandEnable() override;

    // BrickPaletteControlObserver.
    void OnConnect(BrickPaletteControl* control) override;
    void OnMainGroupToggled(bool expanded) override;

private:
    const bool collapses;
};

// The two commands as distinct types with their own names.
template <bool foldsIn>
class MaingroupsFoldingCommandOf : public MaingroupsFoldingCommand
{
public:
    explicit MaingroupsFoldingCommandOf(BrickPaletteControl* control) : MaingroupsFoldingCommand(control, foldsIn) {}
};

using CollapseMaingroupsCommand = MaingroupsFoldingCommandOf<true>;
using ExpandMaingroupsCommand = MaingroupsFoldingCommandOf<false>;

} // namespace VARO
