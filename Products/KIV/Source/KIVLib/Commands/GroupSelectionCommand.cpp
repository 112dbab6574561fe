#include "KIVLib/Commands/GroupSelectionCommand.h"

#include "KIVLib/BuildingView/BrickConnectSceneControl.h"
#include "KIVLib/Palettes/BrickGroupControl.h"

namespace VARO {

GroupSelectionCommand::GroupSelectionCommand(Operation chosen, BrickConnectSceneControl* view,
                                             BrickGroupControl* groupPicture)
    : SelectionCommand(view), operation(chosen), picture(groupPicture)
{
}

GroupSelectionCommand::~GroupSelectionCommand() = default;

void GroupSelectionCommand::Do()
{
    BrickConnectSceneControl* view = GetSceneControl();
    BrickGroup* group = picture ? picture->GetBrickGroup() : nullptr;
    if (!view || !group)
        return;
    // The operation changes the selection it is handed.
    const BasicArray<RefPointer<Part>> selection = view->GetSelection();
    switch (operation)
    {
    case AddSubGroup:
        // The new group belongs to the undo step; nothing else needs it.
        static_cast<void>(view->AddGroup(group, selection));
        break;
    case AddPartsToGroup:
        view->AddPartsToGroup(group, selection);
        break;
    case MovePartsToParentGroup:
        view->MovePartsToParentGroup(group, selection);
        break;
    }
}

} // namespace VARO
