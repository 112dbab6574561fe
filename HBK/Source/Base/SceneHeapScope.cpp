/*
 * Calls the installed enter function when a scope begins and leave when it ends, handing back the
 * value enter returned, so nested scopes unwind in order.
 */
#include "Base/SceneHeapScope.h"

namespace VARO {

namespace {

SceneHeapScope::Switch installedSceneHeapSwitch = {nullptr, nullptr};

} // namespace

void SceneHeapScope::Install(const Switch& heapSwitch)
{
    installedSceneHeapSwitch = heapSwitch;
}

SceneHeapScope::SceneHeapScope()
{
    if (installedSceneHeapSwitch.enter != nullptr && installedSceneHeapSwitch.leave != nullptr)
    {
        previous = installedSceneHeapSwitch.enter();
        entered = true;
    }
}

SceneHeapScope::~SceneHeapScope()
{
    if (entered)
        installedSceneHeapSwitch.leave(previous);
}

} // namespace VARO
