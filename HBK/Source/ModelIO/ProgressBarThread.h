#pragma once

#include "Base/Thread.h"
#include "Base/Types.h"

#include <atomic>

namespace VARO {

// A worker thread behind a progress dialog: the main thread asks it to stop through the
// aborted flag and reads how far it has come; neither takes a lock.
class ProgressBarThread : public Thread
{
public:
    void Abort() { aborted.store(true, std::memory_order_release); }
    bool IsAborted() const { return aborted.load(std::memory_order_acquire); }
    // The last percentage the worker reported (0 to 100).
    u32 GetProgress() const { return progress.load(std::memory_order_acquire); }

protected:
    void SetProgress(u32 percent) { progress.store(percent, std::memory_order_release); }

private:
    std::atomic<bool> aborted{false};
    std::atomic<u32> progress{0};
};

} // namespace VARO
