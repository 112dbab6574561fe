#pragma once

#include "Base/RefPointer.h"
#include "Connectivity/Scene.h"
#include "Connectivity/SceneLoadCallback.h"
#include "Connectivity/StorageToSceneMaps.h"
#include "Support/FuzzSceneLibrary.h"

namespace VARO {
namespace Fuzz {

// A stored model built into a new scene of the library's, as the model-loading thread builds
// it, with what the load reports.
class FuzzSceneLoad
{
public:
    FuzzSceneLoad(const FuzzSceneLibrary& library, const StorageScene2& model, Scene::LoadCallback& callback);

    RefPointer<Scene> scene;
    StorageToSceneMaps maps;
    Scene::StoredBrickList unplaceable;
    Scene::StoredBrickList missing;
    // False when the callback cancelled the load.
    bool loaded = false;
};

} // namespace Fuzz
} // namespace VARO
