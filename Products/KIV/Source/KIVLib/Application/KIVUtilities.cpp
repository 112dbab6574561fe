#include "KIVLib/Application/KIVUtilities.h"

#include "Base/FourCharCode.h"
#include "Base/ObjectRegistry.h"
#include "Base/ObjectRegistryInstantiator.h"

namespace VARO {

namespace {

class KIVUtilitiesInstantiator : public ObjectRegistryInstantiator
{
public:
    RefPointer<Object> Create() override { return RefPointer<Object>(new KIVUtilities()); }
};

} // namespace

KIVUtilities* KIVUtilities::Get()
{
    KIVUtilitiesInstantiator instantiator;
    const RefPointer<Object> object = ObjectRegistry::Get()->GetObject(FourCharCode("KIVU"), instantiator);
    return dynamic_cast<KIVUtilities*>(object.Get());
}

} // namespace VARO
