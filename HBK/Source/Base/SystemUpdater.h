#pragma once

#include "Base/BasicArray.h"
#include "Base/RefPointer.h"
#include "Base/Updater.h"

#include <functional>
#include <mutex>

namespace VARO {

// Ticked after the MainUpdater, also during modal loops (registry code
// 'updr'). The one updater that accepts observers from other threads: they
// are queued and connected on the main thread at the next tick, where they
// get their first Update at once.
class SystemUpdater : public Updater
{
public:
    static RefPointer<Updater> Get();
    // From any thread.
    static void QueueConnect(UpdateObserver* observer);
    // Called from the queuing thread after every QueueConnect; the platform's main loop sets
    // it to connect the queued observers as soon as it is free instead of at its next tick,
    // so that a thread waiting for the main thread does not wait a whole tick each time.
    using WakeHandler = std::function<void()>;
    static void SetWakeHandler(WakeHandler handler);
    // Connects the observers queued so far; on the main thread only.
    static void ConnectQueued();

    SystemUpdater();

    void Update() override;

private:
    void Enqueue(UpdateObserver* observer);
    void ConnectQueuedObservers();

    std::recursive_mutex mutex;
    BasicArray<RefPointer<UpdateObserver>> queue;
};

} // namespace VARO
