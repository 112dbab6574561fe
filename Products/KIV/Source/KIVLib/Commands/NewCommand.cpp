/*
 * Starts a new document through the application and then runs the start help. The enabled state
 * hangs on a chain of observers: the scene manager names the current building view, and that
 * view's palette is observed in turn. Palette notifications end in UpdateCommandEnable.
 */
#include "KIVLib/Commands/NewCommand.h"

#include "KIVLib/BuildingView/BrickConnectSceneControl.h"
#include "KIVLib/BuildingView/BrickConnectSceneManager.h"
#include "Platform/Qt/Application.h"

namespace VARO {

NewCommand::NewCommand(BrickConnectSceneManager* manager, Command* startHelpCommand)
    : Command(false, false), startHelp(startHelpCommand)
{
    if (manager)
        BrickConnectSceneManagerObserver::Connect(manager);
}

void NewCommand::FinalRelease()
{
    BrickConnectSceneManagerObserver::Disconnect();
    BrickPaletteObserver::Disconnect();
    startHelp = nullptr;
    Command::FinalRelease();
}

void NewCommand::Do()
{
    Application* application = Application::Get();
    // The help runs only after NewDocument reports success, so a new document that does not come
    // about never leads to it.
    if (application && application->NewDocument() && startHelp)
        startHelp->Do();
}

void NewCommand::UpdateCommandEnable()
{
    SetEnable(true);
}

void NewCommand::OnConnect(BrickConnectSceneManager* manager)
{
    FollowPaletteOf(manager->GetSceneControl());
}

void NewCommand::OnDisconnect(BrickConnectSceneManager*)
{
    BrickPaletteObserver::Disconnect();
}

void NewCommand::OnSceneControlChanged(BrickConnectSceneControl*, BrickConnectSceneControl* current)
{
    // Let go before the new view is looked at, so that a null view or one without a palette leaves
    // none observed.
    BrickPaletteObserver::Disconnect();
    FollowPaletteOf(current);
}

void NewCommand::FollowPaletteOf(BrickConnectSceneControl* view)
{
    BrickPalette* palette = view ? view->GetBrickPalette() : nullptr;
    if (palette && palette != BrickPaletteObserver::GetSubject())
        BrickPaletteObserver::Connect(palette);
}

void NewCommand::OnConnect(BrickPalette*)
{
    UpdateCommandEnable();
}

void NewCommand::OnDisconnect(BrickPalette*)
{
    UpdateCommandEnable();
}

void NewCommand::OnBagAdded(const BrickPalette::Bag*)
{
    UpdateCommandEnable();
}

void NewCommand::OnPaletteChanged()
{
    UpdateCommandEnable();
}

} // namespace VARO
