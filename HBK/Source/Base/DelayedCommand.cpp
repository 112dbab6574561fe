#include "Base/DelayedCommand.h"

#include "Base/MainUpdater.h"

namespace VARO {

DelayedCommand::DelayedCommand(bool startEnabled) : Command(startEnabled, false)
{
    const RefPointer<Updater> updater = MainUpdater::Get();
    if (updater)
        UpdateObserver::Connect(updater.Get());
}

void DelayedCommand::FinalRelease()
{
    UpdateObserver::Disconnect();
    Command::FinalRelease();
}

void DelayedCommand::Update()
{
    // Do may drop the owner's last reference; the command stays whole until
    // it has left the updater.
    const RefPointer<DelayedCommand> keepAlive(this);
    Do();
    UpdateObserver::Disconnect();
}

} // namespace VARO
