#include "Base/ObjectRegistry.h"

#include "Base/ObjectRegistryInstantiator.h"
#include "Base/ObjectRegistryObserver.h"

#include <utility>

namespace VARO {

ObjectRegistry* ObjectRegistry::Get()
{
    static const RefPointer<ObjectRegistry> registry = Make<ObjectRegistry>();
    return registry.Get();
}

void ObjectRegistry::FinalRelease()
{
    RemoveAll();
    Object::FinalRelease();
}

RefPointer<Object> ObjectRegistry::GetObject(u32 code, ObjectRegistryInstantiator& instantiator)
{
    if (RefPointer<Object> existing = Find(code))
        return existing;
    // Made with the registry unlocked: instantiators take other locks (the object factory's,
    // the file system's) under which the registry is asked in turn.
    const RefPointer<Object> created = instantiator.Create();
    if (!created)
        return RefPointer<Object>();
    std::lock_guard<std::recursive_mutex> lock(mutex);
    // Should another thread have made one meanwhile, the first registered stays and ours
    // is released after the unlock.
    if (const RefPointer<Object>* existing = objects.Lookup(code))
        return *existing;
    if (!RegisterLocked(code, created.Get()))
        return RefPointer<Object>();
    return created;
}

bool ObjectRegistry::Register(u32 code, Object* object)
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    return RegisterLocked(code, object);
}

bool ObjectRegistry::RegisterLocked(u32 code, Object* object)
{
    if (object == nullptr || objects.Contains(code))
        return false;
    // A refused object stays with the caller, uncounted by us.
    if (auto* observer = dynamic_cast<ObjectRegistryObserver*>(object))
    {
        if (!observer->OnRegister(this, code))
            return false;
    }
    objects.Insert(code, RefPointer<Object>(object));
    return true;
}

RefPointer<Object> ObjectRegistry::Find(u32 code)
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    if (const RefPointer<Object>* existing = objects.Lookup(code))
        return *existing;
    return RefPointer<Object>();
}

void ObjectRegistry::RemoveAll()
{
    // Each object is told and released with the registry unlocked, as destructors take
    // other locks (the file system's) and may ask the registry again.
    for (;;)
    {
        u32 code = 0;
        RefPointer<Object> held;
        {
            std::lock_guard<std::recursive_mutex> lock(mutex);
            if (objects.IsEmpty())
                return;
            auto smallest = objects.begin();
            code = smallest->first;
            // Moved out, so that erasing the entry releases nothing under the lock.
            held = std::move(smallest->second);
            objects.Erase(smallest);
        }
        if (auto* observer = dynamic_cast<ObjectRegistryObserver*>(held.Get()))
            observer->OnUnregister(this, code);
    }
}

} // namespace VARO
