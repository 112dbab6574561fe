#pragma once

#include "Base/Object.h"

namespace VARO {

class Path;
class StorageScene;
class StorageScene2;

// The base of every model-file writer. A saver keeps no error records: a writer that
// explains a failure keeps the text itself.
class ModelSaver : public Object
{
public:
    // True when the whole file was written.
    virtual bool Save(const Path& path, const StorageScene2& scene) = 0;
    // Writes the older tree of the older formats; only their writers do.
    virtual bool SaveStorageScene(const Path& path, const StorageScene& scene) = 0;
};

} // namespace VARO
