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
// ascending code order. Its lock is the innermost of the program: instantiators,
// unregistration and releases run with it unlocked (OnRegister runs under it
// and must take no other lock).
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
    // null when it cannot be made or registered. Two threads asking at once
    // may both make one; the first registered is the one both get.
    RefPointer<Object> GetObject(u32 code, ObjectRegistryInstantiator& instantiator);
    // Stores a counted reference under a free code.
    bool Register(u32 code, Object* object);
    // Never creates.
    RefPointer<Object> Find(u32 code);
    void RemoveAll();

private:
    bool RegisterLocked(u32 code, Object* object);

    // Recursive: a registration observer may ask for other services.
    std::recursive_mutex mutex;
    BasicMap<u32, RefPointer<Object>> objects;
};

} // namespace VARO
