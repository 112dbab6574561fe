/*
 * Runs the application's model export and keeps the command enabled only while the observed view
 * holds something, checking again whenever the view reports changed elements.
 */
#include "KIVLib/Commands/ExportCommand.h"

#include "KIVLib/BuildingView/BrickConnectSceneControl.h"
#include "KIVLib/Core/ApplicationServices.h"

namespace VARO {

ExportCommand::ExportCommand(BrickConnectSceneControl* view) : Command(false, false)
{
    if (view)
        BrickConnectSceneControlObserver::Connect(view);
    // Has to follow Connect, because the enable check gets its view from the observer's subject.
    UpdateCommandEnable();
}

void ExportCommand::FinalRelease()
{
    BrickConnectSceneControlObserver::Disconnect();
    Command::FinalRelease();
}

void ExportCommand::Do()
{
    if (ApplicationServices* application = ApplicationServices::Get())
        static_cast<void>(application->ExportModel());
}

void ExportCommand::UpdateCommandEnable()
{
    const BrickConnectSceneControl* view = BrickConnectSceneControlObserver::GetSubject();
    SetEnable(view && !view->Empty());
}

void ExportCommand::OnElementsChanged()
{
    UpdateCommandEnable();
}

} // namespace VARO
