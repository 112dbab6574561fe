/*
 * Polls a copy thread on updater ticks and turns its state into progress, success or failure calls
 * for the subclass.
 */
#include "KIVLib/Modes/PGThreadUpdateObserver.h"

#include "Base/MainUpdater.h"
#include "Base/Updater.h"

namespace VARO {

PGThreadUpdateObserver::PGThreadUpdateObserver(StartMode* mode, const String& name, Directory* destination)
    : startMode(mode), thread(name, destination)
{
}

PGThreadUpdateObserver::~PGThreadUpdateObserver()
{
    // The thread is a member, so it has to finish before it is destroyed.
    thread.WaitUntilFinished();
}

void PGThreadUpdateObserver::Start()
{
    RefPointer<Updater> updater = MainUpdater::Get();
    if (updater)
        Connect(updater.Get());
    thread.Start(0);
}

void PGThreadUpdateObserver::Update()
{
    if (thread.IsRunning())
    {
        OnThreadProgress(thread.GetProgress(), 100);
        return;
    }
    // Disconnecting or the end handlers may drop the last reference to this object. Disconnecting
    // comes first, so no later tick reports the end again.
    const RefPointer<PGThreadUpdateObserver> keepAlive(this);
    Disconnect();
    if (thread.GetRunResult())
        OnThreadSucceeded(100);
    else
        OnThreadFailed();
}

} // namespace VARO
