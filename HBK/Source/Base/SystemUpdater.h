#pragma once

#include "Base/BasicArray.h"
#include "Base/RefPointer.h"
#include "Base/Updater.h"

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

    SystemUpdater();

    void Update() override;

private:
    void Enqueue(UpdateObserver* observer);
    void ConnectQueuedObservers();

    std::recursive_mutex mutex;
    BasicArray<RefPointer<UpdateObserver>> queue;
};

} // namespace VARO
