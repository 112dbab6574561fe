/*
 * Start runs Update directly or queues the observer, and Update sets the flag that Wait sleeps on.
 */
#include "Base/RunInMainThreadObserver.h"

#include "Base/SystemUpdater.h"
#include "Base/Thread.h"

namespace VARO {

void RunInMainThreadObserver::RunAndWait()
{
    Start();
    Wait();
}

void RunInMainThreadObserver::Start()
{
    if (Thread::IsMainThread())
        Update();
    else
        SystemUpdater::QueueConnect(this);
}

void RunInMainThreadObserver::Wait()
{
    std::unique_lock<std::mutex> lock(mutex);
    condition.wait(lock, [this] { return done; });
    done = false;
}

void RunInMainThreadObserver::Update()
{
    // Comes before the flag, because once it is set the waiting thread may go on and destroy this
    // observer.
    Disconnect();
    std::lock_guard<std::mutex> lock(mutex);
    done = true;
    condition.notify_all();
}

} // namespace VARO
