#include "KIVLib/Commands/AddSubGroupCommand.h"

#include "KIVLib/Application/BrickConnectSceneControl.h"

namespace VARO {

void AddSubGroupCommand::Apply(BrickConnectSceneControl& view, BrickGroup& group,
                               const BasicArray<RefPointer<Part>>& selection)
{
    // The new group is the undo step's; nothing else needs it.
    static_cast<void>(view.AddGroup(&group, selection));
}

} // namespace VARO
