/*
 * Creates a scene and loads a stored model into it on construction, keeping the scene beside the
 * load's results.
 */
#include "Support/FuzzSceneLoad.h"

namespace VARO {
namespace Fuzz {

FuzzSceneLoad::FuzzSceneLoad(const FuzzSceneLibrary& library, const StorageScene2& model,
                             Scene::LoadCallback& callback)
    : scene(library.creator->CreateSceneWithPhysics(nullptr))
{
    // Member initialisers run before this body, so the scene exists by now.
    loaded = scene->LoadFromStorageScene(model, maps, unplaceable, missing, library.database.Get(), &callback,
                                         nullptr);
}

} // namespace Fuzz
} // namespace VARO
