/*
 * Creates objects by run-time type through registered creators, under one shared mutex. A type is
 * served either by its own creator in concreteTypes or by a table in abstractTypes, which Register
 * files under both the abstract and the concrete type. MakeObject tries the creator first, then
 * the table, and returns null when neither is found.
 */
#include "Base/ObjectFactory.h"

#include "Base/FourCharCode.h"
#include "Base/ObjectRegistry.h"
#include "Base/ObjectRegistryInstantiator.h"
#include "Base/SharedMutex.h"

#include <utility>

namespace VARO {

namespace {

class ObjectFactoryInstantiator : public ObjectRegistryInstantiator
{
public:
    RefPointer<Object> Create() override { return Make<ObjectFactory>(); }
};

} // namespace

RefPointer<ObjectFactory> ObjectFactory::Get()
{
    ObjectFactoryInstantiator instantiator;
    const RefPointer<Object> object = ObjectRegistry::Get()->GetObject(FourCharCode("OFAC"), instantiator);
    return RefPointer<ObjectFactory>(dynamic_cast<ObjectFactory*>(object.Get()));
}

ObjectFactory::ObjectFactory() : mutex(SharedMutex::Create())
{
    // Matched by the Release at the end of the destructor, once the lock there is gone.
    mutex->AddRef();
}

ObjectFactory::~ObjectFactory()
{
    // The creators go after the unlock: releasing a storage volume takes the file
    // system's lock, which path resolution holds while it asks this factory.
    decltype(abstractTypes) abstractTaken;
    decltype(concreteTypes) concreteTaken;
    {
        SharedMutex::Lock lock(mutex);
        abstractTaken = std::move(abstractTypes);
        concreteTaken = std::move(concreteTypes);
        abstractTypes.Clear();
        concreteTypes.Clear();
    }
    // Cleared here and not at scope end, so these references go before the mutex is released;
    // AdmitCreator gave the creators that same mutex.
    abstractTaken.Clear();
    concreteTaken.Clear();
    mutex->Release();
}

Object* ObjectFactory::Create(const std::type_info& type, ObjectFactoryArgs* args)
{
    // The result carries no count from this call, so the caller must take its own; MakeObject
    // returns a counted pointer instead.
    return Object::HandOnUncounted(MakeObject(type, args));
}

RefPointer<Object> ObjectFactory::MakeObject(const std::type_info& type, ObjectFactoryArgs* args)
{
    SharedMutex::Lock lock(mutex);
    if (const RefPointer<SpecificObjectFactory>* creator = concreteTypes.Lookup(&type))
        return (*creator)->MakeObject(args);
    if (const RefPointer<AbstractObjectFactory>* table = abstractTypes.Lookup(&type))
        return (*table)->MakeObject(type, args);
    return nullptr;
}

bool ObjectFactory::Register(const std::type_info& concreteType, SpecificObjectFactory* creator,
                             const std::type_info& abstractType)
{
    return Register(concreteType, RefPointer<SpecificObjectFactory>(creator), abstractType);
}

bool ObjectFactory::Register(const std::type_info& concreteType,
                             const RefPointer<SpecificObjectFactory>& creator,
                             const std::type_info& abstractType)
{
    SharedMutex::Lock lock(mutex);
    // A concrete type is registered once across both maps, and a type with its own creator cannot
    // serve as an abstract type. Testing this before AdmitCreator keeps a refused call from
    // raising the creator's registration count.
    if (creator == nullptr || concreteTypes.Contains(&concreteType) || abstractTypes.Contains(&concreteType) ||
        concreteTypes.Contains(&abstractType))
        return false;
    if (!AdmitCreator(creator.Get()))
        return false;
    RefPointer<AbstractObjectFactory>& table = abstractTypes[&abstractType];
    if (!table)
        table = VARO::Make<AbstractObjectFactory>();
    // The insertion on the next line could move the map's entries, so the reference `table` is not
    // used after this copy.
    const RefPointer<AbstractObjectFactory> shared = table;
    abstractTypes[&concreteType] = shared;
    shared->AddCreator(concreteType, creator.Get());
    return true;
}

void ObjectFactory::RegisterSpecific(const std::type_info& concreteType, SpecificObjectFactory* creator)
{
    RegisterSpecific(concreteType, RefPointer<SpecificObjectFactory>(creator));
}

void ObjectFactory::RegisterSpecific(const std::type_info& concreteType,
                                     const RefPointer<SpecificObjectFactory>& creator)
{
    SharedMutex::Lock lock(mutex);
    if (creator == nullptr || concreteTypes.Contains(&concreteType) || abstractTypes.Contains(&concreteType))
        return;
    if (!AdmitCreator(creator.Get()))
        return;
    concreteTypes[&concreteType] = creator;
}

bool ObjectFactory::AdmitCreator(SpecificObjectFactory* creator)
{
    // A creator registered for several types is initialised for the first one alone. Its mutex is
    // set before Initialize runs and withdrawn if that fails; the count then stays 0, so a later
    // registration tries again.
    if (creator->registrations == 0)
    {
        creator->SetMutex(mutex);
        if (!creator->Initialize())
        {
            creator->SetMutex(nullptr);
            return false;
        }
    }
    ++creator->registrations;
    return true;
}

} // namespace VARO
