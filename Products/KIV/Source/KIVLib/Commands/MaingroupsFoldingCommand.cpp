/*
 * Serves both folding directions with one class: a flag fixed at construction picks the direction,
 * and the observed palette drives the enabled state.
 */
#include "KIVLib/Commands/MaingroupsFoldingCommand.h"

#include "KIVLib/Palettes/BrickPaletteControl.h"

namespace VARO {

MaingroupsFoldingCommand::MaingroupsFoldingCommand(BrickPaletteControl* control, bool collapsing)
    : Command(false, false), collapses(collapsing)
{
    if (control)
        Connect(control);
}

void MaingroupsFoldingCommand::FinalRelease()
{
    BrickPaletteControlObserver::Disconnect();
    Command::FinalRelease();
}

void MaingroupsFoldingCommand::Do()
{
    BrickPaletteControl* control = GetSubject();
    if (control && collapses)
        control->CollapseAllMainGroups();
    else if (control)
        control->ExpandAllMainGroups();
}

void MaingroupsFoldingCommand::UpdateCommandEnable()
{
    BrickPaletteControl* control = GetSubject();
    // Collapsing is enabled while at least one main group is open, expanding while all are
    // collapsed. Without a palette neither is.
    SetEnable(control && control->AreAllMainGroupsCollapsed() != collapses);
}

void MaingroupsFoldingCommand::OnConnect(BrickPaletteControl* /*control*/)
{
    // The enabled state depends on the palette, so it is worked out as soon as one is connected.
    UpdateCommandEnable();
}

void MaingroupsFoldingCommand::OnMainGroupToggled(bool expanded)
{
    // An opened section is reason enough to offer collapsing.
    if (collapses && expanded)
        SetEnable(true);
    else
        UpdateCommandEnable();
}

} // namespace VARO
