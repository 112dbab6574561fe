#include "Base/ObjectRegistry.h"

#include "Base/ObjectRegistryInstantiator.h"
#include "Base/ObjectRegistryObserver.h"

namespace VARO {

ObjectRegistry* ObjectRegistry::Get()
{
    static const RefPointer<ObjectRegistry> registry(new ObjectRegistry());
    return registry.Get();
}

void ObjectRegistry::FinalRelease()
{
    RemoveAll();
    Object::FinalRelease();
}

RefPointer<Object> ObjectRegistry::GetObject(u32 code, ObjectRegistryInstantiator& instantiator)
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    if (const RefPointer<Object>* existing = objects.Lookup(code))
        return *existing;
    RefPointer<Object> created = instantiator.Create();
    if (!created || !Register(code, created.Get()))
        return RefPointer<Object>();
    return created;
}

bool ObjectRegistry::Register(u32 code, Object* object)
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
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
    std::lock_guard<std::recursive_mutex> lock(mutex);
    while (!objects.IsEmpty())
    {
        auto smallest = objects.begin();
        const u32 code = smallest->first;
        const RefPointer<Object> held = smallest->second;
        objects.Erase(smallest);
        if (auto* observer = dynamic_cast<ObjectRegistryObserver*>(held.Get()))
            observer->OnUnregister(this, code);
    }
}

} // namespace VARO
