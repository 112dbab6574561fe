#include "Base/AbstractObjectFactory.h"

namespace VARO {

Object* AbstractObjectFactory::Create(const std::type_info& type, ObjectFactoryArgs* args)
{
    if (const RefPointer<SpecificObjectFactory>* named = creators.Lookup(&type))
        return (*named)->Create(args);
    for (auto& entry : creators)
    {
        if (Object* created = entry.second->Create(args))
            return created;
    }
    return nullptr;
}

void AbstractObjectFactory::AddCreator(const std::type_info& concreteType, SpecificObjectFactory* creator)
{
    creators[&concreteType] = creator;
}

} // namespace VARO
