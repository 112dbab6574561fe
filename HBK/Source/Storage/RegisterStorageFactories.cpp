#include "Storage/RegisterStorageFactories.h"

#include "Base/ObjectFactory.h"
#include "Base/RefPointer.h"
#include "Storage/Directory.h"
#include "Storage/File.h"
#include "Storage/FileSystemLock.h"
#include "Storage/MacOSXDirectory.h"
#include "Storage/MacOSXStorageFactory.h"
#include "Storage/MemoryFile.h"
#include "Storage/MemoryStorageFactory.h"
#include "Storage/Zip/ZipStorageFactory.h"
#include "Storage/Zok/ZokkStorageFactory.h"

#include <typeinfo>

namespace VARO {

namespace {

bool RegisterFactory(const RefPointer<SpecificObjectFactory>& factory, const std::type_info& concreteType,
                     const std::type_info& abstractType)
{
    // The file system's lock before the object factory's, the order of every path
    // resolution: registering these factories mounts their volumes under both.
    FileSystemLock lock;
    RefPointer<ObjectFactory> objectFactory = ObjectFactory::Get();
    return objectFactory && objectFactory->Register(concreteType, factory, abstractType);
}

using RegistrationStep = bool (*)();

// In registration order: archives are probed after the native file system and
// before the memory store.
constexpr RegistrationStep RegistrationSteps[] = {
    RegisterMacOSXStorageFactory,
    RegisterZokkStorageFactory,
    RegisterZipStorageFactory,
    RegisterMemoryStorageFactory,
};

} // namespace

bool RegisterMacOSXStorageFactory()
{
    return RegisterFactory(Make<MacOSXStorageFactory>(), typeid(MacOSXDirectory), typeid(Directory));
}

bool RegisterMemoryStorageFactory()
{
    return RegisterFactory(Make<MemoryStorageFactory>(), typeid(MemoryFile), typeid(File));
}

bool RegisterStorageFactories()
{
    for (RegistrationStep step : RegistrationSteps)
    {
        if (!step())
            return false;
    }
    return true;
}

} // namespace VARO
