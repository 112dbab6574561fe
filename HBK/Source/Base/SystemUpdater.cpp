/*
 * Hands update observers from any thread to the updater that ticks them. QueueConnect appends to a
 * queue under the updater's mutex, then calls the wake handler under a separate lock. Update, or
 * ConnectQueued from the main loop, empties the queue in arrival order, connecting each observer
 * and giving it a first Update.
 */
#include "Base/SystemUpdater.h"

#include "Base/FourCharCode.h"
#include "Base/ObjectRegistry.h"
#include "Base/ObjectRegistryInstantiator.h"

namespace VARO {

namespace {

class SystemUpdaterInstantiator : public ObjectRegistryInstantiator
{
public:
    RefPointer<Object> Create() override { return Make<SystemUpdater>(); }
};

std::mutex& WakeMutex()
{
    static std::mutex mutex;
    return mutex;
}

SystemUpdater::WakeHandler& CurrentWakeHandler()
{
    static SystemUpdater::WakeHandler handler;
    return handler;
}

} // namespace

RefPointer<Updater> SystemUpdater::Get()
{
    SystemUpdaterInstantiator instantiator;
    const RefPointer<Object> object = ObjectRegistry::Get()->GetObject(FourCharCode("updr"), instantiator);
    return RefPointer<Updater>(dynamic_cast<Updater*>(object.Get()));
}

void SystemUpdater::QueueConnect(UpdateObserver* observer)
{
    const RefPointer<Updater> updater = Get();
    if (auto* systemUpdater = dynamic_cast<SystemUpdater*>(updater.Get()))
        systemUpdater->Enqueue(observer);
    // Queuing comes before waking, so a handler that acts at once finds the observer. The handler
    // runs with this lock held and must not call QueueConnect or SetWakeHandler itself.
    std::lock_guard<std::mutex> lock(WakeMutex());
    if (CurrentWakeHandler())
        CurrentWakeHandler()();
}

void SystemUpdater::SetWakeHandler(WakeHandler handler)
{
    std::lock_guard<std::mutex> lock(WakeMutex());
    CurrentWakeHandler() = std::move(handler);
}

void SystemUpdater::ConnectQueued()
{
    const RefPointer<Updater> updater = Get();
    if (auto* systemUpdater = dynamic_cast<SystemUpdater*>(updater.Get()))
        systemUpdater->ConnectQueuedObservers();
}

SystemUpdater::SystemUpdater()
{
    queue.Reserve(8);
}

void SystemUpdater::Enqueue(UpdateObserver* observer)
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    queue.Append(RefPointer<UpdateObserver>(observer));
}

void SystemUpdater::Update()
{
    Updater::Update();
    ConnectQueuedObservers();
}

void SystemUpdater::ConnectQueuedObservers()
{
    std::unique_lock<std::recursive_mutex> lock(mutex);
    while (!queue.IsEmpty())
    {
        // This reference keeps the observer alive once Erase drops the queue's own.
        RefPointer<UpdateObserver> observer = queue.GetFirst();
        queue.Erase(0);
        observer->Connect(this);
        // Other threads can queue while the observer's Update runs; the loop tests the queue again
        // after relocking and connects theirs in the same pass.
        lock.unlock();
        observer->Update();
        lock.lock();
        observer = nullptr;
    }
}

} // namespace VARO
