#pragma once

#include "Base/BasicMap.h"
#include "Base/Object.h"
#include "Base/RefPointer.h"
#include "Base/Types.h"

#include <mutex>

namespace VARO {

class ObjectRegistryInstantiator;

// The process-wide map from a four-character code (see FourCharCode) to one
// counted singleton. Entries are only added; RemoveAll releases them all in
// ascending code order.
class ObjectRegistry : public virtual Object
{
public:
    // The single registry (uncounted), made on the first call. The first call
    // must come before other threads use it.
    static ObjectRegistry* Get();

    ObjectRegistry() = default;
    ObjectRegistry(const ObjectRegistry&) = delete;
    ObjectRegistry& operator=(const ObjectRegistry&) = delete;

    void FinalRelease() override;

    // The object under the code, made through the instantiator when absent;
    // null when it cannot be made or registered.
    RefPointer<Object> GetObject(u32 code, ObjectRegistryInstantiator& instantiator);
    // Stores a counted reference under a free code.
    bool Register(u32 code, Object* object);
    // Never creates.
    RefPointer<Object> Find(u32 code);
    void RemoveAll();

private:
    // Recursive: an instantiator may ask for other services while its object
    // is being made.
    std::recursive_mutex mutex;
    BasicMap<u32, RefPointer<Object>> objects;
};

} // namespace VARO
