#pragma once

#include "Base/RefPointer.h"
#include "Base/SpecificObjectFactory.h"

namespace VARO {

class MemoryProtocolDirectory;

// Mounts the volume "memory" and makes files over blocks of memory
// (File::WrapArgs).
class MemoryStorageFactory : public SpecificObjectFactory
{
public:
    MemoryStorageFactory();
    ~MemoryStorageFactory() override;

    RefPointer<Object> MakeObject(ObjectFactoryArgs* args) override;
    bool Initialize() override;
    void Shutdown() override;

    static const char* GetVolumeName() { return "memory"; }

private:
    RefPointer<MemoryProtocolDirectory> volume;
};

} // namespace VARO
