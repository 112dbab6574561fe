/*
 * Brackets a model load: Begin raises the running flag and opens the scene's update, End waits for
 * the thread, lowers the flag and closes the update. The token's scene reference marks an open
 * update, so releasing it twice ends the update once.
 */
#include "KIVLib/Core/ModelLoadLifecycle.h"

#include "Base/Thread.h"
#include "Connectivity/Scene.h"

#include <utility>

namespace VARO {

ModelLoadLifecycle::UpdateToken::UpdateToken(Scene* updated) : scene(updated)
{
    if (scene)
        scene->BeginUpdate();
}

ModelLoadLifecycle::UpdateToken::~UpdateToken()
{
    Release();
}

ModelLoadLifecycle::UpdateToken& ModelLoadLifecycle::UpdateToken::operator=(UpdateToken&& other) noexcept
{
    if (this != &other)
    {
        // Ends the update held so far before taking over the other; the other is emptied so that
        // its destructor ends nothing.
        Release();
        scene = std::move(other.scene);
        other.scene = nullptr;
    }
    return *this;
}

void ModelLoadLifecycle::UpdateToken::Release()
{
    // Taken out first: the scene's observers, told at the end of the update, may ask again.
    const RefPointer<Scene> held = std::exchange(scene, RefPointer<Scene>());
    if (held)
        held->EndUpdate();
}

bool ModelLoadLifecycle::Begin(Scene* filled)
{
    if (IsRunning())
        return false;
    running.store(true, std::memory_order_release);
    // The flag is already up, so whatever BeginUpdate sets off sees a running load.
    update = UpdateToken(filled);
    return true;
}

void ModelLoadLifecycle::WaitForThread(Thread* loadingThread)
{
    if (loadingThread)
        loadingThread->WaitUntilFinished();
}

bool ModelLoadLifecycle::End(Thread* loadingThread)
{
    if (!IsRunning())
        return false;
    WaitForThread(loadingThread);
    running.store(false, std::memory_order_release);
    update.Release();
    return true;
}

} // namespace VARO
