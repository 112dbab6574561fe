#pragma once

#include "Base/AbstractObjectFactory.h"
#include "Base/BasicMap.h"
#include "Base/Less.h"
#include "Base/Object.h"
#include "Base/RefPointer.h"
#include "Base/SpecificObjectFactory.h"

#include <typeinfo>

namespace VARO {

class ObjectFactoryArgs;
class SharedMutex;
template <class T>
class ProxyFactory;

// Creates implementations of abstract types through registered creators.
// One process-wide factory lives in the registry under 'OFAC'; some
// subsystems keep private ones. Every call holds the factory's recursive
// mutex, creators' calls included, so a creator may call back into it.
class ObjectFactory : public virtual Object
{
public:
    // The registry's factory, made on first use.
    static RefPointer<ObjectFactory> Get();

    ObjectFactory();
    ~ObjectFactory() override;
    ObjectFactory(const ObjectFactory&) = delete;
    ObjectFactory& operator=(const ObjectFactory&) = delete;

    // A new T, counted from birth, or null. What a creator makes that is not a
    // T goes with the reference held here instead of leaking.
    template <class T>
    RefPointer<T> Make(ObjectFactoryArgs* args)
    {
        return Make<T>(typeid(T), args);
    }
    // The same, asking the creators of another type (a T's abstract base, or a
    // type that T implements).
    template <class T>
    RefPointer<T> Make(const std::type_info& asked, ObjectFactoryArgs* args)
    {
        const RefPointer<Object> made = MakeObject(asked, args);
        return RefPointer<T>(dynamic_cast<T*>(made.Get()));
    }
    // Registers a creator of a concrete type that serves an abstract type. A
    // refused creator that nobody else counts goes at once.
    bool Register(const std::type_info& concreteType, SpecificObjectFactory* creator,
                  const std::type_info& abstractType);
    bool Register(const std::type_info& concreteType, const RefPointer<SpecificObjectFactory>& creator,
                  const std::type_info& abstractType);
    // Registers a creator asked for by its concrete type only.
    void RegisterSpecific(const std::type_info& concreteType, SpecificObjectFactory* creator);
    void RegisterSpecific(const std::type_info& concreteType,
                          const RefPointer<SpecificObjectFactory>& creator);

    SharedMutex* GetMutex() const { return mutex; }

private:
    // A proxy hands an object on to its own factory's caller.
    template <class T>
    friend class ProxyFactory;

    // A new object that nobody counts yet, or null.
    Object* Create(const std::type_info& type, ObjectFactoryArgs* args);
    // The same, counted from birth.
    RefPointer<Object> MakeObject(const std::type_info& type, ObjectFactoryArgs* args);

    // Gives a creator its first registration; false when it refuses.
    bool AdmitCreator(SpecificObjectFactory* creator);

    SharedMutex* mutex;
    BasicMap<const std::type_info*, RefPointer<AbstractObjectFactory>, TypeInfoLess> abstractTypes;
    BasicMap<const std::type_info*, RefPointer<SpecificObjectFactory>, TypeInfoLess> concreteTypes;
};

} // namespace VARO
