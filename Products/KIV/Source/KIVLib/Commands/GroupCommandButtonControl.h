#pragma once

#include "Base/RefPointer.h"
#include "KIVLib/BuildingView/BrickConnectSceneManager.h"
#include "KIVLib/Commands/GroupSelectionCommand.h"
#include "UI/CommandButtonControl.h"

namespace VARO {

class BrickGroupControl;

// A button of a group-tree row that owns one command on the row's group, bound to the
// building view that is current when the row is made. It follows the command's enabled
// state and runs it on a left click.
template <class CommandType>
class GroupCommandButtonControl : public CommandButtonControl
{
public:
    GroupCommandButtonControl(BrickConnectSceneManager* sceneManager, ControlManager* controlManager,
                              BrickGroupControl* picture)
        : CommandButtonControl(controlManager)
    {
        const RefPointer<CommandType> made =
            Make<CommandType>(sceneManager ? sceneManager->GetSceneControl() : nullptr, picture);
        Connect(made.Get());
    }
};

using AddSubGroupButtonControl = GroupCommandButtonControl<AddSubGroupCommand>;
using AddPartsToGroupButtonControl = GroupCommandButtonControl<AddPartsToGroupCommand>;
using MovePartsToParentGroupButtonControl = GroupCommandButtonControl<MovePartsToParentGroupCommand>;

} // namespace VARO
