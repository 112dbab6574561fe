#pragma once

#include "Base/RefPointer.h"
#include "Base/SpecificObjectFactory.h"

namespace VARO {

class MacOSXDirectory;

// Mounts the native file system as the volume "file"; makes nothing on request.
class MacOSXStorageFactory : public SpecificObjectFactory
{
public:
    MacOSXStorageFactory();
    ~MacOSXStorageFactory() override;

    RefPointer<Object> MakeObject(ObjectFactoryArgs* args) override;
    bool Initialize() override;
    void Shutdown() override;

    static const char* GetVolumeName() { return "file"; }

private:
    RefPointer<MacOSXDirectory> volume;
};

} // namespace VARO
