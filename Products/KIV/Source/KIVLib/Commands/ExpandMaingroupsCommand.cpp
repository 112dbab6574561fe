/*
 * Unfolds the palette's main groups in one go. The palette is held as the observer's subject, so
 * it is both the target of Do and the source of the toggles that refresh the enabled state; with
 * no subject, Do does nothing and the command is disabled.
 */
#include "KIVLib/Commands/ExpandMaingroupsCommand.h"

#include "KIVLib/Palettes/BrickPaletteControl.h"

namespace VARO {

ExpandMaingroupsCommand::ExpandMaingroupsCommand(BrickPaletteControl* control) : Command(false, false)
{
    if (control)
        Connect(control);
}

void ExpandMaingroupsCommand::FinalRelease()
{
    BrickPaletteControlObserver::Disconnect();
    Command::FinalRelease();
}

void ExpandMaingroupsCommand::Do()
{
    if (BrickPaletteControl* control = GetSubject())
        control->ExpandAllMainGroups();
}

void ExpandMaingroupsCommand::UpdateCommandEnable()
{
    BrickPaletteControl* control = GetSubject();
    SetEnable(control && control->AreAllMainGroupsCollapsed());
}

void ExpandMaingroupsCommand::OnConnect(BrickPaletteControl* /*control*/)
{
    UpdateCommandEnable();
}

void ExpandMaingroupsCommand::OnMainGroupToggled(bool /*expanded*/)
{
    UpdateCommandEnable();
}

} // namespace VARO
