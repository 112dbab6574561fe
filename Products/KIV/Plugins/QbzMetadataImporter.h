#pragma once

#include "Base/Types.h"
#include "ModelIO/ModelLoader.h"

namespace VARO {

class Path;
class StorageScene2;
struct QbzMetadata;

// Reads a QBZ or QBZML file with the version 5 reader, or the version 4 reader where the
// first failed on the version or the parse, and gathers what a desktop search indexes.
class QbzMetadataImporter
{
public:
    // The error kinds after which the version 4 reader tries the file.
    static constexpr u32 OlderVersionErrors = ModelLoader::versionError | ModelLoader::parserError;

    // False, with `metadata` untouched, when no reader reads the model.
    static bool Import(const Path& file, QbzMetadata& metadata);

private:
    static void GatherMetas(const StorageScene2& model, QbzMetadata& metadata);
    static void GatherBricks(const StorageScene2& model, QbzMetadata& metadata);
};

} // namespace VARO
