/*
 * Passes the row's group and the selected parts straight to the building view, which does the
 * regrouping.
 */
#include "KIVLib/Commands/MovePartsToParentGroupCommand.h"

#include "KIVLib/Application/BrickConnectSceneControl.h"

namespace VARO {

void MovePartsToParentGroupCommand::Apply(BrickConnectSceneControl& view, BrickGroup& group,
                                          const BasicArray<RefPointer<Part>>& selection)
{
    view.MovePartsToParentGroup(&group, selection);
}

} // namespace VARO
