#pragma once

#include "Base/SpecificObjectFactory.h"

namespace VARO {

// Presents a zip archive file (a ".zip" file, a model file, any file that
// holds a zip archive) as a directory while paths are resolved.
class ZipStorageFactory : public SpecificObjectFactory
{
public:
    // The archive's top level for a Directory::OpenArgs naming a zip archive; else null.
    RefPointer<Object> MakeObject(ObjectFactoryArgs* args) override;
};

// Registers a ZipStorageFactory with the process-wide object factory for
// ZipStorageDirectory under Directory.
bool RegisterZipStorageFactory();

} // namespace VARO
