/*
 * Finds the process's preferences in the object registry and passes changes on to observers. Get
 * goes through the installed instantiator when there is one, and otherwise only looks for an
 * object already registered.
 */
#include "Base/Preferences.h"

#include "Base/FourCharCode.h"
#include "Base/ObjectRegistry.h"
#include "Base/ObjectRegistryInstantiator.h"

#include <atomic>

namespace VARO {

namespace {

constexpr u32 kPreferencesCode = FourCharCode("PREF");

std::atomic<ObjectRegistryInstantiator*> installedInstantiator{nullptr};

} // namespace

RefPointer<Preferences> Preferences::Get()
{
    ObjectRegistry* registry = ObjectRegistry::Get();
    ObjectRegistryInstantiator* instantiator = installedInstantiator.load(std::memory_order_acquire);
    const RefPointer<Object> object =
        instantiator != nullptr ? registry->GetObject(kPreferencesCode, *instantiator) : registry->Find(kPreferencesCode);
    // The cast gives null both when nothing was found and when the registered object is of another
    // type.
    return RefPointer<Preferences>(dynamic_cast<Preferences*>(object.Get()));
}

void Preferences::SetInstantiator(ObjectRegistryInstantiator* instantiator)
{
    installedInstantiator.store(instantiator, std::memory_order_release);
}

void Preferences::RemovePreference(const String& /*key*/) {}

void Preferences::NotifyPreferenceChanged(const String& key)
{
    Notify(&PreferencesObserver::OnPreferenceChanged, key);
}

} // namespace VARO
