/*
 * Saves through the application and sets the enabled state by two routes. A change of the bricks
 * reads both the modified mark and the emptiness from the view, while a change of the mark alone
 * is taken over as reported.
 */
#include "KIVLib/Commands/SaveCommand.h"

#include "KIVLib/BuildingView/BrickConnectSceneControl.h"
#include "KIVLib/Commands/CommandAlerts.h"
#include "Platform/Qt/Application.h"

namespace VARO {

SaveCommand::SaveCommand(BrickConnectSceneControl* view) : Command(false, false)
{
    if (view)
        BrickConnectSceneControlObserver::Connect(view);
    UpdateCommandEnable();
}

void SaveCommand::FinalRelease()
{
    BrickConnectSceneControlObserver::Disconnect();
    Command::FinalRelease();
}

void SaveCommand::Do()
{
    // Checked before the application is asked, so that no save starts while the view's model is
    // loading.
    if (RefuseWhileModelLoads(GetView()))
        return;
    if (Application* application = Application::Get())
        static_cast<void>(application->SaveDocument());
}

void SaveCommand::UpdateCommandEnable()
{
    const BrickConnectSceneControl* view = GetView();
    SetEnable(view && view->IsModified() && !view->Empty());
}

void SaveCommand::OnElementsChanged()
{
    UpdateCommandEnable();
}

void SaveCommand::OnModifiedChanged(bool modified)
{
    // The emptiness is looked at again with the next change of the bricks.
    SetEnable(modified);
}

} // namespace VARO
