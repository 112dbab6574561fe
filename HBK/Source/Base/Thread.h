#pragma once

#include "Base/BasicArray.h"
#include "Base/ErrorRoot.h"
#include "Base/Object.h"
#include "Base/RefPointer.h"
#include "Base/Types.h"

#include <atomic>
#include <mutex>
#include <thread>

namespace VARO {

// One operating-system thread with its own error root and a list of objects
// kept alive until the thread releases them. A subclass overrides Run and is
// started once with Start; an existing thread is wrapped with Attach. Not
// counted: its creator owns it, and waits for a started thread to finish
// before destroying it.
class Thread
{
public:
    Thread() = default;
    virtual ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // The priority (-128 lowest to 127) is accepted and ignored: Linux's
    // default scheduler has a single level.
    bool Start(s8 priority = 0);
    // Makes the calling thread this Thread.
    bool Attach();
    // Undoes Attach; only on the attached thread.
    bool Detach();
    bool WaitUntilFinished();

    bool IsRunning() const { return running.load(std::memory_order_acquire); }
    bool IsAttached() const { return attached; }
    u32 GetThreadId() const { return threadId.load(std::memory_order_acquire); }
    bool GetRunResult() const { return runResult.load(std::memory_order_acquire); }
    ErrorRoot& GetErrorRoot() { return errorRoot; }

    static Thread* GetCurrent();
    // Whether the calling thread is the one that started the program.
    static bool IsMainThread();
    // The operating system's id of the calling thread.
    static u32 GetCurrentId();
    // Keeps a counted reference in the calling thread's list; a thread
    // without a Thread object keeps nothing.
    static void KeepAlive(Object* object);
    static void ReleaseKeptObjects();

protected:
    virtual void OnThreadStart() {}
    virtual void OnThreadEnd() {}
    virtual bool Run() { return true; }
    virtual void OnAttach() {}
    virtual void OnDetach() {}

private:
    void Entry();
    void ReleaseOwnKeptObjects();

    ErrorRoot errorRoot;
    std::atomic<u32> threadId{0};
    std::recursive_mutex mutex;
    std::atomic<bool> runResult{false};
    bool attached = false;
    std::atomic<bool> running{false};
    BasicArray<RefPointer<Object>> keptObjects;
    // Set once started or attached; a started thread keeps it after it ended.
    bool hasHandle = false;
    std::thread osThread;
};

} // namespace VARO
