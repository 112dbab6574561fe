#include "KIVLib/Application/KIVUtilities.h"

#include "Base/FourCharCode.h"
#include "Base/ObjectRegistry.h"
#include "Base/ObjectRegistryInstantiator.h"
#include "Base/Preferences.h"
#include "Base/ValueText.h"

namespace VARO {

namespace {

class KIVUtilitiesInstantiator : public ObjectRegistryInstantiator
{
public:
    RefPointer<Object> Create() override { return RefPointer<Object>(Make<KIVUtilities>()); }
};

} // namespace

KIVUtilities* KIVUtilities::Get()
{
    KIVUtilitiesInstantiator instantiator;
    const RefPointer<Object> object = ObjectRegistry::Get()->GetObject(FourCharCode("KIVU"), instantiator);
    return dynamic_cast<KIVUtilities*>(object.Get());
}

KIVUtilities::KIVUtilities()
{
    if (const RefPointer<Preferences> preferences = Preferences::Get())
        Connect(preferences.Get());
}

KIVUtilities::~KIVUtilities()
{
    Disconnect();
}

void KIVUtilities::OnConnect(Preferences*)
{
    ReadPlaySound();
}

void KIVUtilities::OnPreferenceChanged(const String& key)
{
    if (key.CompareNoCase(String("PLAYSOUND")) == 0)
        ReadPlaySound();
}

void KIVUtilities::ReadPlaySound()
{
    String text;
    const RefPointer<Preferences> preferences = Preferences::Get();
    if (preferences && preferences->GetPreference(String("PLAYSOUND"), text))
        FromString(playSound, text);
}

} // namespace VARO
