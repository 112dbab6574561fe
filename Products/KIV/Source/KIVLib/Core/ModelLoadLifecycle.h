#pragma once

#include "Base/RefPointer.h"

#include <atomic>

namespace VARO {

class Scene;
class Thread;

// A model load from its start until the main thread has taken its result. While it runs,
// the scene the loading thread fills stays inside one update, held as a token so that every
// way out (finished, never started, stopped, torn down) closes it exactly once; the running
// flag tells whoever asks, on any thread, that the scene is not theirs yet. Those who only
// watch a load that another object fills hold no scene. The main thread begins and ends it.
class ModelLoadLifecycle
{
public:
    ModelLoadLifecycle() = default;
    ModelLoadLifecycle(const ModelLoadLifecycle&) = delete;
    ModelLoadLifecycle& operator=(const ModelLoadLifecycle&) = delete;

    bool IsRunning() const { return running.load(std::memory_order_acquire); }
    // Refused (false) while a load runs: a second one would reopen the scene's update and
    // race the first one's thread.
    bool Begin(Scene* filled = nullptr);
    // Blocks until the loading thread (if any) has ended; the load still runs for the others.
    static void WaitForThread(Thread* loadingThread);
    // Waits for the thread, then clears the flag and closes the update, in that order, so
    // that what hears the scene's news sees no load. False when no load ran.
    bool End(Thread* loadingThread = nullptr);

private:
    // The scene's update, open for as long as the token lives.
    class UpdateToken
    {
    public:
        UpdateToken() = default;
        explicit UpdateToken(Scene* updated);
        ~UpdateToken();
        UpdateToken(const UpdateToken&) = delete;
        UpdateToken& operator=(const UpdateToken&) = delete;
        UpdateToken& operator=(UpdateToken&& other) noexcept;

        void Release();

    private:
        RefPointer<Scene> scene;
    };

    std::atomic<bool> running{false};
    UpdateToken update;
};

} // namespace VARO
