#pragma once

#include "Base/ObjectFactory.h"
#include "Base/RefPointer.h"
#include "Base/SpecificObjectFactory.h"

#include <typeinfo>

namespace VARO {

// Hands creation requests for T on to another factory, so that controls make
// render resources through their manager without knowing the renderer.
template <class T>
class ProxyFactory : public SpecificObjectFactory
{
public:
    explicit ProxyFactory(ObjectFactory* targetFactory) : target(targetFactory) {}

    RefPointer<Object> MakeObject(ObjectFactoryArgs* args) override
    {
        return target ? target->MakeObject(typeid(T), args) : nullptr;
    }

private:
    RefPointer<ObjectFactory> target;
};

} // namespace VARO
