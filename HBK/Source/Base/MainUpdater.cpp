/*
 * Runs the per-tick work through an Updater obtained from the object registry, and ties the
 * release of kept objects to the end of the tick.
 */
#include "Base/MainUpdater.h"

#include "Base/FourCharCode.h"
#include "Base/ObjectRegistry.h"
#include "Base/ObjectRegistryInstantiator.h"
#include "Base/Thread.h"

namespace VARO {

namespace {

class MainUpdaterInstantiator : public ObjectRegistryInstantiator
{
public:
    RefPointer<Object> Create() override { return Make<MainUpdater>(); }
};

} // namespace

RefPointer<Updater> MainUpdater::Get()
{
    MainUpdaterInstantiator instantiator;
    const RefPointer<Object> object = ObjectRegistry::Get()->GetObject(FourCharCode("UPDR"), instantiator);
    return RefPointer<Updater>(dynamic_cast<Updater*>(object.Get()));
}

void MainUpdater::Update()
{
    Updater::Update();
    // Comes after the base update, so an object handed over during that work outlives it.
    Thread::ReleaseKeptObjects();
}

void ReleaseAfterUpdate(Object* object)
{
    Thread::KeepAlive(object);
}

} // namespace VARO
