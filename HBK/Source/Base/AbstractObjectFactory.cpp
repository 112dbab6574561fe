/*
 * Chooses which registered creator builds an object, by exact type first and by trial otherwise.
 */
#include "Base/AbstractObjectFactory.h"

namespace VARO {

Object* AbstractObjectFactory::Create(const std::type_info& type, ObjectFactoryArgs* args)
{
    return Object::HandOnUncounted(MakeObject(type, args));
}

RefPointer<Object> AbstractObjectFactory::MakeObject(const std::type_info& type, ObjectFactoryArgs* args)
{
    // A registered type returns its creator's answer even when that is null; the others are not
    // tried.
    if (const RefPointer<SpecificObjectFactory>* named = creators.Lookup(&type))
        return (*named)->MakeObject(args);
    for (auto& entry : creators)
    {
        if (RefPointer<Object> made = entry.second->MakeObject(args))
            return made;
    }
    return nullptr;
}

void AbstractObjectFactory::AddCreator(const std::type_info& concreteType, SpecificObjectFactory* creator)
{
    // The map keeps the address of the type_info, which lives as long as the program.
    creators[&concreteType] = creator;
}

} // namespace VARO
