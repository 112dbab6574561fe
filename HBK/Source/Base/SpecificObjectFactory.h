#pragma once

#include "Base/Object.h"
#include "Base/RefPointer.h"
#include "Base/Types.h"

namespace VARO {

class ObjectFactoryArgs;
class SharedMutex;

// The creator of one concrete type. It is initialised on its first
// successful registration and from then on shares that factory's mutex.
class SpecificObjectFactory : public virtual Object
{
public:
    SpecificObjectFactory() = default;
    SpecificObjectFactory(const SpecificObjectFactory&) = delete;
    SpecificObjectFactory& operator=(const SpecificObjectFactory&) = delete;
    ~SpecificObjectFactory() override;

    // A new, uncounted object, or null when the arguments are not for it:
    // MakeObject's result handed on for callers that count it themselves.
    virtual Object* Create(ObjectFactoryArgs* args);
    virtual bool Initialize() { return true; }
    virtual void Shutdown() {}
    // A new object, counted from birth, or null when the arguments are not for it.
    virtual RefPointer<Object> MakeObject(ObjectFactoryArgs* args) = 0;

    // The factory's mutex, for creators that keep caches; null before the
    // first registration.
    SharedMutex* GetMutex() const { return mutex; }
    u32 GetRegistrationCount() const { return registrations; }

private:
    friend class ObjectFactory;

    void SetMutex(SharedMutex* newMutex);

    SharedMutex* mutex = nullptr;
    u32 registrations = 0;
};

} // namespace VARO
