#pragma once

#include "Base/Operation.h"
#include "Base/RefPointer.h"
#include "BrickDatabase/BrickDatabase.h"
#include "Connectivity/StorageScene2.h"
#include "Storage/Path.h"

namespace VARO {

// Reads one model file into a stored model on a worker of an operation queue; only the
// operation refers to the model until its owner takes it on the main thread.
class LoadStorageSceneOperation : public Operation
{
public:
    LoadStorageSceneOperation(const Path& file, BrickDatabase* brickDatabase);

    bool Run() override;

    RefPointer<StorageScene2> scene;
    Path path;
    bool succeeded = false;
    RefPointer<BrickDatabase> database;
};

} // namespace VARO
