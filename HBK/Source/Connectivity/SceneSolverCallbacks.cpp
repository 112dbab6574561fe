/*
 * Creates the pull solver callbacks and hands them out only once the scene has installed them as
 * anchor solver.
 */
#include "Connectivity/ClickPullSolverCallback.h"
#include "Connectivity/Scene.h"
#include "Connectivity/StringPullSolverCallback.h"

namespace VARO {

namespace {

template <class Callback>
InterfacePointer<Callback> InstallWithAnchorSolver(InterfacePointer<Callback> callback, Scene& scene)
{
    // An empty result means there is no physics scene or the installation was refused; the adopted
    // reference is then released with the parameter.
    if (!scene.GetPhysicsScene() || !scene.InstallAnchorSolver(callback.Get()))
        return {};
    return callback;
}

} // namespace

InterfacePointer<StringPullSolverCallback> Scene::CreateStringPullSolverCallback()
{
    return InstallWithAnchorSolver(
        InterfacePointer<StringPullSolverCallback>::Adopt(new StringPullSolverCallback(this)), *this);
}

InterfacePointer<ClickPullSolverCallback> Scene::CreateClickPullSolverCallback()
{
    return InstallWithAnchorSolver(
        InterfacePointer<ClickPullSolverCallback>::Adopt(new ClickPullSolverCallback(this)), *this);
}

} // namespace VARO
