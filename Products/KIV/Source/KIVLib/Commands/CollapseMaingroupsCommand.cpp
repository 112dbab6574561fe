/*
 * Observes the brick palette control so that enablement follows its sections: connecting computes
 * the state, a toggle adjusts it, and running the command folds the sections through the control.
 */
#include "KIVLib/Commands/CollapseMaingroupsCommand.h"

#include "KIVLib/Palettes/BrickPaletteControl.h"

namespace VARO {

// Starts disabled, and a null control is not connected.
CollapseMaingroupsCommand::CollapseMaingroupsCommand(BrickPaletteControl* control) : Command(false, false)
{
    if (control)
        Connect(control);
}

void CollapseMaingroupsCommand::FinalRelease()
{
    // The observer link goes first, so that the control no longer notifies a command that is being
    // released.
    BrickPaletteControlObserver::Disconnect();
    Command::FinalRelease();
}

void CollapseMaingroupsCommand::Do()
{
    if (BrickPaletteControl* control = GetSubject())
        control->CollapseAllMainGroups();
}

void CollapseMaingroupsCommand::UpdateCommandEnable()
{
    BrickPaletteControl* control = GetSubject();
    // Having no control counts as having nothing to fold.
    SetEnable(control && !control->AreAllMainGroupsCollapsed());
}

void CollapseMaingroupsCommand::OnConnect(BrickPaletteControl* /*control*/)
{
    UpdateCommandEnable();
}

void CollapseMaingroupsCommand::OnMainGroupToggled(bool expanded)
{
    // An opened section is reason enough; a closed one may have been the last.
    if (expanded)
        SetEnable(true);
    else
        UpdateCommandEnable();
}

} // namespace VARO
