/*
 * Create strips the count from MakeObject's result, and SetMutex holds one count on the shared
 * mutex.
 */
#include "Base/SpecificObjectFactory.h"

#include "Base/SharedMutex.h"

namespace VARO {

// Setting null gives back the count held on the mutex.
SpecificObjectFactory::~SpecificObjectFactory()
{
    SetMutex(nullptr);
}

Object* SpecificObjectFactory::Create(ObjectFactoryArgs* args)
{
    return Object::HandOnUncounted(MakeObject(args));
}

void SpecificObjectFactory::SetMutex(SharedMutex* newMutex)
{
    if (newMutex == mutex)
        return;
    if (newMutex)
        newMutex->AddRef();
    SharedMutex* old = mutex;
    mutex = newMutex;
    if (old)
        old->Release();
}

} // namespace VARO
