/*
 * Runs the HTML export through a generator it holds and follows that generator's notices to set
 * its own enable state. Do only starts the work; the notices arrive through the observer
 * connection made in the constructor.
 */
#include "KIVLib/Modes/HTMLBICommand.h"

#include "KIVLib/BuildingView/BrickConnectSceneControl.h"
#include "KIVLib/Modes/HTMLBIGenerator.h"

namespace VARO {

HTMLBICommand::HTMLBICommand(BrickConnectSceneControl* view, ControlManager* controls,
                             BrickConnectSceneManager* manager, BGMode* guideMode, Window* ownerWindow)
    : Command(true, false),
      generator(Make<HTMLBIGenerator>(view, controls, manager, guideMode)),
      sceneControl(view),
      window(ownerWindow)
{
    HTMLBIGeneratorObserver::Connect(generator.Get());
}

HTMLBICommand::~HTMLBICommand() = default;

void HTMLBICommand::FinalRelease()
{
    // Disconnected before the base releases, so no export notice reaches a command being torn
    // down.
    HTMLBIGeneratorObserver::Disconnect();
    Command::FinalRelease();
}

void HTMLBICommand::Do()
{
    // A start that is refused or given up sends no notice, so the enable state stays as it was.
    generator->Generate(window);
}

void HTMLBICommand::UpdateCommandEnable()
{
    // A running export keeps the command disabled until it ends.
    if (generator->IsRunning())
        return;
    SetEnable(sceneControl && !sceneControl->Empty());
}

void HTMLBICommand::OnExportStarted(HTMLBIGenerator*)
{
    SetEnable(false);
}

void HTMLBICommand::OnExportEnded(HTMLBIGenerator*)
{
    SetEnable(true);
}

} // namespace VARO
