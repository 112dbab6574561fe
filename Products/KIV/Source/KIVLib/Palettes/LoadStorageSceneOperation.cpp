/*
 * Loads a model file into a scene, made on the first run if none was set, and keeps the outcome
 * for the owner.
 */
#include "KIVLib/Palettes/LoadStorageSceneOperation.h"

#include "KIVLib/Core/KIVModelFiles.h"

namespace VARO {

LoadStorageSceneOperation::LoadStorageSceneOperation(const Path& file, BrickDatabase* brickDatabase)
    : path(file), database(brickDatabase)
{
}

bool LoadStorageSceneOperation::Run()
{
    if (!scene)
        scene = Make<StorageScene2>();
    succeeded = KIVModelFiles::LoadModel(path, scene.Get(), database.Get(), false);
    return succeeded;
}

} // namespace VARO
