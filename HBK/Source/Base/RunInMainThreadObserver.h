#pragma once

#include "Base/UpdateObserver.h"

#include <condition_variable>
#include <mutex>

namespace VARO {

// Runs its Update on the main thread and lets the requesting thread wait for
// it. Subclasses do their work in Update and call this base at the end.
class RunInMainThreadObserver : public UpdateObserver
{
public:
    // On the main thread Update runs at once; elsewhere it runs at the main
    // thread's next system-updater tick, and this returns after it.
    void RunAndWait();
    // RunAndWait in two halves, so that the requesting thread can go on with other work
    // meanwhile; every Start is followed by one Wait.
    void Start();
    void Wait();

    void Update() override;

private:
    std::condition_variable condition;
    std::mutex mutex;
    bool done = false;
};

} // namespace VARO
