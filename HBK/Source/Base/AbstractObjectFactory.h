#pragma once

#include "Base/BasicMap.h"
#include "Base/Less.h"
#include "Base/Object.h"
#include "Base/RefPointer.h"
#include "Base/SpecificObjectFactory.h"

#include <typeinfo>

namespace VARO {

class ObjectFactoryArgs;

// The creators that serve one abstract type, keyed by their concrete types.
class AbstractObjectFactory : public virtual Object
{
public:
    using Creators = BasicMap<const std::type_info*, RefPointer<SpecificObjectFactory>, TypeInfoLess>;

    // A concrete type asked for by name uses its own creator only; otherwise
    // every creator is asked in turn until one accepts the arguments.
    virtual Object* Create(const std::type_info& type, ObjectFactoryArgs* args);
    // The same, counted from birth.
    RefPointer<Object> MakeObject(const std::type_info& type, ObjectFactoryArgs* args);

    void AddCreator(const std::type_info& concreteType, SpecificObjectFactory* creator);
    const Creators& GetCreators() const { return creators; }

private:
    Creators creators;
};

} // namespace VARO
