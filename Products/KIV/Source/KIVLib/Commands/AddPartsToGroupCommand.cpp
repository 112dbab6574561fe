/*
 * Hands the group and the selection it is given to the view, adding no check of its own.
 */
#include "KIVLib/Commands/AddPartsToGroupCommand.h"

#include "KIVLib/Application/BrickConnectSceneControl.h"

namespace VARO {

void AddPartsToGroupCommand::Apply(BrickConnectSceneControl& view, BrickGroup& group,
                                   const BasicArray<RefPointer<Part>>& selection)
{
    view.AddPartsToGroup(&group, selection);
}

} // namespace VARO
