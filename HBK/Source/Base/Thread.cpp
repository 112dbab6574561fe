#include "Base/Thread.h"

#include <sys/syscall.h>
#include <unistd.h>

namespace VARO {

namespace {

thread_local Thread* currentThread = nullptr;

} // namespace

Thread::~Thread()
{
    Detach();
    // Joining a thread that ended returns at once; one that still runs is a
    // fault of the owner, and waiting beats freeing what it uses.
    if (osThread.joinable())
        osThread.join();
    ReleaseOwnKeptObjects();
}

bool Thread::Start(s8 /*priority*/)
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    if (hasHandle)
        return false;
    try
    {
        osThread = std::thread([this] { Entry(); });
    }
    catch (const std::system_error&)
    {
        return false;
    }
    hasHandle = true;
    while (threadId.load(std::memory_order_acquire) == 0)
        std::this_thread::yield();
    return true;
}

void Thread::Entry()
{
    currentThread = this;
    running.store(true, std::memory_order_release);
    threadId.store(GetCurrentId(), std::memory_order_release);
    OnThreadStart();
    runResult.store(Run(), std::memory_order_release);
    OnThreadEnd();
    ReleaseOwnKeptObjects();
    currentThread = nullptr;
    // The owner may destroy this object as soon as it reads false.
    running.store(false, std::memory_order_release);
}

bool Thread::Attach()
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    if (hasHandle || currentThread != nullptr)
        return false;
    hasHandle = true;
    threadId.store(GetCurrentId(), std::memory_order_release);
    attached = true;
    running.store(true, std::memory_order_release);
    currentThread = this;
    OnAttach();
    return true;
}

bool Thread::Detach()
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    if (!hasHandle || !attached || GetThreadId() != GetCurrentId())
        return false;
    OnDetach();
    ReleaseOwnKeptObjects();
    currentThread = nullptr;
    hasHandle = false;
    threadId.store(0, std::memory_order_release);
    attached = false;
    running.store(false, std::memory_order_release);
    return true;
}

bool Thread::WaitUntilFinished()
{
    while (IsRunning())
        std::this_thread::sleep_for(std::chrono::microseconds(1));
    return true;
}

Thread* Thread::GetCurrent()
{
    return currentThread;
}

bool Thread::IsMainThread()
{
    // On Linux the thread that started the process has the process's id.
    return GetCurrentId() == static_cast<u32>(getpid());
}

u32 Thread::GetCurrentId()
{
    static thread_local const u32 id = static_cast<u32>(syscall(SYS_gettid));
    return id;
}

void Thread::KeepAlive(Object* object)
{
    if (currentThread != nullptr && object != nullptr)
        currentThread->keptObjects.Append(RefPointer<Object>(object));
}

void Thread::ReleaseKeptObjects()
{
    if (currentThread != nullptr)
        currentThread->ReleaseOwnKeptObjects();
}

void Thread::ReleaseOwnKeptObjects()
{
    // Releasing may keep further objects: take the list apart first.
    while (!keptObjects.IsEmpty())
    {
        BasicArray<RefPointer<Object>> releasing;
        releasing.Reserve(keptObjects.GetSize());
        for (RefPointer<Object>& kept : keptObjects)
            releasing.Append(std::move(kept));
        keptObjects.Clear();
        releasing.Clear();
    }
}

} // namespace VARO
