#include "KIVLib/Commands/GroupSelectionCommand.h"

#include "KIVLib/Application/BrickConnectSceneControl.h"
#include "KIVLib/Palettes/BrickGroupControl.h"

namespace VARO {

GroupSelectionCommand::GroupSelectionCommand(BrickConnectSceneControl* view, BrickGroupControl* groupPicture)
    : Command(false, false), picture(groupPicture)
{
    if (view)
        BrickConnectSceneControlObserver::Connect(view);
}

GroupSelectionCommand::~GroupSelectionCommand() = default;

void GroupSelectionCommand::FinalRelease()
{
    BrickConnectSceneControlObserver::Disconnect();
    Command::FinalRelease();
}

void GroupSelectionCommand::Do()
{
    BrickConnectSceneControl* view = BrickConnectSceneControlObserver::GetSubject();
    BrickGroup* group = picture ? picture->GetBrickGroup() : nullptr;
    if (!view || !group)
        return;
    // The operation changes the selection it is handed.
    const BasicArray<RefPointer<Part>> selection = view->GetSelection();
    Apply(*view, *group, selection);
}

void GroupSelectionCommand::UpdateCommandEnable()
{
    BrickConnectSceneControl* view = BrickConnectSceneControlObserver::GetSubject();
    SetEnable(view && !view->GetSelection().IsEmpty());
}

void GroupSelectionCommand::OnConnect(BrickConnectSceneControl* /*view*/)
{
    UpdateCommandEnable();
}

void GroupSelectionCommand::OnSelectionEmptyChanged(bool empty)
{
    SetEnable(!empty);
}

} // namespace VARO
